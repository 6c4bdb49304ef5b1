#pragma once
// The window on a screen too small for it. The form's client area is drawn
// for 598 x 779 logical pixels; where the screen's free area cannot hold it
// with the window manager's frame, the window takes the largest size that
// fits and the form scrolls inside it. Where it fits nothing changes.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <utility>
#include <vector>

class QScreen;
class QWidget;
class QWindow;

struct WindowFit {
    QSize client;             // the window's client area
    bool horizontal = false;  // a horizontal scroll bar shows
    bool vertical = false;    // a vertical scroll bar shows
    bool fits() const { return !horizontal && !vertical; }
    bool operator==(const WindowFit &) const = default;
};

// The client area for a form of size design in the screen's available area
// (logical pixels) less the frame, and the scroll bars it then needs; a bar
// takes barExtent pixels of the client area.
WindowFit fitWindow(QSize design, QSize available, QMargins frame, int barExtent);

// Fits a top-level form to its screen and scrolls its controls when it is
// smaller than designed. The controls keep their parents and designed
// sizes; they are moved by the scroll offset from their designed places.
// The bars exist only while they show, so where the window fits its tree
// of controls is the designed one.
class FormScroller : public QObject {
    Q_OBJECT

public:
    explicit FormScroller(QWidget &form);
    ~FormScroller() override;

    // Fits the form to its screen's available area less the frame the
    // window manager has put around it (none known before it is shown).
    void refit();
    // Fits the form to the given available area and frame.
    void fitTo(const QRect &available, const QMargins &frame);

    const WindowFit &fit() const { return fit_; }
    QScrollBar *horizontalBar() const { return horizontal_; }
    QScrollBar *verticalBar() const { return vertical_; }
    // The top-left of the form's designed area shown at the client's top-left.
    QPoint offset() const;
    // Scrolls so that the control is wholly in view, where it can be.
    void ensureVisible(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefit();
    void watchScreen();
    void place();
    void focusChanged(QWidget *now);

    QWidget &form_;
    QSize design_;
    std::vector<std::pair<QPointer<QWidget>, QPoint>> designed_;  // direct children, designed places
    WindowFit fit_;
    // The form's children, owned by it like its controls; gone when it is.
    QPointer<QScrollBar> horizontal_;
    QPointer<QScrollBar> vertical_;
    QPointer<QWidget> corner_;  // between both bars, over the controls
    QRect lastAvailable_;
    QMargins lastFrame_;
    bool fitted_ = false;
    bool refitPending_ = false;
    QPointer<QWindow> window_;  // the form's native window, watched for another screen
    QPointer<QScreen> screen_;
    QPointer<QWidget> focusAfterClick_;
};
