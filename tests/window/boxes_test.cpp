// The real boxes: tied to the window while it is on the screen, yet centred
// on the screen, with the application title, the text, the icon and one
// "OK" button, and modal.

#include "window/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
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
};

// Shows a box through show and reads it while it is open, then closes it
// with its button.
Seen whileOpen(const std::function<void()> &show, QPushButton *ownerButton = nullptr)
{
    Seen seen;
    int clicks = 0;
    QMetaObject::Connection counting;
    if (ownerButton)
        counting = QObject::connect(ownerButton, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!QTest::qWaitForWindowExposed(box))
            return;
        seen.opened = true;
        seen.parent = box->parentWidget();
        seen.transientParent = box->windowHandle()->transientParent();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        seen.modal = box->isModal() && box->windowModality() == Qt::ApplicationModal;
        seen.frame = box->frameGeometry();
        seen.screenCentre = box->screen()->availableGeometry().center();
        if (ownerButton) {
            // Through the window, as the platform delivers a click: a click
            // sent to the widget itself would pass any box by.
            QTest::mouseClick(ownerButton->window()->windowHandle(), Qt::LeftButton, {},
                              ownerButton->geometry().center());
            seen.ownerClicks = clicks;
        }
        box->button(QMessageBox::Ok)->click();
    });
    show();
    QObject::disconnect(counting);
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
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
