#include "window/updown.h"

#include "rtl/strtoint.h"
#include "window/qtneeds.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

UpDown::UpDown(QWidget *parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton *b : {up_, down_}) {
        // Clicking an arrow leaves the keyboard focus where it was, so the user can go on typing
        // in the field. Auto-repeat keeps stepping while an arrow is held down.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        // The arrow glyph only: the buttons are far smaller than a tool
        // button's usual size.
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(6, 6));
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setMinimum(int value)
{
    min_ = value;
    // The other end moves along first, because std::clamp needs min_ <= max_. From 0 to 100 with
    // position 50, a minimum of 120 makes all three 120.
    max_ = std::max(max_, min_);
    pos_ = std::clamp(pos_, min_, max_);
}

void UpDown::setMaximum(int value)
{
    max_ = value;
    min_ = std::min(min_, max_);
    pos_ = std::clamp(pos_, min_, max_);
}

void UpDown::setPosition(int value)
{
    pos_ = std::clamp(value, min_, max_);
}

void UpDown::setIncrement(int value)
{
    // A step of zero would stall the arrows and a negative one would reverse them.
    step_ = std::max(value, 1);
}

void UpDown::setAssociate(QLineEdit *field)
{
    if (field_) {
        field_->removeEventFilter(this);
        // Left connected, the old field would reset field_ when destroyed, even with another field
        // bound by then.
        disconnect(fieldGone_);
    }
    field_ = field;
    if (field_) {
        field_->installEventFilter(this);
        fieldGone_ = connect(field_, &QObject::destroyed, this, [this] { field_ = nullptr; });
    }
}

int UpDown::value() const
{
    // A whole number in range in the field is where the user left off;
    // anything else (empty, a word, out of range) counts as the position.
    if (field_) {
        if (const auto typed = rtl::tryStrToInt(field_->text()); typed && *typed >= min_ && *typed <= max_)
            return *typed;
    }
    return pos_;
}

void UpDown::setValue(int value)
{
    pos_ = std::clamp(value, min_, max_);
    if (field_)
        field_->setText(rtl::intToStr(pos_));
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, pos_);
        QAccessible::updateAccessibility(&changed);
        // The field has the focus, and is the spin button a screen reader
        // follows: its new value is said from there.
        if (qtNeeds::spinStepToldFromField && field_) {
            QAccessibleValueChangeEvent fieldChanged(field_, pos_);
            QAccessible::updateAccessibility(&fieldChanged);
        }
    }
}

void UpDown::stepBy(int direction)
{
    // The sum is made in long long since it can pass the limits of int, and is clamped before the
    // cast back. With a range of 0 to 100, a value of 98 and a step of 5, up gives 103 and so 100.
    const long long next = static_cast<long long>(value()) + static_cast<long long>(direction) * step_;
    setValue(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

QString UpDown::upName() const
{
    return up_->accessibleName();
}

QString UpDown::downName() const
{
    return down_->accessibleName();
}

void UpDown::setUpName(const QString &name)
{
    up_->setAccessibleName(name);
}

void UpDown::setDownName(const QString &name)
{
    down_->setAccessibleName(name);
}

void UpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 15 splits into 7 and 8.
    down_->setGeometry(0, half, width(), height() - half);
}

bool UpDown::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a field being destroyed still sends other events.
    if (event->type() == QEvent::KeyPress && field_ && watched == field_) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys on the keypad carry KeypadModifier, so it is accepted too. With Shift, Ctrl
        // or Alt the key goes on to the field; returning true keeps a handled key from it.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                stepUp();
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                stepDown();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
