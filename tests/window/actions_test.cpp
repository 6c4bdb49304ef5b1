// Apply, Add and Output through the real buttons and fields.

#include "window_fixture.h"

#include <QToolButton>

namespace {
const QString wrongType = QStringLiteral("введены данные не того типа");
const QString atLeastOne = QStringLiteral("База должна содержать хотя бы 1 тур");
const QString arrayFull = QStringLiteral("Массив уже заполнен");

// Doubles the apostrophes on both sides, as the conversion's own message does. The text must be
// passed exactly as the field gives it, blanks included.
QString notInteger(const QString &text)
{
    return QStringLiteral("''%1'' is not a valid integer value").arg(text);
}

// These people are already in the form that Add stores, down to the small letter after the hyphen
// in "Анна-мария", so a test can compare a grid row with the very person it typed in.
const Person ivanov{"Иванов", "Иван", "Овен", "1985", "3", "21"};
const Person petrova{"Петрова", "Анна-мария", "Дева", "1990", "9", "1"};
const Person sidorov{"Сидоров", "Пётр", "Рыбы", "2001", "12", "31"};
}  // namespace

using ApplyTest = WindowTest;

TEST_F(ApplyTest, RefusesWhatIsNotAPositiveNumber)
{
    // The cases split by whether the text converts at all. "-0" converts to 0 and is told that one
    // element is the least, while 2147483648 is one past the 32-bit maximum and counts as the
    // wrong type.
    const struct {
        const char *size;
        const QString &message;
    } cases[] = {
        {"0", atLeastOne}, {"-1", atLeastOne},          {"", wrongType},
        {"5 ", wrongType}, {"2147483648", wrongType},  {"five", wrongType},
        {"$", wrongType},  {"-0", atLeastOne},
    };
    for (const auto &c : cases) {
        // Clears what earlier cases recorded, so that the comparison sees the one message of this
        // case.
        boxes.forget();
        apply(QString::fromUtf8(c.size));
        EXPECT_EQ(boxes.messages, QStringList{c.message}) << c.size;
        EXPECT_TRUE(boxes.errors.isEmpty()) << c.size;
        EXPECT_EQ(form->Baza, nullptr) << c.size;
    }
}

TEST_F(ApplyTest, StartValueIsRefused)
{
    // Nothing is typed first. The message shows that the field starts with text that converts, but
    // to a number below 1.
    press(form->Button1);
    EXPECT_EQ(boxes.messages, QStringList{atLeastOne});
    EXPECT_EQ(form->Baza, nullptr);
}

TEST_F(ApplyTest, AcceptsEveryFormOfTheStrictConversion)
{
    const struct {
        const char *size;
        int length;
    } cases[] = {{"5", 5}, {" 5", 5}, {"+5", 5}, {"$5", 5}, {"0x0A", 10}, {"007", 7}};
    // The cases share one form, so each Apply replaces the array of the one before, and the length
    // must follow the latest size. Applying adds nobody, which is why Kol is still 0 at the end.
    for (const auto &c : cases) {
        apply(QString::fromUtf8(c.size));
        ASSERT_NE(form->Baza, nullptr) << c.size;
        EXPECT_EQ(form->Baza->length(), c.length) << c.size;
    }
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(form->Kol, 0);
}

