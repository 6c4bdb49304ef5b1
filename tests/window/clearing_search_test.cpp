// Clear inputs, Clear table, Delete database, Sort and Find through the
// real buttons and fields.

#include "window_fixture.h"

#include <QToolButton>

namespace {
// The text goes in unchanged, spaces included, so a test can tell which field was refused: the
// blank year gives four spaces between the quotes, an emptied number field gives nothing between
// them.
QString notInteger(const QString &text)
{
    return QStringLiteral("''%1'' is not a valid integer value").arg(text);
}

Person born(const QString &famil, const QString &sign, const QString &month)
{
    return {famil, "Имя", sign, "1990", month, "1"};
}

// These values tell orders apart. By alphabet the signs run Близнецы, Рак, Телец, so sorting gives
// second, third, first, while zodiac order would equal the order of adding. Months 3, 5, 3 put a
// non-match between two matches, so Find has to move someone.
const Person first = born("Первый", "Телец", "3");
const Person second = born("Второй", "Близнецы", "5");
const Person third = born("Третий", "Рак", "3");
}  // namespace

class ClearInputsTest : public WindowTest {
protected:
    void expectInputsEmpty()
    {
        for (QLineEdit *field : {form->edit1, form->Edit2, form->Edit5, form->edit6, form->Edit9})
            EXPECT_EQ(field->text(), "") << field->objectName().toStdString();
        EXPECT_EQ(form->Edit3->currentIndex(), -1);
        EXPECT_EQ(form->Edit3->text(), "");
        EXPECT_EQ(form->Edit3->count(), 12);
        // The year field draws its blanks as underscores but hands them out as four spaces; that
        // second form is what Add quotes in its error.
        EXPECT_EQ(form->Edit4->displayText(), "____");
        EXPECT_EQ(form->Edit4->editText(), "    ");
    }
};

TEST_F(ClearInputsTest, AtStartEmptiesTheNumbersToo)
{
    type(form->Edit7, "7");
    press(form->Button7);
    expectInputsEmpty();
    EXPECT_EQ(form->Edit7->text(), "7");
    EXPECT_EQ(form->Edit3->itemText(0), QStringLiteral("Овен"));
    EXPECT_EQ(form->Edit3->itemText(11), QStringLiteral("Рыбы"));
}

TEST_F(ClearInputsTest, AfterEverythingWasFilledLeavesArrayGridAndKol)
{
    apply("3");
    add(first);
    press(form->Button4);
    enter(second);
    type(form->edit6, "8");
    type(form->Edit7, "3");
    press(form->Button7);

    expectInputsEmpty();
    EXPECT_EQ(form->Edit7->text(), "3");
    EXPECT_EQ(row(1), shown(first));
    EXPECT_EQ(form->Kol, 1);
    EXPECT_EQ(form->Baza->length(), 3);
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());

    // A sign can be picked again at once.
    form->Edit3->setText(QStringLiteral("Рак"));
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("Рак"));
}

TEST_F(ClearInputsTest, SpinArrowsKeepTheirPositions)
{
    press(form->UpDown1->upButton());
    press(form->UpDown1->upButton());
    press(form->UpDown3->upButton());
    press(form->Button7);
    EXPECT_EQ(form->UpDown1->position(), 2);
    EXPECT_EQ(form->UpDown3->position(), 2);
    EXPECT_EQ(form->UpDown2->position(), 1);
    // The arrows count from their own position, not from the emptied field: 2 goes to 3. The step
    // down at 1 does not go lower, yet it writes 1 into the empty Edit9.
    press(form->UpDown1->upButton());
    EXPECT_EQ(form->edit6->text(), "3");
    press(form->UpDown2->downButton());
    EXPECT_EQ(form->Edit9->text(), "1");
}

TEST_F(ClearInputsTest, ThenApplyAndAddRefuseTheEmptyFields)
{
    apply("3");
    press(form->Button7);
    press(form->Button1);
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("введены данные не того типа")});
    EXPECT_EQ(form->Baza->length(), 3);

    // Add fails on the first field that will not convert. The blank year comes first; once 1990 is
    // typed, the next error quotes an empty number field. Neither failed attempt raises Kol.
    press(form->Button2);
    EXPECT_EQ(boxes.errors, QStringList{notInteger("    ")});
    typeYear("1990");
    press(form->Button2);
    EXPECT_EQ(boxes.errors.last(), notInteger(""));
    EXPECT_EQ(form->Kol, 0);

    type(form->Edit5, "4");
    type(form->Edit9, "2");
    press(form->Button2);
    EXPECT_EQ(boxes.errors.size(), 2);
    EXPECT_EQ(form->Kol, 1);
}

using ClearTableTest = WindowTest;

