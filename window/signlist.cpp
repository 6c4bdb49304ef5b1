#include "window/signlist.h"

#include "window/qtneeds.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

SignList::SignList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { holdChosenInView(); });
    view()->installEventFilter(this);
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

void SignList::showPopup()
{
    // Opened, the list starts from its sign (Qt 6.8 starts from the view's
    // current entry, which the closed list has none of).
    const QModelIndex entry = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (QItemSelectionModel *selection = view()->selectionModel();
        qtNeeds::signListHoldsItsSign && selection && entry.isValid())
        selection->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    QComboBox::showPopup();
}

bool SignList::eventFilter(QObject *watched, QEvent *event)
{
    // Escape leaves the view on the entry last reached in the open list,
    // which is not the sign. Return and a click choose the view's current
    // entry right after the list closes: it is let go of after that.
    if (watched == view() && event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(this, &SignList::holdChosenInView, Qt::QueuedConnection);
    return QComboBox::eventFilter(watched, event);
}

void SignList::keyPressEvent(QKeyEvent *event)
{
    // A first letter makes the closed list's view current on the way.
    QComboBox::keyPressEvent(event);
    holdChosenInView();
}

void SignList::holdChosenInView()
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (!qtNeeds::signListHoldsItsSign || !selection || view()->isVisible())
        return;
    const QModelIndex entry = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (entry.isValid())
        selection->select(entry, QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
}
