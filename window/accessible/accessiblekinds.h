#pragma once
// The window's own kinds of control as assistive technology sees them:
// roles that Qt cannot guess for them, the spin arrows' value, the sign
// list's name and value, the input fields' text (accessiblefield.h), the
// grid's headers and cells where they are drawn (accessiblegrid.h).

class QAccessibleInterface;
class QObject;
class QString;
class SignList;

// A factory for QAccessible::installFactory.
QAccessibleInterface *accessibleKind(const QString &className, QObject *object);

// The entry of the sign list's view at the index (its sign), none for -1.
QAccessibleInterface *accessibleSignEntry(const SignList *list, int index);
