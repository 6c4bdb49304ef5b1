#include "window/dialogs.h"

#include "window/overridecursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

Dialogs::~Dialogs() = default;

namespace {

// No parent: the dialog centres itself on the screen, not over the window,
// and is modal for the whole application, so the window takes no input
// meanwhile.
void showBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // The button says "OK" and nothing else, whatever the style adds.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void BoxDialogs::message(const QString &text)
{
    showBox(QMessageBox::NoIcon, text);
}

void BoxDialogs::error(const QString &text)
{
    showBox(QMessageBox::Critical, withFullStop(text));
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
