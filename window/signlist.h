#pragma once
// A drop-down list that only offers its entries (no typing). Its text is
// the selected entry, or empty while nothing is selected.

#include <QComboBox>
#include <functional>

class SignList : public QComboBox {
    Q_OBJECT

public:
    explicit SignList(QWidget *parent = nullptr);

    QString text() const;
    // Selects the entry equal to the text, ignoring case; none when no
    // entry is equal.
    void setText(const QString &text);
    void clearSelection() { setCurrentIndex(-1); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Runs Qt's own handling of an input, then tells a sign it changed to,
    // once, Qt's own telling of the entries held back meanwhile.
    void toldOnce(const std::function<void()> &handle);
};
