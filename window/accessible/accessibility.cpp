#include "window/accessible/accessibility.h"

#include "window/accessible/accessiblekinds.h"
#include "window/accessible/focusfirst.h"
#include "window/accessible/qtneeds.h"
#include "window/signlist.h"

#include <QComboBox>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTableView>
#include <utility>

namespace {

// Where the events go once put in order: the platform's bridge to
// assistive technology, unless a test listens instead.
QAccessible::UpdateHandler output = nullptr;

void forward(QAccessibleEvent *event)
{
    if (output) {
        output(event);
        return;
    }
    // The bridge is reached only through updateAccessibility with no handler
    // installed: ours steps aside for the one event.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// A drop-down list tells of its new entry by a value change, which Qt 6.11
// hands on as a selection change, and Orca 51 speaks it beside the entry's
// focus or the list's value as the focus comes back: the sign said twice.
// The sign list's sign is told by those alone, on every Qt (Qt 6.4 and 6.8
// hand the event on as nothing Orca speaks).
bool toldOtherwise(const QAccessibleEvent *event)
{
    return event->type() == QAccessible::ValueChanged && qobject_cast<const SignList *>(event->object());
}

// A caret or selection event of a control that has just lost the focus
// (Qt tells the selection dropped and the caret as the field is left, with
// the focus already on the next control): Orca 48 takes it, even before the
// new control's Focus event, as the focus going back to the field left, and
// then follows that field. Where no control of the application has the
// focus (the window inactive) nothing is dropped.
bool caretOfAnother(const QAccessibleEvent *event)
{
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return false;
    const auto *control = qobject_cast<const QWidget *>(event->object());
    const QWidget *focused = QApplication::focusWidget();
    return control && focused && control != focused && control->focusProxy() != focused;
}

// The list whose entries' focus Qt is not to tell (QuietEntries).
QPointer<QComboBox> quietList;

// Qt 6.4 and 6.8 tell a closed list's entries as a key changes its entry:
// first the one the closed list's view had last (an old sign: the view does
// not follow the arrow keys), for a first letter the new one too; the list
// tells its new sign itself (announceCurrentItem).
bool entryToldOtherwise(QAccessibleEvent *event)
{
    // Open (a key that opens it), the list tells its entries as Qt does.
    if (!quietList || event->type() != QAccessible::Focus || quietList->view()->isVisible())
        return false;
    QAccessibleInterface *entry = event->accessibleInterface();
    QAccessibleInterface *view = entry && entry->role() == QAccessible::ListItem ? entry->parent() : nullptr;
    return view && view->object() == quietList->view();
}

// The grid's current cell, as its child index, where the Focus event is
// the grid's own and a key gave it the focus; -1 otherwise (qtNeeds).
int cellTakingTheFocus(QAccessibleEvent *event)
{
    if (!qtNeeds::gridFocusOnCell || event->type() != QAccessible::Focus)
        return -1;
    auto *grid = qobject_cast<QTableView *>(event->object());
    QAccessibleInterface *iface = event->accessibleInterface();
    // A click gives the focus before it makes its cell current, and that
    // cell's own Focus follows.
    if (!grid || !iface || iface->object() != grid || !iface->tableInterface()
        || QGuiApplication::mouseButtons() != Qt::NoButton)
        return -1;
    const QModelIndex current = grid->currentIndex();
    QAccessibleInterface *cell =
        current.isValid() ? iface->tableInterface()->cellAt(current.row(), current.column()) : nullptr;
    return cell ? iface->indexOfChild(cell) : -1;
}

// Where a Focus event points: a cell by its row and column.
struct FocusPlace {
    QPointer<QObject> object;
    int row = -1, column = -1;
    bool operator==(const FocusPlace &o) const { return object == o.object && row == o.row && column == o.column; }
};

FocusPlace placeOf(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    FocusPlace place{event->object()};
    if (QAccessibleTableCellInterface *cell = iface ? iface->tableCellInterface() : nullptr) {
        place.row = cell->rowIndex();
        place.column = cell->columnIndex();
    }
    return place;
}

void passOn(QAccessibleEvent *event)
{
    if (qtNeeds::focusBeforeCaret)
        FocusFirst::instance(forward).handle(event);
    else
        forward(event);
}

// The grid's focus told on its current cell (qtNeeds::gridFocusOnCell).
void tellGridFocus(QAccessibleEvent *event, int cell, const FocusPlace &before, FocusPlace &focused)
{
    if (qtNeeds::cellFocusedAfterGrid) {
        passOn(event);
        QAccessible::State state;
        state.focused = true;
        QAccessibleStateChangeEvent change(event->object(), state);
        change.setChild(cell);
        passOn(&change);
        return;
    }
    // As Qt tells a cell's focus itself: from the grid, the cell its child.
    QAccessibleEvent focus(event->object(), QAccessible::Focus);
    focus.setChild(cell);
    focused = placeOf(&focus);
    // Tab into a grid with no current cell yet: Qt has just told the one
    // it made current, right before the grid's own Focus.
    if (!(focused == before))
        passOn(&focus);
}

void ordered(QAccessibleEvent *event)
{
    // The last event's Focus, if it was one.
    static FocusPlace justFocused;
    const FocusPlace before = std::exchange(justFocused, {});
    if (toldOtherwise(event) || entryToldOtherwise(event) || caretOfAnother(event))
        return;
    if (const int cell = cellTakingTheFocus(event); cell >= 0) {
        tellGridFocus(event, cell, before, justFocused);
        return;
    }
    if (event->type() == QAccessible::Focus)
        justFocused = placeOf(event);
    passOn(event);
}

}  // namespace

void installAccessibility()
{
    // Asked before Qt's own factory, which was installed first; installing
    // it again changes nothing.
    QAccessible::installFactory(accessibleKind);
    if (qtNeeds::focusBeforeCaret)
        FocusFirst::instance(forward);
    QAccessible::installUpdateHandler(ordered);
}

QAccessible::UpdateHandler setAccessibilityOutput(QAccessible::UpdateHandler handler)
{
    return std::exchange(output, handler);
}

void announceCurrentItem(QComboBox *list)
{
    // With the list closed, Qt tells of a new entry by no event that Orca
    // speaks; Orca speaks an entry the focus moves to. (Qt 6.4 and 6.8.)
    const int index = list->currentIndex();
    if (index < 0 || !list->hasFocus() || list->view()->isVisible() || !QAccessible::isActive())
        return;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list->view());
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface *entry = table ? table->cellAt(index, list->modelColumn()) : nullptr;
    if (!entry)
        return;
    QAccessibleEvent event(entry, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void announce(QWidget *from, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(from, text);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(from);
    Q_UNUSED(text);
#endif
}

QuietEntries::QuietEntries(QComboBox *list) : previous_(quietList)
{
    quietList = list;
}

QuietEntries::~QuietEntries()
{
    quietList = previous_;
}
