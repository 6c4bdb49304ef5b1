// What the window tells assistive technology as a user moves through it by
// keyboard, in the order a screen reader gets it. Orca (43) speaks a focus
// stop when the Focus event is the first word from the control; a caret
// event before it takes the focus silently. A sign chosen by key with the
// list closed is spoken from the list's selection (Qt 6.8) or as the focus
// on its entry (Qt 6.4, which has no selection for AT-SPI); the list alone
// has the focus all the same.
//
// These run where assistive technology is on (a real display and an AT-SPI
// bus, tests/scripts/spoken.sh); elsewhere Qt sends no events at all.

#include "window/accessible/accessibility.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

struct Told {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QPointer<QObject> object;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    int row = -1, column = -1;  // a table cell's
    QString message;            // an announcement's
    QString value;              // a value change's: the value then
    bool focusedNow = false;    // a state change: to focused
};

std::vector<Told> told;

void record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    Told t;
    t.type = event->type();
    t.object = event->object();
    t.role = iface ? iface->role() : QAccessible::NoRole;
    t.name = iface ? iface->text(QAccessible::Name) : QString();
    told.push_back(t);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        told.back().message = static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#endif
    if (event->type() == QAccessible::ValueChanged && iface)
        told.back().value = iface->text(QAccessible::Value);
    if (event->type() == QAccessible::StateChanged) {
        told.back().focusedNow = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().focused
                                 && iface && iface->state().focused;
    }
    if (QAccessibleTableCellInterface *cell = iface ? iface->tableCellInterface() : nullptr) {
        told.back().row = cell->rowIndex();
        told.back().column = cell->columnIndex();
    }
}

}  // namespace

class SpokenTest : public WindowTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "no assistive technology on the offscreen platform; "
                            "tests/scripts/spoken.sh runs these under Xvfb with an AT-SPI bus";
        // The bridge comes on once it has reached the AT-SPI bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, windowWaitMs))
            << "waited " << windowWaitMs / 1000 << " s for assistive technology to come on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON and an AT-SPI bus)";
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), windowWaitMs))
            << "waited " << windowWaitMs / 1000 << " s for the window to become active";
        told.clear();
        previousOutput = setAccessibilityOutput(record);
    }
    void TearDown() override
    {
        if (form)
            setAccessibilityOutput(previousOutput);
        WindowTest::TearDown();
    }

    // Presses the key where the focus is; what was told meanwhile.
    static std::vector<Told> key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        told.clear();
        QWidget *focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr) << "a control with the focus";
        if (focus)
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(key), text, modifiers);
        // What Qt leaves for the next turn (a held caret event at the latest).
        QCoreApplication::processEvents();
        return told;
    }

    // Steps the focus round the window until it is back where it started;
    // checks that each control reached hears of it as a focus change.
    void walk(bool backwards, const char *how)
    {
        SCOPED_TRACE(how);
        QWidget *start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        std::string stops;
        for (int step = 0; step < 40; ++step) {
            const std::vector<Told> events = backwards ? key(Qt::Key_Backtab, Qt::ShiftModifier) : key(Qt::Key_Tab);
            QWidget *reached = QApplication::focusWidget();
            ASSERT_NE(reached, nullptr);
            stops += ' ' + nameOf(reached);
            expectSpokenAsFocus(events, reached);
            expectNoCaretOfAnother(events, reached);
            if (reached == start)
                return;
        }
        FAIL() << "the focus did not come back round to " << nameOf(start) << " in 40 steps:" << stops;
    }

    // A Focus event for the control, and nothing before it that takes the
    // focus there silently: no caret event of its own.
    static void expectSpokenAsFocus(const std::vector<Told> &events, QWidget *reached)
    {
        const std::string name = nameOf(reached);
        bool focused = false;
        for (const Told &t : events) {
            if (t.object != reached)
                continue;
            if (t.type == QAccessible::Focus) {
                focused = true;
                break;
            }
            EXPECT_NE(t.type, QAccessible::TextCaretMoved)
                << name << ": its caret event came before its Focus event, and Orca takes the focus silently";
        }
        EXPECT_TRUE(focused) << name << ": no Focus event";
    }

    // No caret or selection event of a control other than the one with the
    // focus: Orca 48 takes one, even one told before the new focus, as the
    // focus going back there, and follows the field left behind.
    static void expectNoCaretOfAnother(const std::vector<Told> &events, QWidget *focused)
    {
        for (const Told &t : events) {
            if (t.type == QAccessible::TextCaretMoved || t.type == QAccessible::TextSelectionChanged) {
                EXPECT_EQ(t.object, focused) << (t.type == QAccessible::TextCaretMoved ? "a caret" : "a selection")
                                             << " event of " << (t.object ? nameOf(t.object.data()) : "a control gone")
                                             << " with the focus on " << nameOf(focused);
            }
        }
    }

    // The signs a screen reader was told, in order: by the focus on an
    // entry, or by the sign list's value change, which reaches AT-SPI as a
    // change of the list's selection (its sign's entry) where Qt gives
    // AT-SPI a selection (Qt 6.8; Orca hears nothing of it on Qt 6.4).
    static QStringList signsTold(const std::vector<Told> &events)
    {
        QStringList signs;
        for (const Told &t : events) {
            if (t.type == QAccessible::Focus && t.role == QAccessible::ListItem)
                signs << t.name;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            if (t.type == QAccessible::ValueChanged && qobject_cast<SignList *>(t.object))
                signs << t.value;
#endif
        }
        return signs;
    }
    static int entryFocuses(const std::vector<Told> &events)
    {
        int focuses = 0;
        for (const Told &t : events)
            focuses += t.type == QAccessible::Focus && t.role == QAccessible::ListItem;
        return focuses;
    }

    // Every object of the window's accessible tree that reports the focus,
    // as AT-SPI hands on their states; the sign list's hidden entries among
    // them.
    static void focusedIn(QAccessibleInterface *iface, QList<QAccessibleInterface *> &found, int depth = 0)
    {
        if (!iface || depth > 12)
            return;
        if (iface->state().focused)
            found << iface;
        for (int i = 0; i < iface->childCount(); ++i)
            focusedIn(iface->child(i), found, depth + 1);
    }

    QAccessible::UpdateHandler previousOutput = nullptr;
};

