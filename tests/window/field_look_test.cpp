// Every input field and the sign list can be seen, and so can the one with
// the focus, under every style the machine has, in its own colours and in
// dark ones: measured on the window's own pixels, as WCAG 2.2 asks of a
// control's boundary (1.4.11, 3:1 against what surrounds it) and of a focus
// mark (2.4.13, 3:1 between the same pixels with and without the focus).

#include "window_fixture.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// KDE's Breeze Dark colours, set on the window as a dark desktop would.
QPalette darkPalette()
{
    const QColor window("#202326"), base("#141618"), button("#292c30"), text("#fcfcfc"), highlight("#3daee9");
    QPalette p(text, button, button.lighter(150), button.darker(150), button.darker(120), text, Qt::white, base,
               window);
    p.setColor(QPalette::AlternateBase, QColor("#1d1f22"));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor("#a1a9b1"));
    return p;
}

// White on black, with a yellow highlight, as a high-contrast desktop sets.
QPalette highContrastPalette()
{
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::white, Qt::white, Qt::white, Qt::white, Qt::black, Qt::black);
    p.setColor(QPalette::Highlight, Qt::yellow);
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// A style whose fields and lists have a frame that shows, two black pixels
// round them, and, where it marks the focus, a mark that does: three red
// ones.
constexpr QRgb strongFrame = 0xff000000, strongFocus = 0xffc00000;
class StrongFrames : public QProxyStyle {
public:
    explicit StrongFrames(bool marksFocus)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), marksFocus_(marksFocus)
    {
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_PanelLineEdit)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->fillRect(option->rect, option->palette.base());
        frame(option, painter);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox)
            frame(option, painter);
    }

private:
    void frame(const QStyleOption *option, QPainter *painter) const
    {
        const bool focused = marksFocus_ && (option->state & State_HasFocus);
        const int width = focused ? 3 : 2;
        const QRect r = option->rect;
        const QColor colour = QColor::fromRgb(focused ? strongFocus : strongFrame);
        painter->fillRect(r.x(), r.y(), r.width(), width, colour);
        painter->fillRect(r.x(), r.bottom() - width + 1, r.width(), width, colour);
        painter->fillRect(r.x(), r.y(), width, r.height(), colour);
        painter->fillRect(r.right() - width + 1, r.y(), width, r.height(), colour);
    }
    bool marksFocus_;
};

// Points on a control's edge, in its own coordinates: three on each side,
// away from the corners, each with the step that leads out of the control.
struct EdgePoint {
    QPoint at;
    QPoint out;
};
QList<EdgePoint> edgePoints(QSize size)
{
    QList<EdgePoint> points;
    for (const double f : {0.25, 0.5, 0.75}) {
        const int x = int(size.width() * f), y = int(size.height() * f);
        points << EdgePoint{{x, 0}, {0, -1}} << EdgePoint{{x, size.height() - 1}, {0, 1}}
               << EdgePoint{{0, y}, {-1, 0}} << EdgePoint{{size.width() - 1, y}, {1, 0}};
    }
    return points;
}

// How far a line at the edge shows: at each edge point the most a pixel of
// the outer three differs by (a frame may be drawn a pixel or two in), and
// the least of these all round.
constexpr int frameDepth = 3;
double leastAround(const QList<EdgePoint> &points, const std::function<double(const EdgePoint &, QPoint)> &differs)
{
    double least = 1e9;
    for (const EdgePoint &e : points) {
        double most = 1;
        for (int d = 0; d < frameDepth; ++d)
            most = std::max(most, differs(e, e.at - e.out * d));
        least = std::min(least, most);
    }
    return least;
}

// A margin round the control in the grabs: what surrounds it is read there.
constexpr int margin = 4;
constexpr int outside = 3;  // how far out the surroundings are read

struct Figures {
    double boundary;
    double focusChange;
};

}  // namespace

class FieldLookTest : public WindowTest {
protected:
    // The control's rectangle with the margin, grabbed from the whole window.
    QImage grabAround(const QWidget *control) const
    {
        const QRect around(control->mapTo(form.get(), QPoint(-margin, -margin)),
                           control->size() + QSize(2 * margin, 2 * margin));
        QImage image = form->grab(around).toImage();
        EXPECT_EQ(image.size(), around.size()) << "the window grabbed at another scale";
        return image;
    }

    // Where the surroundings of the control are read, what lies there is
    // the control's own parent (or a frame holding it), not a control
    // beside it (the spin arrows touching a field).
    bool surroundedByItsParent(const QWidget *control, QPoint at) const
    {
        const QWidget *there = form->childAt(control->mapTo(form.get(), at));
        return !there || there->isAncestorOf(control);
    }

    void focusElsewhere(QWidget *control)
    {
        QWidget *other = control == form->Button1 ? form->Button2 : form->Button1;
        other->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(other->hasFocus()) << "the focus did not leave " << nameOf(control);
    }

