#pragma once
// A boundary round each input field and the sign list, and a mark on the
// one with the focus, that can be seen whatever the style: 3:1 against the
// window round them and against the unfocused look (WCAG 2.2, 1.4.11 and
// 2.4.13). Fusion's light grey frame (about 2:1), the Windows style's white
// lower edges and Breeze's frameless small fields (it frames a line edit
// only from 27 px of height) fall short. A style's own frame that reaches
// 3:1 is kept, and so is its focus mark where that does too. The colours
// come from each control's palette, so dark and high-contrast colours keep
// working. Nothing moves or changes size: the marks are drawn over the
// control's own edge.

#include <QWidget>

// Every line edit and combo box of the window, there now.
void frameFields(QWidget &window);
