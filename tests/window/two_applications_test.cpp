// One application after another in the same process, as a program that
// makes its QApplication again does: the accessibility installed for the
// first is gone with it, and the second gets all of it anew. Run apart
// (window_two_applications), with no application made before the test.

#include "window/accessible/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Well above what the bridge and the window take on one busy core.
constexpr int waitLimitMs = 20000;

QList<QPair<QObject *, QAccessible::Event>> told;

void record(QAccessibleEvent *event)
{
    told << qMakePair(event->object(), event->type());
}

}  // namespace

TEST(TwoApplications, EachHasTheFocusToldBeforeTheCaretOfTheFieldTakingIt)
{
    if (qApp)
        GTEST_SKIP() << "needs a run with no application made first (the test window_two_applications)";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        int argc = 1;
        char name[] = "test_window";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        installAccessibility();
        const QAccessible::UpdateHandler before = setAccessibilityOutput(record);
        // Each application's bridge is its own and comes on only once it
        // has reached the AT-SPI bus, some turns of the event loop later:
        // until then Qt tells nothing.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, waitLimitMs))
            << "waited " << waitLimitMs / 1000 << " s for the application's AT-SPI bridge to come on";
        {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *first = new QLineEdit(&window);
            auto *second = new QLineEdit(&window);
            layout->addWidget(first);
            layout->addWidget(second);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window, waitLimitMs))
                << "waited " << waitLimitMs / 1000 << " s for the window to become active";
            first->setFocus(Qt::TabFocusReason);
            told.clear();
            // Tab puts the caret of a field it has not been in yet at the
            // field's end, before Qt tells of the focus.
            QTest::keyClick(first, Qt::Key_Tab);
            // What is told on the next turn (a held caret event at the latest).
            QCoreApplication::processEvents();
            ASSERT_TRUE(second->hasFocus());
            const auto focus = told.indexOf(qMakePair(static_cast<QObject *>(second), QAccessible::Focus));
            const auto caret = told.indexOf(qMakePair(static_cast<QObject *>(second), QAccessible::TextCaretMoved));
            ASSERT_NE(focus, -1) << "no focus told for the field";
            ASSERT_NE(caret, -1) << "no caret told for the field";
            EXPECT_LT(focus, caret) << "its caret was told before its focus";
        }
        setAccessibilityOutput(before);
    }
}