    Figures measure(QWidget *control)
    {
        focusElsewhere(control);
        const QImage unfocused = grabAround(control);
        control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(control->hasFocus()) << nameOf(control) << " did not take the focus";
        const QImage focused = grabAround(control);
        const QPoint shift(margin, margin);

        QList<EdgePoint> surrounded;
        for (const EdgePoint &e : edgePoints(control->size())) {
            if (surroundedByItsParent(control, e.at + e.out * outside))
                surrounded << e;
        }
        EXPECT_FALSE(surrounded.isEmpty()) << nameOf(control) << " has no side free";
        // Each pixel of the edge against the surroundings straight out from it.
        const double boundary = leastAround(surrounded, [&](const EdgePoint &e, QPoint p) {
            return contrast(unfocused.pixel(shift + p), unfocused.pixel(shift + e.at + e.out * outside));
        });
        const double focusChange = leastAround(edgePoints(control->size()), [&](const EdgePoint &, QPoint p) {
            return contrast(unfocused.pixel(shift + p), focused.pixel(shift + p));
        });
        return {boundary, focusChange};
    }

    // The fields and lists of the controls' table, by name.
    static QStringList tableFields()
    {
        QStringList names;
        for (const FormControl &c : formControls()) {
            if (c.kind == u"QLineEdit" || c.kind == u"YearEdit" || c.kind == u"SignList")
                names << c.name;
        }
        names.sort();
        return names;
    }
    static QStringList namesOf(const QList<QWidget *> &controls)
    {
        QStringList names;
        for (const QWidget *w : controls)
            names << w->objectName();
        names.sort();
        return names;
    }

    QList<QWidget *> fieldsAndSignList() const
    {
        QList<QWidget *> found;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) && w->window() == form.get())
                found << w;
        }
        return found;
    }
};

TEST_F(FieldLookTest, UnderEveryStyleAndInDarkColoursEachFieldShowsItsBoundaryAndTheFocus)
{
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    struct Colours {
        const char *name;
        std::function<void(QWidget &)> apply;
    };
    const Colours colours[] = {
        {"own", [](QWidget &) {}},
        {"dark", [](QWidget &w) { w.setPalette(darkPalette()); }},
        {"high", [](QWidget &w) { w.setPalette(highContrastPalette()); }},
    };
    for (const QString &key : QStyleFactory::keys()) {
        for (const Colours &c : colours) {
            SCOPED_TRACE(key.toStdString() + " " + c.name);
            ASSERT_NE(QApplication::setStyle(key), nullptr);
            reopen();
            c.apply(*form);
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the window never became active";
            const QList<QWidget *> controls = fieldsAndSignList();
            ASSERT_EQ(namesOf(controls), tableFields()) << "the fields and the sign list found in the window";
            for (QWidget *control : controls) {
                const Figures f = measure(control);
                std::printf("%-8s %-5s %-6s boundary %5.2f:1  focus change %5.2f:1\n", qPrintable(key), c.name,
                            qPrintable(control->objectName()), f.boundary, f.focusChange);
                EXPECT_GE(f.boundary, 3.0) << nameOf(control) << " boundary " << f.boundary << ":1";
                EXPECT_GE(f.focusChange, 3.0) << nameOf(control) << " focus change " << f.focusChange << ":1";
            }
        }
    }
}

// Where a style's own frame shows, it is what is seen round the control,
// and where its focus mark shows too, that is what is seen with the focus:
// nothing is drawn over them. Where its focus does not show, a mark is
// drawn inside the frame it keeps.
TEST_F(FieldLookTest, AStylesOwnFrameAndFocusThatShowAreLeftAlone)
{
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    for (const bool marksFocus : {true, false}) {
        SCOPED_TRACE(marksFocus ? "the style marks the focus" : "the style does not mark the focus");
        QApplication::setStyle(new StrongFrames(marksFocus));
        reopen();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the window never became active";
        for (QWidget *control : fieldsAndSignList()) {
            focusElsewhere(control);
            const QImage unfocused = grabAround(control);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus()) << nameOf(control) << " did not take the focus";
            const QImage focused = grabAround(control);
            for (const EdgePoint &e : edgePoints(control->size())) {
                const QPoint edge = QPoint(margin, margin) + e.at, in = edge - e.out, further = in - e.out;
                EXPECT_EQ(unfocused.pixel(edge), strongFrame) << nameOf(control) << " at " << edge.x() << "," << edge.y();
                EXPECT_EQ(unfocused.pixel(in), strongFrame) << nameOf(control) << " at " << in.x() << "," << in.y();
                if (marksFocus) {
                    for (const QPoint p : {edge, in, further})
                        EXPECT_EQ(focused.pixel(p), strongFocus) << nameOf(control) << " focused, at " << p.x() << "," << p.y();
                } else {
                    EXPECT_EQ(focused.pixel(edge), strongFrame) << nameOf(control) << " focused, at " << edge.x() << "," << edge.y();
                    EXPECT_GE(contrast(focused.pixel(further), unfocused.pixel(further)), 3.0)
                        << nameOf(control) << " focused, at " << further.x() << "," << further.y();
                }
            }
        }
    }
}
