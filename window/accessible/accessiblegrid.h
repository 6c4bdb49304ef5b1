#pragma once
// The grid as assistive technology sees it: Qt's own table, with its header
// cells where they are drawn and its cells showing only where they can be
// seen (Qt 6.4 to 6.8 place the column headers as if the grid never
// scrolled, and give the hidden row numbers no place at all).

class QAccessibleInterface;
class QTableView;

// For the factory (accessibleKind): Qt's own interface of the table,
// wrapped; nullptr where Qt has none to wrap.
QAccessibleInterface *accessibleGrid(QTableView *grid);
