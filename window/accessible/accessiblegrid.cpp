#include "window/accessible/accessiblegrid.h"

#include "window/accessible/qtown.h"
#include "window/qtneeds.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <utility>

namespace {

// Qt's table is a private class of Qt Widgets: it is kept beside ours
// (qtown.h) for everything it tells right (the table itself, each cell's
// text and place, selection, the events' child numbers). Its children are Qt's in the same order: the corner button,
// then a row of column headers, then each row behind the header of its
// own. A table view always has both headers, hidden or not, and Qt counts
// them.
class GridTable;

// A header or a cell of the grid, by its place among the table's children.
class GridPart : public QAccessibleInterface {
public:
    GridPart(GridTable *table, int index) : table_(table), index_(index) {}

    GridTable *table() const { return table_; }
    int index() const { return index_; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    GridTable *table_;
    int index_;
};

class GridTable : public QtOwnWrapper,
                  public QAccessibleTableInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    ,
                  public QAccessibleSelectionInterface
#endif
{
public:
    GridTable(QTableView *view, QAccessible::Id qt) : QtOwnWrapper(view, qt), view_(view) {}
    ~GridTable() override { dropParts(); }

    QTableView *view() const { return view_; }
    QAccessibleTableInterface *qtTable() const
    {
        QAccessibleInterface *q = qt();
        return q ? q->tableInterface() : nullptr;
    }
    // Where the cells can be seen, on the screen: the part of the grid
    // between its header and its scroll bars.
    QRect viewportRect() const
    {
        if (!view_)
            return {};
        const QWidget *port = view_->viewport();
        return QRect(port->mapToGlobal(QPoint(0, 0)), port->size());
    }
    int stride() const { return columnCount() + 1; }
    // Ours for one of Qt's children (the same place), or nullptr.
    QAccessibleInterface *ours(const QAccessibleInterface *qtChild) const
    {
        QAccessibleInterface *q = qt();
        return q && qtChild ? child(q->indexOfChild(qtChild)) : nullptr;
    }

    // QAccessibleInterface: the children are ours.
    QAccessibleInterface *focusChild() const override { return qt() ? ours(qt()->focusChild()) : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override { return qt() ? ours(qt()->childAt(x, y)) : nullptr; }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (const auto *part = dynamic_cast<const GridPart *>(child))
            return part->table() == this ? part->index() : -1;
        return QtOwnWrapper::indexOfChild(child);
    }
    QAccessible::Role role() const override { return qt() ? qt()->role() : QAccessible::Table; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        // Qt's own takes only its own cells.
        if (type == QAccessible::SelectionInterface)
            return QtOwnWrapper::interface_cast(type) ? static_cast<QAccessibleSelectionInterface *>(this) : nullptr;
#endif
        return QtOwnWrapper::interface_cast(type);
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return qtTable() ? qtTable()->caption() : nullptr; }
    QAccessibleInterface *summary() const override { return qtTable() ? qtTable()->summary() : nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // As Qt's: -1 for a row or a column asks for a header.
        if (row < -1 || column < -1 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return child((row + 1) * stride() + column + 1);
    }
    int selectedCellCount() const override { return qtTable() ? qtTable()->selectedCellCount() : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        if (qtTable()) {
            for (QAccessibleInterface *cell : qtTable()->selectedCells()) {
                if (QAccessibleInterface *our = ours(cell))
                    cells.append(our);
            }
        }
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return qtTable() ? qtTable()->columnDescription(column) : QString();
    }
    QString rowDescription(int row) const override { return qtTable() ? qtTable()->rowDescription(row) : QString(); }
    int selectedColumnCount() const override { return qtTable() ? qtTable()->selectedColumnCount() : 0; }
    int selectedRowCount() const override { return qtTable() ? qtTable()->selectedRowCount() : 0; }
    int columnCount() const override { return qtTable() ? qtTable()->columnCount() : 0; }
    int rowCount() const override { return qtTable() ? qtTable()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return qtTable() ? qtTable()->selectedColumns() : QList<int>(); }
    QList<int> selectedRows() const override { return qtTable() ? qtTable()->selectedRows() : QList<int>(); }
    bool isColumnSelected(int column) const override { return qtTable() && qtTable()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return qtTable() && qtTable()->isRowSelected(row); }
    bool selectRow(int row) override { return qtTable() && qtTable()->selectRow(row); }
    bool selectColumn(int column) override { return qtTable() && qtTable()->selectColumn(column); }
    bool unselectRow(int row) override { return qtTable() && qtTable()->unselectRow(row); }
    bool unselectColumn(int column) override { return qtTable() && qtTable()->unselectColumn(column); }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        if (qtTable())
            qtTable()->modelChange(event);
        // Qt's cells after a change of rows or columns are new ones: so
        // are ours, as Qt's own would be.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            dropParts();
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // QAccessibleSelectionInterface, on the selection model as Qt's does.
    int selectedItemCount() const override { return selectedCellCount(); }
    QList<QAccessibleInterface *> selectedItems() const override { return selectedCells(); }
    bool isSelected(QAccessibleInterface *childItem) const override
    {
        QAccessibleTableCellInterface *cell = childItem ? childItem->tableCellInterface() : nullptr;
        return cell && cell->isSelected();
    }
    bool select(QAccessibleInterface *childItem) override { return selectCell(childItem, QItemSelectionModel::Select); }
    bool unselect(QAccessibleInterface *childItem) override
    {
        return selectCell(childItem, QItemSelectionModel::Deselect);
    }
    bool selectAll() override
    {
        if (!view_)
            return false;
        view_->selectAll();
        return true;
    }
    bool clear() override
    {
        if (!view_ || !view_->selectionModel())
            return false;
        view_->selectionModel()->clearSelection();
        return true;
    }
#endif

private:
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    bool selectCell(QAccessibleInterface *childItem, QItemSelectionModel::SelectionFlag how)
    {
        QAccessibleTableCellInterface *cell = childItem ? childItem->tableCellInterface() : nullptr;
        if (!view_ || !view_->model() || !view_->selectionModel() || !cell || indexOfChild(childItem) < 0
            || view_->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        const QModelIndex index = view_->model()->index(cell->rowIndex(), cell->columnIndex(), view_->rootIndex());
        if (how == QItemSelectionModel::Select && view_->selectionMode() == QAbstractItemView::SingleSelection)
            view_->clearSelection();
        view_->selectionModel()->select(index, how);
        return true;
    }
#endif
    void dropParts()
    {
        const QHash<int, QAccessible::Id> parts = std::exchange(parts_, {});
        for (const QAccessible::Id id : parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    QPointer<QTableView> view_;
    mutable QHash<int, QAccessible::Id> parts_;
};

bool GridPart::isValid() const
{
    return table_->isValid() && index_ < table_->childCount();
}

QWindow *GridPart::window() const
{
    return table_->window();
}

QAccessibleInterface *GridPart::parent() const
{
    return table_;
}

// A header cell: a column's title, drawn in the header row, or a row's
// number. The numbers are not drawn (the grid's row header is hidden), yet
// a screen reader says them: each is there, not showing, its place a
// pixel's width at its row's left edge, where the number would stand.
class GridHeader : public GridPart {
public:
    GridHeader(GridTable *table, int index, Qt::Orientation orientation, int section)
        : GridPart(table, index), orientation_(orientation), section_(section)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const QTableView *view = table_->view();
        const QAbstractItemModel *model = view ? view->model() : nullptr;
        if (!model)
            return {};
        if (t == QAccessible::Name) {
            const QString name = model->headerData(section_, orientation_, Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? model->headerData(section_, orientation_, Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description)
            return model->headerData(section_, orientation_, Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    QAccessible::Role role() const override
    {
        return orientation_ == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QRect rect() const override
    {
        const QHeaderView *header = this->header();
        if (!header)
            return {};
        if (header->isVisible()) {
            // Where the section is drawn, scrolled with the cells.
            const QPoint zero = header->viewport()->mapToGlobal(QPoint(0, 0));
            const int at = header->sectionViewportPosition(section_);
            const int size = header->sectionSize(section_);
            return orientation_ == Qt::Horizontal ? QRect(zero.x() + at, zero.y(), size, header->viewport()->height())
                                                  : QRect(zero.x(), zero.y() + at, header->viewport()->width(), size);
        }
        const QTableView *view = table_->view();
        const QRect port = table_->viewportRect();
        if (orientation_ == Qt::Horizontal)
            return QRect(port.x() + view->columnViewportPosition(section_), port.y(), view->columnWidth(section_), 1);
        return QRect(port.x(), port.y() + view->rowViewportPosition(section_), 1, view->rowHeight(section_));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QHeaderView *header = this->header();
        if (!header)
            return s;
        s.invisible = !header->isVisible();
        s.disabled = !header->isEnabled();
        // Scrolled out of the header's strip (or, for a hidden header, out
        // of the cells' part of the grid).
        const QRect strip = header->isVisible()
            ? QRect(header->viewport()->mapToGlobal(QPoint(0, 0)), header->viewport()->size())
            : table_->viewportRect();
        s.offscreen = !strip.intersects(rect());
        return s;
    }

private:
    const QHeaderView *header() const
    {
        const QTableView *view = table_->view();
        if (!view)
            return nullptr;
        return orientation_ == Qt::Horizontal ? view->horizontalHeader() : view->verticalHeader();
    }

    Qt::Orientation orientation_;
    int section_;
};

// A cell: Qt's own, but with its headers ours, and showing only where it
// can be seen between the header and the scroll bars.
class GridCell : public GridPart, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    using GridPart::GridPart;

    QString text(QAccessible::Text t) const override { return qt() ? qt()->text(t) : QString(); }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (qt())
            qt()->setText(t, text);
    }
    QRect rect() const override { return qt() ? qt()->rect() : QRect(); }
    QAccessible::Role role() const override { return qt() ? qt()->role() : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessibleInterface *cell = qt();
        if (!cell)
            return {};
        QAccessible::State s = cell->state();
        if (!table_->viewportRect().intersects(rect()))
            s.offscreen = true;
        // Qt's current cell reports the focus whether the grid has it or not:
        // a grid left by Tab would have the focus twice.
        const QTableView *view = table_->view();
        if (qtNeeds::cellFocusedOnlyInFocusedGrid && (!view || !view->hasFocus()))
            s.focused = false;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return qtActions() ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return qtCell() && qtCell()->isSelected(); }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return header(table_->cellAt(-1, columnIndex())); }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return header(table_->cellAt(rowIndex(), -1)); }
    int columnIndex() const override { return index_ % table_->stride() - 1; }
    int rowIndex() const override { return index_ / table_->stride() - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return table_; }

    // QAccessibleActionInterface
    QStringList actionNames() const override { return qtActions() ? qtActions()->actionNames() : QStringList(); }
    void doAction(const QString &action) override
    {
        if (qtActions())
            qtActions()->doAction(action);
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        return qtActions() ? qtActions()->keyBindingsForAction(action) : QStringList();
    }

private:
    QAccessibleInterface *qt() const { return table_->qt() ? table_->qt()->child(index_) : nullptr; }
    QAccessibleTableCellInterface *qtCell() const { return qt() ? qt()->tableCellInterface() : nullptr; }
    QAccessibleActionInterface *qtActions() const { return qt() ? qt()->actionInterface() : nullptr; }
    static QList<QAccessibleInterface *> header(QAccessibleInterface *cell)
    {
        return cell ? QList<QAccessibleInterface *>{cell} : QList<QAccessibleInterface *>();
    }
};

QAccessibleInterface *GridTable::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // The corner button stays Qt's.
    if (index == 0)
        return qt()->child(0);
    if (const auto known = parts_.constFind(index); known != parts_.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto *self = const_cast<GridTable *>(this);
    const int row = index / stride() - 1, column = index % stride() - 1;
    QAccessibleInterface *part = nullptr;
    if (row < 0)
        part = new GridHeader(self, index, Qt::Horizontal, column);
    else if (column < 0)
        part = new GridHeader(self, index, Qt::Vertical, row);
    else
        part = new GridCell(self, index);
    parts_.insert(index, QAccessible::registerAccessibleInterface(part));
    return part;
}

}  // namespace

QAccessibleInterface *accessibleGrid(QTableView *grid)
{
    const QAccessible::Id qt = qtOwnInterface(grid);
    if (!qt || !QAccessible::accessibleInterface(qt)->tableInterface())
        return nullptr;
    return new GridTable(grid, qt);
}
