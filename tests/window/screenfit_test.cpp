// The window on screens of every size and scale: where the free area less
// the frame holds the designed 598 x 779 client area nothing changes; where
// it does not, the window is as large as fits and the form scrolls in it.

#include "window_fixture.h"

#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>

namespace {

const QSize design(598, 779);
constexpr int bar = 15;

// A screen of physical pixels at a scale, in the logical pixels Qt gives.
QSize logical(int width, int height, double scale)
{
    return {int(width / scale), int(height / scale)};
}

}  // namespace

TEST(FitWindow, FitsOrShrinksWithTheBarsItNeeds)
{
    const QMargins frame(1, 20, 1, 1);  // a title bar and thin borders
    const struct {
        const char *name;
        QSize available;
        QMargins frame;
        WindowFit want;
    } cases[] = {
        {"exactly", {598, 779}, {}, {{598, 779}, false, false}},
        {"exactly with the frame", {600, 800}, frame, {{598, 779}, false, false}},
        {"with room", {1920, 1080}, frame, {{598, 779}, false, false}},
        {"one pixel too low: the bar then takes the width", {600, 799}, frame, {{598, 778}, true, true}},
        {"too low, room beside", {1366, 768}, frame, {{598 + bar, 747}, false, true}},
        {"too low, 1280x720", {1280, 720}, frame, {{598 + bar, 699}, false, true}},
        {"too low, 1024x600", {1024, 600}, frame, {{598 + bar, 579}, false, true}},
        {"too narrow, room below", {500, 1000}, {}, {{500, 779 + bar}, true, false}},
        {"too narrow: the bar then takes the height", {500, 790}, {}, {{500, 790}, true, true}},
        {"both", {400, 300}, frame, {{398, 279}, true, true}},
        {"scale 1, 1366x768", logical(1366, 768, 1), frame, {{598 + bar, 747}, false, true}},
        {"scale 1.25, 1366x768", logical(1366, 768, 1.25), frame, {{598 + bar, 593}, false, true}},
        {"scale 1.25, 1920x1080", logical(1920, 1080, 1.25), frame, {{598, 779}, false, false}},
        {"scale 1.5, 1920x1080", logical(1920, 1080, 1.5), frame, {{598 + bar, 699}, false, true}},
        {"scale 2, 2560x1440", logical(2560, 1440, 2), frame, {{598 + bar, 699}, false, true}},
        {"scale 2, 3840x2160", logical(3840, 2160, 2), frame, {{598, 779}, false, false}},
        {"scale 2, 1366x768", logical(1366, 768, 2), frame, {{598 + bar, 363}, false, true}},
    };
    for (const auto &c : cases) {
        const WindowFit fit = fitWindow(design, c.available, c.frame, bar);
        EXPECT_EQ(fit.client, c.want.client) << c.name;
        EXPECT_EQ(fit.horizontal, c.want.horizontal) << c.name;
        EXPECT_EQ(fit.vertical, c.want.vertical) << c.name;
        // The window with its frame lies within the free area.
        EXPECT_LE(fit.client.width() + c.frame.left() + c.frame.right(), std::max(c.available.width(), 3 * bar))
            << c.name;
        EXPECT_LE(fit.client.height() + c.frame.top() + c.frame.bottom(), std::max(c.available.height(), 3 * bar))
            << c.name;
    }
}