TEST_F(ApplyTest, SpinArrowsReachTheEndOfTheirRange)
{
    type(form->edit6, "999");
    press(form->UpDown1->upButton());
    EXPECT_EQ(form->edit6->text(), "1000");
    press(form->Button1);
    ASSERT_NE(form->Baza, nullptr);
    EXPECT_EQ(form->Baza->length(), 1000);

    // The first key press goes from 9999 to 10000, the second finds the upper end of the range and
    // must leave the text as it is.
    type(form->edit6, "9999");
    QTest::keyClick(form->edit6, Qt::Key_Up);
    QTest::keyClick(form->edit6, Qt::Key_Up);
    EXPECT_EQ(form->edit6->text(), "10000");
    press(form->Button1);
    EXPECT_EQ(form->Baza->length(), 10000);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(ApplyTest, ArrayThatDoesNotFitKeepsTheOldOne)
{
    apply("3");
    // Kept as a bare address so that the comparison below can tell the old array from a new one of
    // the same length.
    const ChZnak *before = form->Baza.get();
    apply("2147483647");
    ASSERT_EQ(boxes.errors.size(), 1);
    // Either error will do. What matters is that a single box appears and the old array of three
    // stays in place.
    EXPECT_TRUE(boxes.errors[0] == "Out of memory" || boxes.errors[0] == "Range check error")
        << boxes.errors[0].toStdString();
    EXPECT_EQ(form->Baza.get(), before);
    EXPECT_EQ(form->Baza->length(), 3);
}

using AddTest = WindowTest;

TEST_F(AddTest, ThreePeopleNormalisedAndShownInTheOrderOfAdding)
{
    apply("3");
    // Names get a capital first letter and small letters after it, whatever was typed: "иВАНОВ"
    // becomes "Иванов". The letter after a hyphen stays small, and Ё is handled like the other
    // letters.
    add({"иВАНОВ", "иван", "Овен", "1985", "3", "21"});
    add({"петрова", "анна-мария", "Дева", "1990", "9", "1"});
    add({"ёлкин", "пётр", "Рыбы", "2001", "12", "31"});
    EXPECT_EQ(form->Kol, 3);
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(row(1), blankRow("")) << "Add alone does not show anything";

    press(form->Button4);
    EXPECT_EQ(row(1), shown({"Иванов", "Иван", "Овен", "1985", "3", "21"}));
    EXPECT_EQ(row(2), shown({"Петрова", "Анна-мария", "Дева", "1990", "9", "1"}));
    EXPECT_EQ(row(3), shown({"Ёлкин", "Пётр", "Рыбы", "2001", "12", "31"}));
    EXPECT_EQ(row(4), blankRow(""));
    EXPECT_EQ(row(0)[0], QStringLiteral("Фамилия"));
}

TEST_F(AddTest, StoresTheSamePersonItKeepsAsChel)
{
    apply("2");
    add(ivanov);
    ASSERT_NE(form->Chel, nullptr);
    EXPECT_EQ(form->Chel->getFamil(), ivanov.famil);
    // The slot refers to that very person: a change shows through it.
    form->Chel->setFamil("Другой");
    EXPECT_EQ(form->Baza->oz_Famil(0), QStringLiteral("Другой"));
}

TEST_F(AddTest, OnlyTheFirstBadNumberIsReportedAndNothingIsStored)
{
    // The numbers are read in the order year, month, day, and the first that fails ends the
    // action, so with both "x" and "y" typed it is still the year that is reported. An untouched
    // year field gives four blanks, not an empty string.
    const struct {
        const char *year, *month, *day, *reported;
    } cases[] = {
        {"", "1", "1", "    "},      // year untouched
        {"", "x", "y", "    "},      // bad year and bad month: the year only
        {"1990", "", "1", ""},       //
        {"1990", "3 ", "y", "3 "},   // trailing space
        {"1990", "3", "1.5", "1.5"}, //
    };
    apply("3");
    for (const auto &c : cases) {
        boxes.forget();
        add({"Иванов", "Иван", "Овен", c.year, c.month, c.day});
        EXPECT_EQ(boxes.errors, QStringList{notInteger(QString::fromUtf8(c.reported))}) << c.reported;
        EXPECT_TRUE(boxes.messages.isEmpty());
        EXPECT_EQ(form->Kol, 0);
        EXPECT_EQ(form->Baza->oz_Famil(0), notDefined);
        // Chel is the new person even when Add failed.
        ASSERT_NE(form->Chel, nullptr);
        EXPECT_EQ(form->Chel->getFamil(), QStringLiteral("Иванов"));
    }
    press(form->Button4);
    EXPECT_EQ(row(1), blankRow(""));
}

TEST_F(AddTest, YearDigitsKeepTheirPositions)
{
    apply("3");
    enter(ivanov);
    // Two digits typed at position 2 leave blanks in front, "  99", and leading blanks are
    // skipped, so the year is 99. Typed at position 0 they give "99  ", and a trailing blank is
    // refused, so Kol stays at 1.
    typeYear("99", 2);
    press(form->Button2);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(form->Baza->oz_God(0), 99);

    typeYear("99", 0);
    press(form->Button2);
    EXPECT_EQ(boxes.errors, QStringList{notInteger("99  ")});
    EXPECT_EQ(form->Kol, 1);
}

TEST_F(AddTest, EmptyNamesAndNoSignLeaveTheDefaults)
{
    apply("1");
    add({"", "", "", "2000", "1", "1"});
    press(form->Button4);
    // Empty names and a missing sign do not overwrite what a new person starts with, so the row
    // shows the default text for them beside the numbers typed.
    EXPECT_EQ(row(1), QStringList({notDefined, notDefined, notDefined, "2000", "1", "1"}));
}

TEST_F(AddTest, WithoutAnArrayTellsTheUserAndCountsNothing)
{
    add(ivanov);
    EXPECT_EQ(boxes.messages, QStringList{noBaza});
    EXPECT_EQ(form->Kol, 0);
    ASSERT_NE(form->Chel, nullptr);

    // The fields are still read first: a bad year is what the user learns.
    boxes.forget();
    typeYear("");
    press(form->Button2);
    EXPECT_EQ(boxes.errors, QStringList{notInteger("    ")});
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(AddTest, IntoAFullArrayTellsTheUserAndCountsNothing)
{
    apply("2");
    add(ivanov);
    add(petrova);
    add(sidorov);
    EXPECT_EQ(boxes.messages, QStringList{arrayFull});
    EXPECT_EQ(form->Kol, 2);
    // The person is built from the fields before the array turns it away, so Chel is already the
    // third one although Kol and the grid stay at two.
    EXPECT_EQ(form->Chel->getFamil(), sidorov.famil);
    press(form->Button4);
    EXPECT_EQ(row(2), shown(petrova));
    EXPECT_EQ(row(3), blankRow(""));
}

TEST_F(AddTest, PeopleOfADroppedArrayAreReleased)
{
    apply("1");
    add(ivanov);
    // A weak pointer, so that the test itself does not keep the person alive. Two owners have to
    // let go: the second Apply drops the array, and the second Add replaces Chel. Kol is not reset
    // by Apply, so that Add finds the new array of one already full.
    const std::weak_ptr<Tznak> first = form->Chel;
    apply("1");
    add(petrova);  // full at once: Kol is 1
    EXPECT_EQ(boxes.messages, QStringList{arrayFull});
    EXPECT_TRUE(first.expired());
}

using OutputTest = WindowTest;

TEST_F(OutputTest, NothingToShowWithNobodyAdded)
{
    apply("5");
    press(form->Button4);
    // Output goes by the number of people added, not by the length of the array: with Kol at 0 the
    // five empty slots are not shown, not even as default rows.
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(row(r), blankRow(""));
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(OutputTest, SecondApplyShowsNewDefaultsAndAddGoesOnAtKol)
{
    apply("5");
    add(ivanov);
    add(petrova);
    // The new array is empty but Kol remains 2, so Output shows two rows of defaults. The next Add
    // goes into the slot at index 2, which is row 3, and the first two slots keep their defaults.
    apply("5");
    press(form->Button4);
    EXPECT_EQ(row(1), defaultRow);
    EXPECT_EQ(row(2), defaultRow);

    add(sidorov);
    EXPECT_EQ(form->Kol, 3);
    press(form->Button4);
    EXPECT_EQ(row(1), defaultRow);
    EXPECT_EQ(row(3), shown(sidorov));
}

TEST_F(OutputTest, TenPeopleShowTheFirstNine)
{
    apply("10");
    for (int i = 1; i <= 10; ++i)
        add({QStringLiteral("Человек%1").arg(i), "Имя", "Лев", "2000", "8", QString::number(i)});
    EXPECT_EQ(form->Kol, 10);
    press(form->Button4);
    // The grid has ten rows in total and row 0 holds the headings, which leaves nine for people.
    // The tenth person is stored and counted but has no row.
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(row(r)[0], QStringLiteral("Человек%1").arg(r));
    EXPECT_EQ(form->StringGrid1->rowTotal(), 10);
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
}

TEST_F(OutputTest, WithoutAnArrayTellsTheUserAndLeavesTheGrid)
{
    press(form->Button4);
    EXPECT_EQ(boxes.messages, QStringList{noBaza});
    // The refusal comes without touching the grid: the rows stay blank and the headings remain.
    EXPECT_EQ(row(1), blankRow(""));
    EXPECT_EQ(row(0)[5], QStringLiteral("Число"));
}

TEST_F(OutputTest, KolPastASmallerArrayShowsOnlyTheSlotsThatExist)
{
    apply("3");
    add(ivanov);
    add(petrova);
    add(sidorov);
    press(form->Button4);
    apply("2");
    press(form->Button4);
    EXPECT_EQ(row(1), defaultRow);
    EXPECT_EQ(row(2), defaultRow);
    // Kol is 3 but the new array has two slots, so Output writes rows 1 and 2 and stops. Row 3
    // still shows the person from the earlier Output because nothing clears it.
    EXPECT_EQ(row(3), shown(sidorov));
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
}
