// The real boxes: tied to the window while it is on the screen, yet centred
// on the screen, with the application title, the text, the icon and one
// "OK" button, and modal.

#include "close_boxes.h"
#include "window/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <string>
#include <gtest/gtest.h>

namespace {

struct Seen {
    bool opened = false;
    QWidget *parent = nullptr;
    QWindow *transientParent = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
    QRect frame;
    QPoint screenCentre;
    int ownerClicks = -1;  // clicks the owner's button took while the box was open
    int textLabels = 0;    // labels showing the box's text
    bool textTakesFocus = true;
};

// How long a box may take to open and be read before the test closes it.
constexpr std::chrono::seconds boxDeadline{20};

// Shows a box through show and reads it while it is open, then closes it
// with its button. Bounded: the deadline, armed before the box is looked
// for, closes whatever box is open, and the test fails naming the step it
// was at.
Seen whileOpen(const std::function<void()> &show, QPushButton *ownerButton = nullptr)
{
    Seen seen;
    int clicks = 0;
    QMetaObject::Connection counting;
    if (ownerButton)
        counting = QObject::connect(ownerButton, &QPushButton::clicked, [&clicks] { ++clicks; });
    std::string step = "open the box";
    bool closedByDeadline = false;
    const QObject thisBox;  // the timers go with it, run or not
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &thisBox, [&] {
        closedByDeadline = true;
        closeEveryBox();
    });
    deadline.start(boxDeadline);
    QTimer::singleShot(0, &thisBox, [&] {
        step = "find the box";
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        step = "the box on the screen";
        if (!QTest::qWaitForWindowExposed(box, int(std::chrono::milliseconds(boxDeadline).count())))
            return;
        step = "read the box";
        seen.opened = true;
        seen.parent = box->parentWidget();
        seen.transientParent = box->windowHandle()->transientParent();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == box->text()) {
                ++seen.textLabels;
                seen.textTakesFocus = label->focusPolicy() != Qt::NoFocus;
            }
        }
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        seen.modal = box->isModal() && box->windowModality() == Qt::ApplicationModal;
        seen.frame = box->frameGeometry();
        seen.screenCentre = box->screen()->availableGeometry().center();
        if (ownerButton) {
            // Through the window, as the platform delivers a click: a click
            // sent to the widget itself would pass any box by.
            step = "click the window under the box";
            QTest::mouseClick(ownerButton->window()->windowHandle(), Qt::LeftButton, {},
                              ownerButton->geometry().center());
            seen.ownerClicks = clicks;
        }
        step = "answer the box";
        box->button(QMessageBox::Ok)->click();
    });
    show();
    deadline.stop();
    QObject::disconnect(counting);
    EXPECT_FALSE(closedByDeadline) << "the box was still open after " << boxDeadline.count()
                                   << " s and was closed by the test; the step: " << step;
    return seen;
}

class BoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setApplicationName(QStringLiteral("zodiac"));
        owner.resize(598, 779);
        owner.move(0, 0);
        ownerButton = new QPushButton(QStringLiteral("button"), &owner);
    }
    QWidget owner;
    QPushButton *ownerButton = nullptr;
    BoxDialogs boxes{&owner};
};

TEST_F(BoxesTest, WhileTheWindowIsShownABoxIsTiedToItAndCentredOnTheScreen)
{
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, int(std::chrono::milliseconds(boxDeadline).count())))
        << "waited " << boxDeadline.count() << " s for the window to be shown";
    const struct {
        const char *name;
        std::function<void()> show;
        QString text;
        QMessageBox::Icon icon;
    } cases[] = {
        {"message", [this] { boxes.message(QStringLiteral("База данных не создана")); },
         QStringLiteral("База данных не создана"), QMessageBox::NoIcon},
        {"error", [this] { boxes.error(QStringLiteral("File not found")); }, QStringLiteral("File not found."),
         QMessageBox::Critical},
    };
    for (const auto &c : cases) {
        const Seen seen = whileOpen(c.show, ownerButton);
        ASSERT_TRUE(seen.opened) << c.name;
        EXPECT_EQ(seen.parent, &owner) << c.name;
        EXPECT_EQ(seen.transientParent, owner.windowHandle()) << c.name;
        EXPECT_EQ(seen.title, "zodiac") << c.name;
        EXPECT_EQ(seen.text, c.text) << c.name;
        EXPECT_EQ(seen.icon, c.icon) << c.name;
        EXPECT_EQ(seen.buttons, QStringList{"OK"}) << c.name;
        EXPECT_TRUE(seen.modal) << c.name;
        EXPECT_EQ(seen.ownerClicks, 0) << c.name;
        // Screen readers read a box's text from its label where that takes
        // no focus (Orca 51 passes over one that does).
        EXPECT_EQ(seen.textLabels, 1) << c.name;
        EXPECT_FALSE(seen.textTakesFocus) << c.name << ": the text can take the focus";
        // Centred on the screen, not over the window (whose centre is
        // elsewhere on any screen larger than it).
        EXPECT_LE((seen.frame.center() - seen.screenCentre).manhattanLength(), 2)
            << c.name << ": box centred at " << seen.frame.center().x() << "," << seen.frame.center().y()
            << ", screen at " << seen.screenCentre.x() << "," << seen.screenCentre.y();
    }
}

TEST_F(BoxesTest, BeforeTheWindowIsShownABoxHasNoOwnerAndIsCentredAllTheSame)
{
    const Seen seen = whileOpen([this] { boxes.error(QStringLiteral("File not found")); });
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(seen.transientParent, nullptr);
    EXPECT_EQ(seen.title, "zodiac");
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
    EXPECT_TRUE(seen.modal);
    EXPECT_LE((seen.frame.center() - seen.screenCentre).manhattanLength(), 2);
}

}  // namespace
