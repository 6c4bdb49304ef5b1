#include "window/accessibility.h"

#include "window/updown.h"

#include <QAccessibleWidget>
#include <QFrame>

namespace {

// Spin arrows bound to a field: a spin button whose value is the one the
// arrows step from; its two arrows are its children.
class AccessibleUpDown : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleUpDown(UpDown *spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const UpDown *spin = upDown();
            return spin ? QString::number(spin->value()) : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->value()) : QVariant();
    }
    void setCurrentValue(const QVariant &value) override
    {
        if (UpDown *spin = upDown())
            spin->setValue(value.toInt());
    }
    QVariant maximumValue() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->maximum()) : QVariant();
    }
    QVariant minimumValue() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->minimum()) : QVariant();
    }
    QVariant minimumStepSize() const override
    {
        const UpDown *spin = upDown();
        return spin ? QVariant(spin->increment()) : QVariant();
    }

private:
    // Checked: an interface can be asked while its widget is going.
    UpDown *upDown() const { return qobject_cast<UpDown *>(object()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("UpDown")) {
        if (auto *spin = qobject_cast<UpDown *>(object))
            return new AccessibleUpDown(spin);
        return nullptr;
    }
    if (className == QLatin1String("QFrame")) {
        // A bevel is a line between parts of the window; a plain frame
        // holding controls is a panel. Qt calls both a border. Frames of
        // other kinds (a list's popup, say) keep what Qt gives them.
        auto *frame = qobject_cast<QFrame *>(object);
        if (!frame || frame->metaObject() != &QFrame::staticMetaObject)
            return nullptr;
        const QFrame::Shape shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
        return new QAccessibleWidget(frame, QAccessible::Pane);
    }
    if (className == QLatin1String("QWidget")) {
        // A top-level widget of no more special kind is a window, not a
        // filler.
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void installAccessibility()
{
    // Asked before Qt's own factory, which was installed first; installing
    // it again changes nothing.
    QAccessible::installFactory(factory);
}
