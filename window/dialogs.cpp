#include "window/dialogs.h"

#include "window/overridecursor.h"
#include "window/qtneeds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

Dialogs::~Dialogs() = default;

namespace {

// A box over the window that owns it, yet centred on the screen, not over
// the window: the owner only keeps it above the window (the window
// manager's transient for, Wayland's parent of the top level).
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Sizes the box and places it over its owner.
        QMessageBox::showEvent(event);
        const QWidget *owner = parentWidget();
        if (event->spontaneous() || !owner)
            return;
        // The box's own frame is known only once it is on the screen; the
        // window manager gives it the one the owner has.
        QMargins frame;
        if (const QWindow *window = owner->windowHandle())
            frame = window->frameMargins();
        QRect framed(QPoint(0, 0), size().grownBy(frame));
        framed.moveCenter(owner->screen()->availableGeometry().center());
        // Placed before it is mapped, by its client area (the frame is not
        // the box's yet): where the platform lets a program place its
        // windows, the box comes up there.
        setGeometry(framed.marginsRemoved(frame));
    }
};

// Modal for the whole application either way, so the window takes no input
// while a box is open. A box with no owner (one shown while the window is
// still being made, before it is on the screen) is Qt's own parentless box,
// which Qt centres on the screen.
void showBox(QMessageBox::Icon icon, const QString &text, QWidget *owner)
{
    Box box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    // The button says "OK" and nothing else, whatever the style adds.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.setTextFormat(Qt::PlainText);
    // Its text can be selected with the mouse, to be copied, as in any box;
    // but it takes no focus, by a click or otherwise: Orca 51 does not read
    // a label that can take the focus as the box's text.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (qtNeeds::boxTextTakesNoFocus) {
        for (QLabel *label : box.findChildren<QLabel *>())
            label->setFocusPolicy(Qt::NoFocus);
    }
    box.exec();
}

}  // namespace

QWidget *BoxDialogs::owner() const
{
    return owner_ && owner_->isVisible() ? owner_.data() : nullptr;
}

void BoxDialogs::message(const QString &text)
{
    showBox(QMessageBox::NoIcon, text, owner());
}

void BoxDialogs::error(const QString &text)
{
    showBox(QMessageBox::Critical, withFullStop(text), owner());
}

void ArrowOverBoxes::message(const QString &text)
{
    const OverrideCursor arrow(Qt::ArrowCursor);
    boxes_.message(text);
}

void ArrowOverBoxes::error(const QString &text)
{
    const OverrideCursor arrow(Qt::ArrowCursor);
    boxes_.error(text);
}

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString applicationTitle(const QString &filePath)
{
    QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.first(1) + name.mid(1).toLower();
    return name;
}
