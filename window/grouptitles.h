#pragma once
// Group box titles kept clear of the controls in the box, whatever the
// style draws them like.

#include <QRect>

class QGroupBox;
class QWidget;

// Where the style draws the text of the box's title, in the box's
// coordinates; empty for a box with no title.
QRect groupTitleRect(const QGroupBox &box);

// Styles that draw the title inside the frame (KDE's Breeze) would have it
// covered by controls placed for a title on the frame's line: the box's
// controls move down below it, and the box grows by as much. Under a style
// whose title stays clear (Fusion), nothing moves.
void clearGroupTitles(QWidget &form);
