#pragma once
// The window and assistive technology (screen readers): what is installed
// for it, the order its events go out in and what is told beside Qt's own
// events. The controls' own kinds are in accessiblekinds.h and
// accessiblefield.h, the Qt versions that need each work-around in
// window/qtneeds.h. Names and descriptions are set on the controls themselves.

#include <QAccessible>

class QString;
class QWidget;

// Before the window is made; a second call changes nothing.
void installAccessibility();

// Where the window's accessibility events go, in the order a screen reader
// reads them (nullptr: to assistive technology); returns where they went.
QAccessible::UpdateHandler setAccessibilityOutput(QAccessible::UpdateHandler handler);

// Tells a screen reader what an action did, in words that nobody sees, from
// the control that did it. Qt 6.8 has announcements for it; Qt 6.4 has no
// such way through its public API, and then nothing is said.
void announce(QWidget *from, const QString &text);
