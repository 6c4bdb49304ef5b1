#include "window/stringgrid.h"

#include <QAccessible>
#include <QHeaderView>
#include <QStringList>
#include <algorithm>

namespace {

// Tells assistive technology that the text of the cell (row and column of
// its data) is new: a screen reader that keeps the names of the cells it has
// read (Orca 48) would say the old text otherwise. Qt 6.4 tells of a
// rewritten cell by no event, Qt 6.8 by the table's "visible data changed"
// alone.
void tellCellText(QTableWidget *table, int row, int column)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(table);
    QAccessibleTableInterface *cells = grid ? grid->tableInterface() : nullptr;
    QAccessibleInterface *cell = cells ? cells->cellAt(row, column) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

StringGrid::StringGrid(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    // Tab leaves the grid for the next control instead of moving the cell.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);

    // The header row is the horizontal header: it stays put while the data
    // rows scroll. There is no fixed column.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setTextElideMode(Qt::ElideNone);
    setDefaultRowHeight(24);
}

void StringGrid::setColCount(int count)
{
    const int old = columnCount();
    setColumnCount(std::max(count, 0));
    // Qt shows a column's number while it has no header item, so new columns get an empty one.
    // Growing from 2 to 5 columns fills 2, 3 and 4; shrinking skips the loop.
    for (int c = old; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

void StringGrid::setRowTotal(int total)
{
    // A total of 5 leaves 4 table rows; 0 and 1 both leave none.
    setRowCount(std::max(total - 1, 0));
}

int StringGrid::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void StringGrid::setDefaultRowHeight(int pixels)
{
    verticalHeader()->setDefaultSectionSize(pixels);
    // The header stands for row 0, so it takes the data rows' height.
    horizontalHeader()->setFixedHeight(pixels);
}

QString StringGrid::colWidths() const
{
    QStringList widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << QString::number(columnWidth(c));
    return widths.join(u',');
}

void StringGrid::setColWidths(const QString &widths)
{
    // An empty part is skipped and doesn't hold its column's place: "10,,30" sets columns 0 and 1.
    // A part that is no number does use up its column, whose width stays as it was.
    const QStringList parts = widths.split(u',', Qt::SkipEmptyParts);
    for (int c = 0; c < parts.size() && c < columnCount(); ++c) {
        bool ok = false;
        const int w = parts[c].trimmed().toInt(&ok);
        if (ok && w >= 0)
            setColumnWidth(c, w);
    }
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount())
        return;
    if (row == 0) {
        // Columns made by setColumnCount rather than setColCount have no
        // header item yet.
        if (QTableWidgetItem *header = horizontalHeaderItem(col))
            header->setText(text);
        else
            setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    QTableWidgetItem *it = item(row - 1, col);
    if (it && it->text() == text)
        return;
    if (it)
        it->setText(text);
    else
        setItem(row - 1, col, new QTableWidgetItem(text));
    tellCellText(this, row - 1, col);
}

QString StringGrid::cell(int col, int row) const
{
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount())
        return {};
    if (row == 0)
        return horizontalHeaderItem(col) ? horizontalHeaderItem(col)->text() : QString();
    const QTableWidgetItem *it = item(row - 1, col);
    return it ? it->text() : QString();
}
