#pragma once
// Qt's own interface of a control, kept beside one of ours that wraps it:
// for the controls whose interfaces Qt makes from private classes (the
// table, the group box), right in all but what ours changes.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>

// Made by Qt's factories while ours steps aside for the object (see
// makingQtOwn); 0 where Qt has none. The cache then keeps both for the
// object, ours found first (the newer).
QAccessible::Id qtOwnInterface(QObject *object);

// True while qtOwnInterface asks Qt's factories for this object: ours
// makes nothing for it then.
bool makingQtOwn(const QObject *object);

// Everything as Qt's own interface tells it; ours overrides what it
// changes. Qt's goes with ours.
class QtOwnWrapper : public QAccessibleInterface {
public:
    QtOwnWrapper(QObject *object, QAccessible::Id qt) : object_(object), qt_(qt) {}
    ~QtOwnWrapper() override;
    QtOwnWrapper(const QtOwnWrapper &) = delete;
    QtOwnWrapper &operator=(const QtOwnWrapper &) = delete;

    // Qt's own; nullptr once Qt's cache has let it go.
    QAccessibleInterface *qt() const { return QAccessible::accessibleInterface(qt_); }

    bool isValid() const override { return object_ && qt() && qt()->isValid(); }
    QObject *object() const override { return object_; }
    QWindow *window() const override { return qt() ? qt()->window() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
    QAccessibleInterface *focusChild() const override { return qt() ? qt()->focusChild() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override { return qt() ? qt()->childAt(x, y) : nullptr; }
    QAccessibleInterface *parent() const override { return qt() ? qt()->parent() : nullptr; }
    QAccessibleInterface *child(int index) const override { return qt() ? qt()->child(index) : nullptr; }
    int childCount() const override { return qt() ? qt()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return qt() ? qt()->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text t) const override { return qt() ? qt()->text(t) : QString(); }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (qt())
            qt()->setText(t, text);
    }
    QRect rect() const override { return qt() ? qt()->rect() : QRect(); }
    QAccessible::Role role() const override { return qt() ? qt()->role() : QAccessible::NoRole; }
    QAccessible::State state() const override { return qt() ? qt()->state() : QAccessible::State(); }
    QColor foregroundColor() const override { return qt() ? qt()->foregroundColor() : QColor(); }
    QColor backgroundColor() const override { return qt() ? qt()->backgroundColor() : QColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return qt() ? qt()->interface_cast(type) : nullptr;
    }

private:
    QPointer<QObject> object_;
    QAccessible::Id qt_;
};