TEST_F(SpokenTest, EveryFocusStopIsToldAsAFocusChangeEitherWayRoundEmptyOrFilled)
{
    form->edit1->setFocus(Qt::OtherFocusReason);
    walk(false, "Tab, a new window");
    walk(true, "Shift+Tab, a new window");

    for (QLineEdit *field : form->findChildren<QLineEdit *>())
        field->setText(field == form->Edit4 ? "1985" : "3");
    walk(false, "Tab, every field filled");
    walk(true, "Shift+Tab, every field filled");

    // After a click in a field: the caret was put where the click was.
    for (QLineEdit *field : form->findChildren<QLineEdit *>())
        field->clear();
    QTest::mouseClick(form->edit1, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), form->edit1);
    expectSpokenAsFocus(key(Qt::Key_Tab), form->Edit2);
}

// Shift+Tab from the surname, its text selected, round to the number of
// places, then the arrows: the field left tells nothing more, and each step
// is told from the field stepped.
TEST_F(SpokenTest, AFieldLeftTellsNoCaretAfterAndEachStepOfTheNextIsTold)
{
    form->edit1->setText(QStringLiteral("Иванов"));
    form->Edit2->setFocus(Qt::TabFocusReason);
    expectSpokenAsFocus(key(Qt::Key_Backtab, Qt::ShiftModifier), form->edit1);
    ASSERT_TRUE(form->edit1->hasSelectedText()) << "Shift+Tab selects the surname";
    const std::vector<Told> left = key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), form->edit6);
    expectSpokenAsFocus(left, form->edit6);
    expectNoCaretOfAnother(left, form->edit6);
    for (const int k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        const QString before = form->edit6->text();
        const std::vector<Told> events = key(k);
        ASSERT_NE(form->edit6->text(), before) << "the key stepped nothing";
        bool stepTold = false;
        for (const Told &t : events)
            stepTold = stepTold || (t.type == QAccessible::ValueChanged && t.object == form->edit6);
        EXPECT_TRUE(stepTold) << "no value change from the field for " << form->edit6->text().toStdString();
        expectNoCaretOfAnother(events, form->edit6);
    }
}