TEST_F(ClearTableTest, EmptiesTheRowsKolCountsAndNothingElse)
{
    press(form->Button9);  // Kol 0: nothing
    EXPECT_EQ(row(0)[0], QStringLiteral("Фамилия"));

    apply("5");
    add(first);
    add(second);
    // Apply makes a new array but leaves Kol at 2, so the next person lands in slot 2 and the
    // first two slots hold default people.
    apply("5");   // slots 0 and 1 never filled again
    add(third);   // slot 2
    type(form->Edit7, "0");
    press(form->Button5);  // rows 1-2: the never-filled slots, row 3 blank
    ASSERT_EQ(row(2), defaultRow);

    press(form->Button9);
    // Find left single spaces in row 3; clearing has to turn those into empty strings too, which
    // is why the comparison is with an empty text and not a space.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(row(r), blankRow("")) << r;
    EXPECT_EQ(row(0), QString("Фамилия,Имя,Знак зодиака,Год,Месяц,Число").split(','));
    EXPECT_EQ(form->Baza->length(), 5);
    EXPECT_EQ(form->Kol, 3);

    // Output fills them again from the array, in the order the Find left.
    press(form->Button4);
    EXPECT_EQ(row(1), defaultRow);
    EXPECT_EQ(row(2), defaultRow);
    EXPECT_EQ(row(3), shown(third));
}

TEST_F(ClearTableTest, KolPastTheLastRow)
{
    apply("12");
    // Twelve people against nine rows below the captions: Output and Clear table both have to stop
    // at row 9 without an error and without making the grid longer.
    for (int i = 0; i < 12; ++i)
        add(born(QStringLiteral("Ч%1").arg(i), "Лев", "8"));
    press(form->Button4);
    press(form->Button9);
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(row(r), blankRow("")) << r;
    EXPECT_EQ(form->StringGrid1->rowTotal(), 10);
    EXPECT_TRUE(boxes.errors.isEmpty());
}

using DeleteTest = WindowTest;

TEST_F(DeleteTest, DestroysTheArrayOnly)
{
    apply("3");
    add(first);
    add(second);
    press(form->Button4);
    enter(third);
    press(form->Button10);

    EXPECT_EQ(form->Baza, nullptr);
    EXPECT_EQ(form->Kol, 2);
    EXPECT_EQ(row(1), shown(first));
    EXPECT_EQ(row(2), shown(second));
    EXPECT_EQ(form->edit1->text(), third.famil);
    EXPECT_EQ(form->Edit4->editText(), "1990");
    EXPECT_TRUE(boxes.messages.isEmpty());
    // Chel keeps the person it made; the array's other people are gone.
    EXPECT_EQ(form->Chel->getFamil(), second.famil);
}

TEST_F(DeleteTest, EveryActionAfterwardsTouchesNoArray)
{
    apply("3");
    add(first);
    add(second);
    press(form->Button4);
    press(form->Button10);
    boxes.forget();

    press(form->Button10);  // a second time
    EXPECT_EQ(boxes.messages, QStringList{noBaza});

    boxes.forget();
    // Add, Output, Sort and Find each show the same message once, four in all. Find is given a
    // valid month so that it gets as far as looking for the array.
    add(third);
    press(form->Button4);
    press(form->Button6);
    type(form->Edit7, "3");
    press(form->Button5);
    EXPECT_EQ(boxes.messages, QStringList(4, noBaza));
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(form->Kol, 2);
    EXPECT_EQ(row(1), shown(first));
    EXPECT_EQ(row(2), shown(second));
    EXPECT_EQ(row(3), blankRow(""));

    // Find converts its month first.
    boxes.forget();
    type(form->Edit7, "");
    press(form->Button5);
    EXPECT_EQ(boxes.errors, QStringList{notInteger("")});
    EXPECT_TRUE(boxes.messages.isEmpty());

    // Clearing still works, and a new Apply goes on at slot Kol.
    press(form->Button9);
    EXPECT_EQ(row(1), blankRow(""));
    // The new array has three slots and Kol is still 2, so this person takes the last slot and Kol
    // becomes 3; slots 0 and 1 show as default rows.
    apply("3");
    add(third);
    EXPECT_EQ(form->Kol, 3);
    press(form->Button4);
    EXPECT_EQ(row(1), defaultRow);
    EXPECT_EQ(row(3), shown(third));
}

using SortTest = WindowTest;

