#include "window/signlist.h"

#include "window/accessibility.h"

SignList::SignList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
}

QString SignList::text() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

void SignList::setText(const QString &text)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

void SignList::keyPressEvent(QKeyEvent *event)
{
    // A sign chosen by key with the list closed is said as it changes. One
    // chosen in the open list is said as the list closes, once.
    const int before = currentIndex();
    {
        const QuietEntries quiet(this);
        QComboBox::keyPressEvent(event);
    }
    if (currentIndex() != before)
        announceCurrentItem(this);
}

void SignList::wheelEvent(QWheelEvent *event)
{
    // A wheel turn over the focused list changes the sign as a key does,
    // and is said the same way.
    const int before = currentIndex();
    {
        const QuietEntries quiet(this);
        QComboBox::wheelEvent(event);
    }
    if (currentIndex() != before)
        announceCurrentItem(this);
}
