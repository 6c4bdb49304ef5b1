#pragma once
// A drop-down list that only offers its entries (no typing). Its text is
// the selected entry, or empty while nothing is selected.

#include <QComboBox>

class SignList : public QComboBox {
    Q_OBJECT

public:
    explicit SignList(QWidget *parent = nullptr);

    QString text() const;
    // Selects the entry equal to the text, ignoring case; none when no
    // entry is equal.
    void setText(const QString &text);
    void clearSelection() { setCurrentIndex(-1); }

    void showPopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The closed list's view holds the chosen sign as its selected entry,
    // as the open list shows it, and no current entry: closed, the list
    // itself has the focus, not an entry of its hidden view.
    void holdChosenInView();
};
