#include "window/accessible/accessibility.h"

#include "window/accessible/accessiblekinds.h"
#include "window/accessible/focusfirst.h"
#include "window/qtneeds.h"
#include "window/signlist.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTableView>
#include <QTimer>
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

void passOn(QAccessibleEvent *event);

// The sign list that has just taken the focus, until a key or the wheel
// reaches it: a sign chosen in the open list comes with the focus coming
// back to the list, which a screen reader reads with its value.
QPointer<SignList> cameWithFocus;

// Lets go of the list that came with the focus as input reaches it.
class SignInput : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) && watched == cameWithFocus)
            cameWithFocus = nullptr;
        return false;
    }
};

// The sign list whose view holds the entry; none for any other.
SignList *signListOfEntry(QAccessibleInterface *entry)
{
    QAccessibleInterface *view = entry && entry->role() == QAccessible::ListItem ? entry->parent() : nullptr;
    QObject *list = view ? view->object() : nullptr;
    // The view lies in the popup's frame, which lies in the list.
    for (int up = 0; list && up < 3; ++up) {
        list = list->parent();
        if (auto *signs = qobject_cast<SignList *>(list))
            return signs->view() == view->object() ? signs : nullptr;
    }
    return nullptr;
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

// Qt tells an entry of the closed list's hidden view as the focus where
// its view makes it current (a sign set by an action, a first letter): the
// focus stays on the list, which tells its new sign itself.
bool hiddenEntryFocus(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus)
        return false;
    const SignList *list = signListOfEntry(event->accessibleInterface());
    return list && !list->view()->isVisible();
}

// The sign list tells its new sign where a key or the wheel changed it in
// the closed list that has the focus, once; a sign set otherwise (by an
// action, or chosen in the open list) is read as the list's value when the
// focus comes to it. Qt tells every new sign by the list's value change,
// which Qt hands on to AT-SPI as a change of its selection, read by Orca 48
// from the list's selection; Qt 6.4 has no selection for AT-SPI, and the
// sign is told as the focus on its entry there (qtNeeds).
bool toldOtherwise(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus) {
        if (auto *list = qobject_cast<SignList *>(event->object()); list && event->child() < 0) {
            static SignInput input;
            list->installEventFilter(&input);
            cameWithFocus = list;
        }
        return hiddenEntryFocus(event);
    }
    auto *list = event->type() == QAccessible::ValueChanged ? qobject_cast<SignList *>(event->object()) : nullptr;
    if (!list)
        return false;
    if (qtNeeds::signValueChangeFromInputOnly
        && (!list->hasFocus() || list->view()->isVisible() || list == cameWithFocus))
        return true;
    if (!qtNeeds::signByEntryFocus)
        return false;
    if (QAccessibleInterface *entry = accessibleSignEntry(list, list->currentIndex())) {
        QAccessibleEvent focus(entry, QAccessible::Focus);
        passOn(&focus);
    }
    return true;
}

// The grid's current cell as its child index; -1 where it has none.
int currentCell(QTableView *grid, QAccessibleInterface *iface)
{
    const QModelIndex current = grid->currentIndex();
    QAccessibleInterface *cell =
        current.isValid() ? iface->tableInterface()->cellAt(current.row(), current.column()) : nullptr;
    return cell ? iface->indexOfChild(cell) : -1;
}

// The grid a click has just given the focus, until Qt tells a cell of it.
QPointer<QTableView> clickedGrid;

// A click gives the grid the focus before it makes the clicked cell
// current, and that cell's own Focus follows; a click on the cell already
// current makes none: once the click is handled, the cell is told as Qt
// tells a clicked one.
void tellClickedCellOnceHandled(QTableView *grid)
{
    clickedGrid = grid;
    QTimer::singleShot(0, grid, [grid] {
        if (std::exchange(clickedGrid, nullptr) != grid || !grid->hasFocus())
            return;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
        const int cell = iface && iface->tableInterface() ? currentCell(grid, iface) : -1;
        if (cell < 0)
            return;
        QAccessibleEvent focus(grid, QAccessible::Focus);
        focus.setChild(cell);
        QAccessible::updateAccessibility(&focus);
    });
}

// The grid's current cell, as its child index, where the Focus event is
// the grid's own and a key gave it the focus; -1 otherwise (qtNeeds).
int cellTakingTheFocus(QAccessibleEvent *event)
{
    if (!qtNeeds::gridFocusOnCell || event->type() != QAccessible::Focus)
        return -1;
    auto *grid = qobject_cast<QTableView *>(event->object());
    if (grid && event->child() >= 0 && grid == clickedGrid)
        clickedGrid = nullptr;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!grid || !iface || iface->object() != grid || !iface->tableInterface())
        return -1;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        tellClickedCellOnceHandled(grid);
        return -1;
    }
    return currentCell(grid, iface);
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
    if (toldOtherwise(event) || caretOfAnother(event))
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
