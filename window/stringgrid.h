#pragma once
// A grid of text cells addressed by column and row. Row 0 is a fixed header
// row that does not scroll; the others are data rows. Cells are read-only
// for the user, who can still select cells and ranges. The numbers of rows
// and columns are set once; a cell outside them is silently ignored.

#include <QTableWidget>

class StringGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(int colCount READ colCount WRITE setColCount)
    Q_PROPERTY(int rowTotal READ rowTotal WRITE setRowTotal)
    Q_PROPERTY(int defaultRowHeight READ defaultRowHeight WRITE setDefaultRowHeight)
    Q_PROPERTY(QString colWidths READ colWidths WRITE setColWidths)

public:
    explicit StringGrid(QWidget *parent = nullptr);

    int colCount() const { return columnCount(); }
    void setColCount(int count);
    // All rows, the header row included.
    int rowTotal() const { return rowCount() + 1; }
    void setRowTotal(int total);
    int defaultRowHeight() const;
    void setDefaultRowHeight(int pixels);
    // Widths in pixels from column 0 on, separated by commas.
    QString colWidths() const;
    void setColWidths(const QString &widths);

    // Row 0 is the header row. Outside the grid: no effect, no error.
    void setCell(int col, int row, const QString &text);
    QString cell(int col, int row) const;
};
