#pragma once
// A test's deadline for a box: whatever box is still open is ended.

#include <QApplication>
#include <QDialog>

// Ends every box still open, however it was left: hidden first, since a
// filter that refuses its close would keep it open.
inline void closeEveryBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) {
            dialog->hide();
            dialog->done(QDialog::Rejected);
        }
    }
}
