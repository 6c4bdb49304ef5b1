#pragma once
// The value interface of whatever spin arrows step: the arrows themselves,
// or the field they are bound to. Its value is the one the arrows step
// from, and setting it steps them there.

#include "window/updown.h"

#include <QAccessible>

class UpDownValue : public QAccessibleValueInterface {
public:
    QVariant currentValue() const override
    {
        const UpDown *a = valueArrows();
        return a ? QVariant(a->value()) : QVariant();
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
