#pragma once
// Spin arrows bound to an edit field: each arrow, or the Up or Down key in
// the field, writes the next higher or lower value of the range into the
// field, stopping at the ends. The field stays free for any text.

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    // What a screen reader calls each arrow: the field and the direction.
    Q_PROPERTY(QString upName READ upName WRITE setUpName)
    Q_PROPERTY(QString downName READ downName WRITE setDownName)

public:
    explicit UpDown(QWidget *parent = nullptr);

    int minimum() const noexcept { return min_; }
    int maximum() const noexcept { return max_; }
    int position() const noexcept { return pos_; }
    int increment() const noexcept { return step_; }
    void setMinimum(int value);
    void setMaximum(int value);
    // Kept within the range; the field is not written.
    void setPosition(int value);
    void setIncrement(int value);
    // Where the arrows step from: the field's whole number when it lies in
    // the range, else the position.
    int value() const;
    // As an arrow does: the position := the value kept within the range,
    // written into the field.
    void setValue(int value);

    QString upName() const;
    QString downName() const;
    void setUpName(const QString &name);
    void setDownName(const QString &name);

    QLineEdit *associate() const { return field_; }
    void setAssociate(QLineEdit *field);

    QToolButton *upButton() const { return up_; }
    QToolButton *downButton() const { return down_; }

public slots:
    void stepUp() { stepBy(1); }
    void stepDown() { stepBy(-1); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stepBy(int direction);

    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int step_ = 1;
    QLineEdit *field_ = nullptr;  // reset when the field goes
    QMetaObject::Connection fieldGone_;
    QToolButton *up_;
    QToolButton *down_;
};