// The bars are the form's children like its controls, and the form's alone:
// dropped by the form, they are gone for the scroller too, which neither
// uses nor frees them again.
TEST(FormScroller, TheBarsBelongToTheFormAlone)
{
    QWidget form;
    form.resize(design);
    auto *scroller = new FormScroller(form);
    scroller->fitTo(QRect(0, 0, 400, 400), QMargins());
    ASSERT_NE(scroller->horizontalBar(), nullptr);
    ASSERT_NE(scroller->verticalBar(), nullptr);
    qDeleteAll(form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    EXPECT_EQ(scroller->horizontalBar(), nullptr);
    EXPECT_EQ(scroller->verticalBar(), nullptr);
    scroller->fitTo(QRect(0, 0, 1000, 1000), QMargins());
    EXPECT_TRUE(scroller->fit().fits());
    scroller->fitTo(QRect(0, 0, 400, 400), QMargins());
    EXPECT_NE(scroller->verticalBar(), nullptr);
}

class ScreenFitTest : public WindowTest {
protected:
    FormScroller &scroller() { return form->scroller(); }
    int extent() const { return form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form.get()); }
    // The part of the form the bars leave, in the window.
    QRect view() const
    {
        const FormScroller &s = form->scroller();
        return {0, 0, form->width() - (s.verticalBar() ? extent() : 0),
                form->height() - (s.horizontalBar() ? extent() : 0)};
    }
    QRect inWindow(const QWidget *control) const
    {
        return {control->mapTo(form.get(), QPoint(0, 0)), control->size()};
    }
    // Tab presses from the focused control until control has the focus.
    void tabTo(QWidget *control, Qt::Key key = Qt::Key_Tab)
    {
        for (int i = 0; i < 25 && QApplication::focusWidget() != control; ++i)
            QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }
    void expectDesigned()
    {
        EXPECT_EQ(form->size(), design);
        EXPECT_EQ(form->minimumSize(), form->maximumSize());
        EXPECT_EQ(scroller().horizontalBar(), nullptr);
        EXPECT_EQ(scroller().verticalBar(), nullptr);
        EXPECT_TRUE(form->findChildren<QScrollBar *>(Qt::FindDirectChildrenOnly).isEmpty());
        // The form's own controls lie in it again, each at its place.
        QStringList inForm;
        for (const FormControl &c : formControls()) {
            if (c.parent == form->objectName()) {
                inForm << c.name;
                const auto *w = form->findChild<QWidget *>(c.name, Qt::FindDirectChildrenOnly);
                ASSERT_NE(w, nullptr) << c.name << " is not in the form";
                EXPECT_EQ(w->geometry(), c.place) << c.name;
            }
        }
        QStringList children;
        for (const QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            children << w->objectName();
        inForm.sort();
        children.sort();
        EXPECT_EQ(children, inForm);
    }
};

TEST_F(ScreenFitTest, WhereItFitsNothingChanges)
{
    // The offscreen screen is 800 x 800 with a 2-pixel frame.
    EXPECT_TRUE(scroller().fit().fits());
    expectDesigned();
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    scroller().fitTo(QRect(0, 0, 1920, 1080), QMargins(1, 20, 1, 1));
    expectDesigned();
    EXPECT_EQ(form->pos(), QPoint(0, 0));
}

TEST_F(ScreenFitTest, TooLowScrollsDownToTheBottomButtonsByTabAndBack)
{
    scroller().fitTo(QRect(0, 0, 1024, 600), QMargins(1, 20, 1, 1));
    ASSERT_NE(scroller().verticalBar(), nullptr);
    EXPECT_EQ(scroller().horizontalBar(), nullptr);
    EXPECT_EQ(form->size(), QSize(598 + extent(), 579));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    QScrollBar *vertical = scroller().verticalBar();
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_EQ(vertical->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(vertical->geometry(), QRect(598, 0, extent(), 579));
    EXPECT_EQ(vertical->maximum(), 779 - 579);
    EXPECT_EQ(vertical->value(), 0);

    // Some rows to clear, and the focus back at the top.
    apply("3");
    add({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button4);
    ASSERT_EQ(row(1), QStringList({"Иванов", "Иван", "Овен", "1985", "3", "21"}));
    form->edit1->setFocus();
    EXPECT_EQ(vertical->value(), 0);

    for (QWidget *bottom : {static_cast<QWidget *>(form->Button10), static_cast<QWidget *>(form->Button9)}) {
        tabTo(bottom);
        EXPECT_TRUE(view().contains(inWindow(bottom))) << bottom->objectName().toStdString();
        // Moved by the offset, never resized, under the same parent.
        EXPECT_EQ(bottom->parentWidget(), form.get());
        EXPECT_EQ(bottom->pos(), (bottom == form->Button10 ? QPoint(8, 734) : QPoint(420, 733)) -
                                     QPoint(0, vertical->value()));
    }
    EXPECT_GT(vertical->value(), 0);
    EXPECT_EQ(form->Button9->size(), QSize(160, 28));
    EXPECT_EQ(form->size(), QSize(598 + extent(), 579));

    press(form->Button9);  // Clear table, through the scrolled button
    EXPECT_EQ(row(1), blankRow(""));

    // Back up: each control comes into view as it takes the focus.
    const int atBottom = vertical->value();
    tabTo(form->edit1, Qt::Key_Backtab);
    EXPECT_TRUE(view().contains(inWindow(form->edit1)));
    EXPECT_LT(vertical->value(), atBottom);
    tabTo(form->edit6, Qt::Key_Backtab);
    EXPECT_TRUE(view().contains(inWindow(form->edit6)));
    EXPECT_EQ(form->Label1->pos(), QPoint(8, 5 - vertical->value()));
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(ScreenFitTest, TooNarrowScrollsAcross)
{
    scroller().fitTo(QRect(0, 0, 500, 1000), QMargins());
    ASSERT_NE(scroller().horizontalBar(), nullptr);
    EXPECT_EQ(scroller().verticalBar(), nullptr);
    EXPECT_EQ(form->size(), QSize(500, 779 + extent()));
    QScrollBar *horizontal = scroller().horizontalBar();
    EXPECT_EQ(horizontal->geometry(), QRect(0, 779, 500, extent()));
    EXPECT_EQ(horizontal->maximum(), 98);
    tabTo(form->Button9);
    EXPECT_TRUE(view().contains(inWindow(form->Button9)));
    EXPECT_GT(horizontal->value(), 0);
    tabTo(form->Button10, Qt::Key_Backtab);
    EXPECT_EQ(horizontal->value(), 0);
}

TEST_F(ScreenFitTest, BothBarsMeetAtACornerAndTheWindowGoesToTheFreeAreasCorner)
{
    scroller().fitTo(QRect(100, 50, 400, 300), QMargins(1, 20, 1, 1));
    ASSERT_NE(scroller().horizontalBar(), nullptr);
    ASSERT_NE(scroller().verticalBar(), nullptr);
    EXPECT_EQ(form->size(), QSize(398, 279));
    EXPECT_EQ(form->pos(), QPoint(100, 50));
    EXPECT_EQ(scroller().verticalBar()->height(), 279 - extent());
    EXPECT_EQ(scroller().horizontalBar()->width(), 398 - extent());
    // The last control of the tab order, edit6 beside Apply at the top.
    tabTo(form->StringGrid1);
    EXPECT_TRUE(view().contains(inWindow(form->StringGrid1).topLeft()));
    tabTo(form->Button1);
    EXPECT_TRUE(view().contains(inWindow(form->Button1)));
}

TEST_F(ScreenFitTest, TheWheelOverTheFormScrollsIt)
{
    scroller().fitTo(QRect(0, 0, 1024, 600), QMargins(1, 20, 1, 1));
    QScrollBar *vertical = scroller().verticalBar();
    ASSERT_NE(vertical, nullptr);
    // As the form gets it from a control that leaves it (Qt passes only
    // the window system's wheel events on to the parent: the end-to-end
    // test turns the real wheel over a label).
    const auto turn = [this](int notches) {
        const QPointF at(300, 300);
        QWheelEvent wheel(at, form->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.get(), &wheel);
        return wheel.isAccepted();
    };
    EXPECT_TRUE(turn(-1));
    EXPECT_GT(vertical->value(), 0);
    EXPECT_EQ(form->Label1->pos(), QPoint(8, 5 - vertical->value()));
    turn(20);
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(form->Label1->pos(), QPoint(8, 5));

    // Where the window fits the form takes no wheel.
    scroller().fitTo(QRect(0, 0, 1920, 1080), QMargins(1, 20, 1, 1));
    EXPECT_FALSE(turn(-1));
    EXPECT_EQ(form->Label1->pos(), QPoint(8, 5));
}

TEST_F(ScreenFitTest, AClickedControlHalfInViewComesWholeIntoViewAndStillClicks)
{
    scroller().fitTo(QRect(0, 0, 1366, 768), QMargins(1, 20, 1, 1));
    QScrollBar *vertical = scroller().verticalBar();
    ASSERT_NE(vertical, nullptr);
    ASSERT_EQ(vertical->value(), 0);
    ASSERT_LT(inWindow(form->Button10).top() + 5, view().bottom());
    ASSERT_FALSE(view().contains(inWindow(form->Button10)));
    // Pressed and let go at one point of the window, as by a hand.
    const QPoint at = inWindow(form->Button10).topLeft() + QPoint(20, 5);
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(boxes.messages, QStringList{noBaza});  // Delete database was clicked
    QApplication::processEvents();
    EXPECT_TRUE(view().contains(inWindow(form->Button10)));
}

TEST_F(ScreenFitTest, AChangeOfScreenFitsItAgain)
{
    // Each sends what Qt sends; the window then fits the real screen again.
    const struct {
        const char *name;
        std::function<void(QScreen *, QWindow *)> change;
    } cases[] = {
        {"free area", [](QScreen *s, QWindow *) { emit s->availableGeometryChanged(s->availableGeometry()); }},
        {"scale", [](QScreen *s, QWindow *) { emit s->logicalDotsPerInchChanged(s->logicalDotsPerInch()); }},
        {"another screen", [](QScreen *s, QWindow *w) { emit w->screenChanged(s); }},
        {"the screen's size", [](QScreen *s, QWindow *) { emit s->geometryChanged(s->geometry()); }},
    };
    for (const auto &c : cases) {
        scroller().fitTo(QRect(0, 0, 1024, 600), QMargins(1, 20, 1, 1));
        ASSERT_NE(scroller().verticalBar(), nullptr) << c.name;
        tabTo(form->Button9);
        ASSERT_GT(scroller().verticalBar()->value(), 0);
        c.change(form->screen(), form->windowHandle());
        QApplication::processEvents();
        EXPECT_TRUE(scroller().fit().fits()) << c.name;
        expectDesigned();
        form->edit1->setFocus();
    }
}

// On whatever screen the tests run (the offscreen platform's, or one of a
// given size and scale, see tests/CMakeLists.txt): the frame lies within
// the free area, and where the window is smaller than designed the bottom
// buttons come into view by Tab.
TEST_F(ScreenFitTest, TheFrameLiesWithinTheScreensFreeArea)
{
    const QRect available = form->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(form->frameGeometry()))
        << "frame " << form->frameGeometry().width() << "x" << form->frameGeometry().height() << " at "
        << form->frameGeometry().x() << "," << form->frameGeometry().y();
    const QMargins frame = form->windowHandle()->frameMargins();
    const QSize framed = design.grownBy(frame);
    const bool fits = framed.width() <= available.width() && framed.height() <= available.height();
    EXPECT_EQ(scroller().fit().fits(), fits);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    if (fits) {
        expectDesigned();
        return;
    }
    EXPECT_LT(form->height() * form->width(), design.height() * design.width());
    tabTo(form->Button10);
    EXPECT_TRUE(view().contains(inWindow(form->Button10)));
    tabTo(form->Button9);
    EXPECT_TRUE(view().contains(inWindow(form->Button9)));
}
