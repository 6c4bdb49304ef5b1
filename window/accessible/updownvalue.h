#pragma once
// The value interface of whatever spin arrows step: the arrows themselves,
// or the field they are bound to. Its value is what the field shows: its
// whole number, in the arrows' range or not; none where it shows no number
// (empty, a word). (Not where the arrows would step from: that is their
// last place when the field is empty, a number the user does not see.)
// Setting it steps the arrows there.

#include "rtl/strtoint.h"
#include "window/updown.h"

#include <QAccessible>
#include <QLineEdit>

class UpDownValue : public QAccessibleValueInterface {
public:
    QVariant currentValue() const override
    {
        const UpDown *a = valueArrows();
        const QLineEdit *field = a ? a->associate() : nullptr;
        if (!field)
            return a ? QVariant(a->value()) : QVariant();
        const auto shown = rtl::tryStrToInt(field->text());
        return shown ? QVariant(int(*shown)) : QVariant();
    }
    // What the field shows, as the value's words.
    QString valueText() const
    {
        const UpDown *a = valueArrows();
        const QLineEdit *field = a ? a->associate() : nullptr;
        return field ? field->text() : a ? QString::number(a->value()) : QString();
    }
    void setCurrentValue(const QVariant &value) override
    {
        if (UpDown *a = valueArrows())
            a->setValue(value.toInt());
    }
    QVariant maximumValue() const override
    {
        const UpDown *a = valueArrows();
        return a ? QVariant(a->maximum()) : QVariant();
    }
    QVariant minimumValue() const override
    {
        const UpDown *a = valueArrows();
        return a ? QVariant(a->minimum()) : QVariant();
    }
    QVariant minimumStepSize() const override
    {
        const UpDown *a = valueArrows();
        return a ? QVariant(a->increment()) : QVariant();
    }

protected:
    // The arrows, checked each time: an interface can be asked while its
    // widget is going.
    virtual UpDown *valueArrows() const = 0;
};