TEST_F(SpokenTest, EachKeyThatChangesTheSignWithTheListClosedNamesTheNewSign)
{
    form->Edit3->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(form->Edit3->view()->isVisible());
    const struct {
        const char *what;
        int key;
        QString text;
        const char *sign;
    } cases[] = {
        {"Down, from none", Qt::Key_Down, {}, "Овен"},
        {"Down", Qt::Key_Down, {}, "Телец"},
        {"End", Qt::Key_End, {}, "Рыбы"},
        {"Up", Qt::Key_Up, {}, "Водолей"},
        {"Home", Qt::Key_Home, {}, "Овен"},
        {"Page Down", Qt::Key_PageDown, {}, nullptr},
        {"Page Up", Qt::Key_PageUp, {}, "Овен"},
        {"a first letter", Qt::Key_unknown, QStringLiteral("Р"), "Рак"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = form->Edit3->text();
        const std::vector<Told> events = key(c.key, Qt::NoModifier, c.text);
        if (c.sign) {
            EXPECT_EQ(form->Edit3->text(), QString::fromUtf8(c.sign));
        }
        ASSERT_NE(form->Edit3->text(), before) << "the key changed no sign";
        // Once, and no other sign on the way. An entry takes the focus only
        // where Qt gives no other way to tell it (Qt 6.4).
        EXPECT_EQ(signsTold(events), QStringList{form->Edit3->text()});
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        EXPECT_EQ(entryFocuses(events), 1);
#else
        EXPECT_EQ(entryFocuses(events), 0);
        // Where Orca 48 finds the new sign as the list's selection changes.
        QAccessibleSelectionInterface *selection = QAccessible::queryAccessibleInterface(form->Edit3)->selectionInterface();
        ASSERT_NE(selection, nullptr);
        ASSERT_EQ(selection->selectedItemCount(), 1);
        EXPECT_EQ(selection->selectedItem(0)->text(QAccessible::Name), form->Edit3->text());
#endif
        // Where a screen reader reads the list's value on focus.
        EXPECT_EQ(signValueRead(QAccessible::queryAccessibleInterface(form->Edit3)), form->Edit3->text());
    }
    // A key that changes no sign says none.
    form->Edit3->setCurrentIndex(0);
    EXPECT_EQ(signsTold(key(Qt::Key_Up)), QStringList());
}

// A wheel turn over the focused, closed list changes the sign as a key does:
// the new sign is said, once.
TEST_F(SpokenTest, AWheelTurnOverTheClosedListNamesTheNewSignOnce)
{
    SignList *list = form->Edit3;
    list->setFocus(Qt::TabFocusReason);
    list->setText(QStringLiteral("Овен"));
    ASSERT_FALSE(list->view()->isVisible());
    told.clear();
    const QPointF at = QPointF(list->rect().center());
    QWheelEvent turn(at, list->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &turn);
    QCoreApplication::processEvents();
    ASSERT_EQ(list->text(), QStringLiteral("Телец")) << "the wheel changed no sign";
    EXPECT_EQ(signsTold(told), QStringList{QStringLiteral("Телец")});
}

TEST_F(SpokenTest, ASignChosenInTheOpenListIsToldOnceAndAfterClearingNoSignIsLeft)
{
    SignList *list = form->Edit3;
    list->setFocus(Qt::TabFocusReason);
    list->setText(QStringLiteral("Рак"));
    key(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *open = list->view();
    ASSERT_TRUE(open->isVisible()) << "Alt+Down opened no list";

    told.clear();
    QTest::keyClick(open, Qt::Key_Down);
    QTest::keyClick(open, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_FALSE(open->isVisible());
    ASSERT_EQ(list->text(), QStringLiteral("Лев"));
    // Said as the focus in the open list reached it, then read as the list's
    // value when the focus comes back to the list; never as a second entry.
    int said = 0;
    for (const Told &t : told) {
        said += t.type == QAccessible::Focus && t.role == QAccessible::ListItem && t.name == QStringLiteral("Лев");
    }
    EXPECT_EQ(said, 1);
    EXPECT_EQ(signValueRead(QAccessible::queryAccessibleInterface(list)), QStringLiteral("Лев"));

    press(form->Button7);
    told.clear();
    list->setFocus(Qt::BacktabFocusReason);
    QCoreApplication::processEvents();
    const std::vector<Told> events = told;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(signValueRead(iface), QString());
    EXPECT_NE(iface->text(QAccessible::Name), QStringLiteral("Лев"));
    for (const Told &t : events)
        EXPECT_NE(t.name, QStringLiteral("Лев")) << "the old sign told after Clear inputs";
}

// An action sets the sign while the focus stays on its button: the list
// tells no focus of its own nor of an entry, and holds the sign as its
// value, read when the focus comes to it. (Load read the typed file's
// people in turn.)
TEST_F(SpokenTest, ASignSetByAnActionMovesNoFocus)
{
    apply("2");
    enter({"Петров", "Пётр", "Рыбы", "1990", "2", "20"});
    press(form->Button3);
    enter({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button3);
    press(form->Button11);
    form->Edit3->setText(QStringLiteral("Рак"));
    const struct {
        const char *what;
        QAbstractButton *button;
        const char *sign;
    } actions[] = {
        {"Load", form->Button12, "Рыбы"},
        {"Load again", form->Button12, "Овен"},
        {"Clear inputs", form->Button7, ""},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.what);
        a.button->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const std::vector<Told> events = key(Qt::Key_Space);
        ASSERT_EQ(form->Edit3->text(), QString::fromUtf8(a.sign));
        EXPECT_EQ(QApplication::focusWidget(), a.button);
        for (const Told &t : events) {
            EXPECT_NE(t.type, QAccessible::Focus)
                << "a focus told on " << (t.object ? nameOf(t.object) : std::string("an entry")) << ": " << t.name;
        }
        EXPECT_EQ(signsTold(events), QStringList());
        EXPECT_EQ(signValueRead(QAccessible::queryAccessibleInterface(form->Edit3)), form->Edit3->text());
    }
}

// Whatever a key does to the sign list, one object of the window reports
// the focus: the list, where it is drawn; not an entry of its hidden view,
// which a magnifier would follow to empty form below it. Its view holds
// the list's sign as its one selected entry, as the open list shows it.
TEST_F(SpokenTest, OnlyTheSignListReportsTheFocusAndItsViewHoldsItsSign)
{
    SignList *list = form->Edit3;
    form->Edit4->setFocus(Qt::TabFocusReason);
    QAbstractItemView *open = list->view();
    const struct {
        const char *what;
        std::function<void()> act;
    } steps[] = {
        {"Tab", [] { key(Qt::Key_Tab); }},
        {"Down", [] { key(Qt::Key_Down); }},
        {"Down again", [] { key(Qt::Key_Down); }},
        {"End", [] { key(Qt::Key_End); }},
        {"Home", [] { key(Qt::Key_Home); }},
        {"a first letter", [] { key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Р")); }},
        {"a letter no sign starts with", [] { key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ы")); }},
        {"moved in the open list, closed by Escape",
         [&] {
             key(Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(open->isVisible()) << "Alt+Down opened no list";
             QTest::keyClick(open, Qt::Key_Down);
             QTest::keyClick(open, Qt::Key_Down);
             QTest::keyClick(open, Qt::Key_Escape);
             QCoreApplication::processEvents();
             ASSERT_FALSE(open->isVisible());
         }},
        {"chosen in the open list by Return",
         [&] {
             key(Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(open, Qt::Key_Up);
             QTest::keyClick(open, Qt::Key_Return);
             QCoreApplication::processEvents();
         }},
        {"a wheel turn",
         [&] {
             const QPointF at = QPointF(list->rect().center());
             QWheelEvent turn(at, list->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
             QApplication::sendEvent(list, &turn);
             QCoreApplication::processEvents();
         }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_EQ(QApplication::focusWidget(), list);
        QList<QAccessibleInterface *> focused;
        focusedIn(QAccessible::queryAccessibleInterface(form.get()), focused);
        QStringList names;
        for (QAccessibleInterface *f : focused)
            names << QString::number(int(f->role()), 16) + u' ' + f->text(QAccessible::Name);
        EXPECT_EQ(names, QStringList{QStringLiteral("2e Знак зодиака")}) << "reporting the focus (role, name)";
        if (focused.size() == 1) {
            EXPECT_EQ(focused[0]->object(), list);
            EXPECT_EQ(focused[0]->rect(), QRect(list->mapToGlobal(QPoint(0, 0)), list->size()));
        }
        QStringList held;
        for (const QModelIndex &i : open->selectionModel()->selectedIndexes())
            held << i.data().toString();
        EXPECT_EQ(held, list->text().isEmpty() ? QStringList() : QStringList{list->text()});
    }
}

// Output, Find and Clear table rewrite the grid's cells. A screen reader
// that keeps the names of the cells it has read (Orca 48) says the old ones
// unless each rewritten cell is told by its new name.
TEST_F(SpokenTest, EveryCellAnActionRewritesIsToldWithItsNewText)
{
    fillForEveryAction();
    QTableWidget *grid = form->StringGrid1;
    const struct {
        const char *what;
        QAbstractButton *button;
    } actions[] = {
        {"Output", form->Button4},
        {"Find", form->Button5},
        {"Clear table", form->Button9},
        {"Output again", form->Button4},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.what);
        std::vector<QStringList> before;
        for (int r = 1; r <= grid->rowCount(); ++r)
            before.push_back(row(r));
        told.clear();
        press(a.button);
        QCoreApplication::processEvents();
        // The last name told for each cell, by its place.
        std::map<std::pair<int, int>, QString> last;
        for (const Told &t : told) {
            if (t.type == QAccessible::NameChanged && t.role == QAccessible::Cell)
                last[{t.row, t.column}] = t.name;
        }
        int changed = 0;
        for (int r = 1; r <= grid->rowCount(); ++r) {
            const QStringList now = row(r);
            for (int c = 0; c < 6; ++c) {
                if (now[c] == before[r - 1][c])
                    continue;
                ++changed;
                const auto it = last.find({r - 1, c});
                EXPECT_TRUE(it != last.end() && it->second == now[c])
                    << "row " << r << " column " << c << " now reads " << now[c].toStdString() << ", told "
                    << (it == last.end() ? std::string("nothing") : it->second.toStdString());
            }
        }
        ASSERT_GT(changed, 0) << "the action changed no cell";
    }
}

// Each action that succeeds with no box tells a screen reader what it did,
// in words that nobody sees; one that shows a box says nothing more.
TEST_F(SpokenTest, EachActionThatSucceedsWithNoBoxTellsWhatItDid)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    GTEST_SKIP() << "Qt " << qVersion() << " has no announcements for screen readers (Qt 6.8 has)";
#else
    const Person petrov{"Петров", "Пётр", "Рыбы", "1990", "2", "20"};
    const struct {
        const char *what;
        std::function<void()> before;
        QAbstractButton *button;
        const char *said;  // nullptr: nothing
    } actions[] = {
        {"Apply", [&] { type(form->edit6, "2"); }, form->Button1, "Мест в базе данных: 2."},
        {"Add", [&] { enter(petrov); }, form->Button2, "Добавлен: Петров Пётр. Занято мест: 1 из 2."},
        {"Output", {}, form->Button4, "Выведено в таблицу людей: 1."},
        {"Sort", {}, form->Button6, "Массив отсортирован по знакам зодиака."},
        {"Find", [&] { type(form->Edit7, "2"); }, form->Button5, "Родившихся в месяце 2 найдено: 1."},
        {"Clear table", {}, form->Button9, "Таблица очищена."},
        {"Write", {}, form->Button3, "Записан в текстовый файл f1.txt: Петров Пётр."},
        {"Create", {}, form->Button11, "Типизированный файл f2.txt создан, записей в нём: 1."},
        {"Clear inputs", {}, form->Button7, "Поля ввода очищены."},
        {"Load", {}, form->Button12, "Введены тестовые данные: Петров Пётр, Рыбы, 20.2.1990."},
        {"Delete database", {}, form->Button10, "База данных удалена."},
        {"Output with no database, a box", {}, form->Button4, nullptr},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.what);
        if (a.before)
            a.before();
        boxes.forget();
        told.clear();
        press(a.button);
        QCoreApplication::processEvents();
        QStringList said;
        for (const Told &t : told) {
            if (t.type == QAccessible::Announcement)
                said << t.message;
        }
        EXPECT_EQ(said, a.said ? QStringList{QString::fromUtf8(a.said)} : QStringList{});
        EXPECT_EQ(boxes.messages.isEmpty() && boxes.errors.isEmpty(), a.said != nullptr)
            << "boxes: " << (boxes.messages + boxes.errors).join(" | ").toStdString();
    }
#endif
}

// A person's text is told as typed, whatever it holds: "%1" as a surname is
// not a part of the words. A table fuller than the grid: Output tells that
// the grid shows only its first people, as Find does.
TEST_F(SpokenTest, APersonsTextIsToldAsTypedAndOutputTellsOfThoseNotShown)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    GTEST_SKIP() << "Qt " << qVersion() << " has no announcements for screen readers (Qt 6.8 has)";
#else
    const auto said = [&](QAbstractButton *button) {
        told.clear();
        press(button);
        QCoreApplication::processEvents();
        QStringList messages;
        for (const Told &t : told) {
            if (t.type == QAccessible::Announcement)
                messages << t.message;
        }
        return messages;
    };
    apply("11");
    const struct {
        QString typed, kept;  // kept as the table keeps names: "%L1" as "%l1"
    } texts[] = {{"%1", "%1"}, {"%", "%"}, {"{}", "{}"}, {"%1\n%2", "%1\n%2"}, {"%L1", "%l1"}, {"%%", "%%"}};
    int taken = 0;
    for (const bool asSurname : {true, false}) {
        for (const auto &text : texts) {
            if (taken == 11)
                break;
            const QString famil = asSurname ? text.typed : QStringLiteral("Иванов");
            const QString name = asSurname ? QStringLiteral("Дмитрий") : text.typed;
            const QString kept = asSurname ? text.kept + " Дмитрий" : "Иванов " + text.kept;
            SCOPED_TRACE((famil + u' ' + name).toStdString());
            enter({{}, {}, "Овен", "1985", "4", "1"});
            form->edit1->setText(famil);
            form->Edit2->setText(name);
            EXPECT_EQ(said(form->Button2),
                      QStringList{"Добавлен: " + kept + ". Занято мест: " + QString::number(++taken) + " из 11."});
            if (taken == 1) {
                EXPECT_EQ(said(form->Button3),
                          QStringList{"Записан в текстовый файл f1.txt: " + famil + u' ' + name + '.'});
            }
        }
    }
    ASSERT_EQ(form->Kol, 11);
    ASSERT_EQ(form->StringGrid1->rowTotal() - 1, 9);
    EXPECT_EQ(said(form->Button4), QStringList{"Выведено в таблицу людей: 9. В таблице первые 9 из 11."});
#endif
}

// Up and Down in a field with spin arrows step its value; the field, which
// has the focus and is the spin button a screen reader follows, tells of
// each new value (Orca 43 says nothing of a text change by those keys).
TEST_F(SpokenTest, EachStepOfTheArrowKeysInASpinFieldIsToldFromTheField)
{
    for (QLineEdit *field : {form->edit6, form->Edit5, form->Edit9}) {
        SCOPED_TRACE(nameOf(field));
        type(field, "2");
        for (const int k : {Qt::Key_Up, Qt::Key_Down}) {
            const QString before = field->text();
            const std::vector<Told> events = key(k);
            ASSERT_NE(field->text(), before) << "the key stepped nothing";
            bool toldFromField = false;
            for (const Told &t : events)
                toldFromField = toldFromField || (t.type == QAccessible::ValueChanged && t.object == field);
            EXPECT_TRUE(toldFromField) << "no value change from the field for " << field->text().toStdString();
        }
    }
}

// The grid reached by Tab or Shift+Tab tells its current cell as the
// focus, last: a screen reader told the table last says its name and size
// alone, and the first Down takes it to a row never heard. (The cell is
// told by its Focus event, or by its focused state after the table's.) A
// click tells the cell clicked, no other. Down then tells the next row's
// cell.
TEST_F(SpokenTest, TheGridTakingTheFocusTellsItsCurrentCellAndDownTheNextRow)
{
    QTableWidget *grid = form->StringGrid1;
    const struct {
        const char *what;
        std::function<void()> before;  // leaves the focus next to the grid
        std::function<void()> enter;
        int row, column;  // the cell told; -1: none, the table itself
    } cases[] = {
        {"Tab, no cell current yet", [&] { form->Button5->setFocus(Qt::TabFocusReason); },
         [] { key(Qt::Key_Tab); }, 0, 0},
        {"Shift+Tab, back to the cell last current",
         [&] {
             grid->setCurrentCell(1, 2);
             form->Button4->setFocus(Qt::TabFocusReason);
         },
         [] { key(Qt::Key_Backtab, Qt::ShiftModifier); }, 1, 2},
        {"Tab, the cell last current next to the last row",
         [&] {
             grid->setCurrentCell(grid->rowCount() - 2, 5);
             form->Button5->setFocus(Qt::TabFocusReason);
         },
         [] { key(Qt::Key_Tab); }, grid->rowCount() - 2, 5},
        {"a click on a cell other than the current one",
         [&] {
             grid->setCurrentCell(1, 1);
             form->Button5->setFocus(Qt::TabFocusReason);
         },
         [&] {
             told.clear();
             const QPoint at = grid->visualRect(grid->model()->index(3, 2)).center();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             QCoreApplication::processEvents();
         },
         3, 2},
        {"Tab, no cell current",
         [&] {
             grid->setCurrentIndex(QModelIndex());
             form->Button5->setFocus(Qt::TabFocusReason);
         },
         [] { key(Qt::Key_Tab); }, -1, -1},
    };
    // Where the grid told the focus is, in order: a cell by its place, the
    // table as (-1, -1); and how many Focus events each cell had.
    struct Focus {
        std::vector<std::pair<int, int>> places;
        std::map<std::pair<int, int>, int> focusEvents;
    };
    const auto focused = [grid](const std::vector<Told> &events) {
        Focus f;
        for (const Told &t : events) {
            if (t.object != grid || !(t.type == QAccessible::Focus || t.focusedNow))
                continue;
            f.places.emplace_back(t.row, t.column);
            f.focusEvents[{t.row, t.column}] += t.type == QAccessible::Focus;
        }
        return f;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ASSERT_FALSE(grid->hasFocus());
        c.enter();
        ASSERT_TRUE(grid->hasFocus()) << "the grid did not take the focus";
        const std::pair<int, int> cell{c.row, c.column};
        const Focus entered = focused(told);
        ASSERT_FALSE(entered.places.empty()) << "the grid told no focus";
        EXPECT_EQ(entered.places.back(), cell) << "told last as the focus";
        for (const auto &place : entered.places) {
            if (place.first >= 0) {
                EXPECT_EQ(place, cell) << "another cell told as the focus";
            }
        }
        if (c.row < 0)
            continue;
        const auto focusEvents = entered.focusEvents.find(cell);
        const int cellFocusEvents = focusEvents == entered.focusEvents.end() ? 0 : focusEvents->second;
        EXPECT_LE(cellFocusEvents, 1) << "the cell's Focus told twice";
        // A key to a cell already current: told as each Orca needs it.
        if (std::string(c.what).find("last current") != std::string::npos) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            // Orca 48 keeps the table's name only from the table's own
            // Focus: that, then the cell's focused state, no Focus of the cell.
            EXPECT_EQ(cellFocusEvents, 0) << "the cell told by a Focus event of its own";
            EXPECT_NE(std::find(entered.places.begin(), entered.places.end(), std::make_pair(-1, -1)),
                      entered.places.end())
                << "the table's own Focus not told";
#else
            // Orca 43 says the table as the context of the cell's own Focus.
            EXPECT_EQ(cellFocusEvents, 1) << "the cell told by no Focus event of its own";
#endif
        }
        const Focus down = focused(key(Qt::Key_Down));
        ASSERT_FALSE(down.places.empty()) << "Down told no focus";
        EXPECT_EQ(down.places.back(), std::make_pair(c.row + 1, c.column));
    }
}
