#include "window/fieldframes.h"

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double enough = 3.0;  // WCAG's least, for a boundary and a focus mark
// What a colour of ours is mixed to: above the least, for the shades a
// style lays under a group's controls.
constexpr double aimed = 3.5;
constexpr int frameDepth = 3;  // the pixels from the edge in that make a frame
constexpr int ring = 2;        // the focus mark's width, inside the boundary

double luminance(const QColor &c)
{
    const auto channel = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mixed(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// The first colour on the way from `from` to `to` that stands out from
// `against` by what is aimed at; `to` where none does.
QColor reaching(const QColor &from, const QColor &to, const QColor &against)
{
    constexpr int steps = 40;
    for (int step = 0; step <= steps; ++step) {
        const QColor c = mixed(from, to, double(step) / steps);
        if (contrast(c, against) >= aimed)
            return c;
    }
    return to;
}

// The least, all round a rectangle of the size, of the most that a pixel
// of the frame differs by: three points on each side, away from the
// corners, each read from the edge a few pixels in.
double leastAround(QSize size, const std::function<double(QPoint)> &differs)
{
    double least = 1e9;
    for (const double f : {0.25, 0.5, 0.75}) {
        const int x = int(size.width() * f), y = int(size.height() * f);
        const std::pair<QPoint, QPoint> edges[] = {{{x, 0}, {0, 1}},
                                                   {{x, size.height() - 1}, {0, -1}},
                                                   {{0, y}, {1, 0}},
                                                   {{size.width() - 1, y}, {-1, 0}}};
        for (const auto &[edge, in] : edges) {
            double most = 1;
            for (int d = 0; d < frameDepth; ++d)
                most = std::max(most, differs(edge + in * d));
            least = std::min(least, most);
        }
    }
    return least;
}

// A control's own style option, as it fills it for its painting (the
// filler is protected).
template <class Control, class Option>
void fillOption(const Control &control, Option &option)
{
    struct Open : Control {
        using Control::initStyleOption;
    };
    (control.*&Open::initStyleOption)(&option);
}

// The style's own frame of the control at rest, with the focus or not, on
// the window's colour: no text, no hover, no animation under way (no
// widget is named), and the focus as a click gives it, which some styles
// (Fusion's lists) mark less than a Tab.
QImage ownLook(const QWidget &control, bool focused, const QColor &window)
{
    QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(window);
    QPainter painter(&image);
    const auto rest = [focused](QStyleOption &o) {
        o.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_MouseOver);
        if (focused)
            o.state |= QStyle::State_HasFocus;
        o.styleObject = nullptr;
    };
    if (const auto *field = qobject_cast<const QLineEdit *>(&control)) {
        QStyleOptionFrame option;
        fillOption(*field, option);
        rest(option);
        control.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, nullptr);
    } else if (const auto *list = qobject_cast<const QComboBox *>(&control)) {
        QStyleOptionComboBox option;
        fillOption(*list, option);
        rest(option);
        control.style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, nullptr);
    }
    return image;
}

// What is drawn over one control, for the style and colours it has now.
class FieldFrame : public QObject {
public:
    explicit FieldFrame(QWidget &control) : QObject(&control) { control.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || watched != parent())
            return false;
        auto &control = *static_cast<QWidget *>(watched);
        // The control paints itself first (QObject::event is public), then
        // the marks go over its edge.
        static_cast<QObject &>(control).event(event);
        update(control);
        paintMarks(control);
        return true;
    }

private:
    struct Key {
        const QStyle *style = nullptr;
        QString styleName;
        qint64 palette = 0;
        QSize size;
        QPalette::ColorGroup group = QPalette::Active;
        bool operator==(const Key &) const = default;
    };

    // Measures the style's own look once for each style, palette, size and
    // state of the window, and picks the colours.
    void update(const QWidget &control)
    {
        const QPalette::ColorGroup group = !control.isEnabled() ? QPalette::Disabled
                                         : control.isActiveWindow() ? QPalette::Active
                                                                    : QPalette::Inactive;
        const Key key{control.style(), control.style()->name(), control.palette().cacheKey(), control.size(), group};
        if (key == key_)
            return;
        key_ = key;
        const QPalette &palette = control.palette();
        const QColor window = palette.color(group, QPalette::Window);
        const QImage rest = ownLook(control, false, window);
        const QImage focused = ownLook(control, true, window);
        const QSize size = control.size();
        const double boundary = leastAround(size, [&](QPoint p) { return contrast(rest.pixelColor(p), window); });
        const double focusChange =
            leastAround(size, [&](QPoint p) { return contrast(rest.pixelColor(p), focused.pixelColor(p)); });
        // A boundary of ours goes over the style's frame in both states, and
        // so over its focus mark too: with it goes a focus mark of ours. A
        // frame that shows is kept, under a mark of ours where the style's
        // own focus does not show.
        boundaryDrawn_ = boundary < enough;
        ringDrawn_ = boundaryDrawn_ || focusChange < enough;
        // The boundary: the window's text colour mixed into the window's
        // own; the focus mark: the highlight, darkened or lightened towards
        // the text where it would not stand out from the field.
        boundary_ = reaching(window, palette.color(group, QPalette::WindowText), window);
        const bool field = qobject_cast<const QLineEdit *>(&control);
        const QPalette::ColorRole ground = field ? QPalette::Base : QPalette::Button;
        const QPalette::ColorRole text = field ? QPalette::Text : QPalette::ButtonText;
        focus_ = reaching(palette.color(group, QPalette::Highlight), palette.color(group, text),
                          palette.color(group, ground));
    }

    void paintMarks(QWidget &control) const
    {
        QPainter painter(&control);
        const auto frame = [&](const QRect &r, int width, const QColor &colour) {
            painter.fillRect(r.x(), r.y(), r.width(), width, colour);
            painter.fillRect(r.x(), r.bottom() - width + 1, r.width(), width, colour);
            painter.fillRect(r.x(), r.y() + width, width, r.height() - 2 * width, colour);
            painter.fillRect(r.right() - width + 1, r.y() + width, width, r.height() - 2 * width, colour);
        };
        if (boundaryDrawn_)
            frame(control.rect(), 1, boundary_);
        if (ringDrawn_ && control.hasFocus())
            frame(control.rect().adjusted(1, 1, -1, -1), ring, focus_);
    }

    Key key_;
    bool boundaryDrawn_ = false;
    bool ringDrawn_ = false;
    QColor boundary_;
    QColor focus_;
};

}  // namespace

void frameFields(QWidget &window)
{
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            new FieldFrame(*w);
    }
}
