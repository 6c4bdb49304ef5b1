#pragma once
// An edit field of four positions, each one decimal digit or blank; a blank
// is shown as "_". Its text keeps the positions: a space stands for a blank.

#include <QLineEdit>

class YearEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int positions = 4;

    explicit YearEdit(QWidget *parent = nullptr);

    // Always four characters, left to right, a digit or a space each.
    QString editText() const;
    // A shorter text fills the positions from the right, a longer one keeps
    // its last four characters; anything but a digit leaves its position blank.
    void setEditText(const QString &text);
};