TEST_F(SortTest, OrdersTheArrayButLeavesTheGrid)
{
    apply("3");
    add(first);   // Телец
    add(second);  // Близнецы
    add(third);   // Рак
    press(form->Button4);
    press(form->Button6);
    EXPECT_EQ(row(1), shown(first));
    EXPECT_EQ(row(2), shown(second));

    press(form->Button4);
    EXPECT_EQ(row(1), shown(second));
    EXPECT_EQ(row(2), shown(third));
    EXPECT_EQ(row(3), shown(first));
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(SortTest, NotFullArrayKeepsTheSlotsAddFillsNext)
{
    apply("3");
    add(first);   // Телец
    add(second);  // Близнецы
    // One of the three slots is unfilled here. Were it sorted in among the people, a person would
    // end up in slot 2, and the next Add, which writes at slot Kol, would overwrite them.
    press(form->Button6);
    press(form->Button4);
    EXPECT_EQ(row(1), shown(second));
    EXPECT_EQ(row(2), shown(first));

    // Slot Kol is still the never-filled one: Add stores over nobody.
    add(third);
    press(form->Button4);
    EXPECT_EQ(row(1), shown(second));
    EXPECT_EQ(row(2), shown(first));
    EXPECT_EQ(row(3), shown(third));
    EXPECT_EQ(form->Kol, 3);
}

using FindTest = WindowTest;

TEST_F(FindTest, MatchesFirstThenSpacesUpToKol)
{
    apply("3");
    add(first);
    add(second);
    add(third);
    // First and third match and move to slots 0 and 1, pushing second to slot 2. The rows of
    // matches are followed by spaces up to row Kol = 3, while row 4 lies past Kol and stays empty.
    type(form->Edit7, "3");
    press(form->Button5);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(row(1), shown(first));
    EXPECT_EQ(row(2), shown(third));
    EXPECT_EQ(row(3), blankRow(" "));
    EXPECT_EQ(row(4), blankRow(""));
    EXPECT_EQ(form->Edit7->text(), "3");
    EXPECT_EQ(form->Kol, 3);

    // The new order lasts.
    press(form->Button4);
    EXPECT_EQ(row(3), shown(second));
}

TEST_F(FindTest, NoMatchBlanksTheRowsAndKeepsTheOrder)
{
    apply("3");
    add(first);
    add(second);
    add(third);
    for (const char *month : {"7", "13", "-1", "70000"}) {
        type(form->Edit7, month);
        press(form->Button5);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(row(r), blankRow(" ")) << month << " row " << r;
    }
    press(form->Button4);
    EXPECT_EQ(row(1), shown(first));
    EXPECT_EQ(row(2), shown(second));
    EXPECT_EQ(row(3), shown(third));
}

TEST_F(FindTest, MonthMustBeAStrictInteger)
{
    apply("3");
    add(first);
    add(second);
    add(third);
    press(form->Button4);
    // A failed conversion ends Find before it touches the grid or the array, so the rows drawn
    // above stay. A trailing space is refused, unlike the leading one accepted below.
    for (const char *bad : {"", "3 ", "abc", "3.0", " "}) {
        boxes.forget();
        type(form->Edit7, bad);
        press(form->Button5);
        EXPECT_EQ(boxes.errors, QStringList{notInteger(QString::fromUtf8(bad))}) << bad;
        EXPECT_EQ(row(1), shown(first)) << bad;
        EXPECT_EQ(row(3), shown(third)) << bad;
    }
    press(form->Button4);
    EXPECT_EQ(row(2), shown(second));

    // A leading space, a plus sign and the Pascal hexadecimal prefix $ are all read as 3.
    // Repeating the search changes nothing, since first and third are already in front.
    for (const char *good : {" 3", "+3", "$3"}) {
        boxes.forget();
        type(form->Edit7, good);
        press(form->Button5);
        EXPECT_TRUE(boxes.errors.isEmpty()) << good;
        EXPECT_EQ(row(2), shown(third)) << good;
        EXPECT_EQ(row(3), blankRow(" ")) << good;
    }
}

TEST_F(FindTest, MonthZeroMatchesOnlyNeverFilledSlotsBeforeKol)
{
    apply("5");
    add(first);
    add(second);
    press(form->Button4);
    // The never-filled slots from Kol on take no part.
    type(form->Edit7, "0");
    // Slots 2 to 4 hold month 0 but lie at or past Kol = 2, so nobody matches: rows 1 and 2 are
    // blanked and row 3 is not written.
    press(form->Button5);
    EXPECT_EQ(row(1), blankRow(" "));
    EXPECT_EQ(row(2), blankRow(" "));
    EXPECT_EQ(row(3), blankRow(""));

    // A second Apply leaves never-filled slots before Kol: they match.
    apply("5");
    add(third);
    // Edit7 still holds 0 from the first search. Kol is 3 now, so slots 0 and 1 count and match,
    // and third in slot 2 does not.
    press(form->Button5);
    EXPECT_EQ(row(1), defaultRow);
    EXPECT_EQ(row(2), defaultRow);
    EXPECT_EQ(row(3), blankRow(" "));
    press(form->Button4);
    EXPECT_EQ(row(3), shown(third));
}
