#include "window/signlist.h"

#include "window/accessible/accessibility.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

SignList::SignList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // The closed list's view keeps the chosen sign as its current and
    // selected entry, as the open list shows it; else it keeps the last one
    // it showed, which a screen reader (Orca 48) reads as the list's value.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        QItemSelectionModel *selection = view()->selectionModel();
        if (!selection || view()->isVisible())
            return;
        const QModelIndex entry = model()->index(index, modelColumn(), rootModelIndex());
        if (entry.isValid())
            selection->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
        else
            selection->clear();
    });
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
    toldOnce([&] { QComboBox::keyPressEvent(event); });
}

void SignList::wheelEvent(QWheelEvent *event)
{
    // A wheel turn over the focused list changes the sign as a key does,
    // and is said the same way.
    toldOnce([&] { QComboBox::wheelEvent(event); });
}

void SignList::toldOnce(const std::function<void()> &handle)
{
    const int before = currentIndex();
    {
        const QuietEntries quiet(this);
        handle();
    }
    if (currentIndex() != before)
        announceCurrentItem(this);
}
