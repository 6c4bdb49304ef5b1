// The small pieces of the window on their own: the box texts, the title,
// the year field, the spin arrows, the sign list and the grid.

#include "window/dialogs.h"
#include "window/signlist.h"
#include "window/stringgrid.h"
#include "window/updown.h"
#include "window/yearedit.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QToolButton>
#include <functional>

// Checks two text functions and four widgets apart from the program's main window. The functions
// run through tables of inputs with the results expected. The widgets are worked through their
// setters and through simulated keys and clicks, then read back both through their own getters and
// through the Qt objects beneath. The year field and the spin control have fixtures, so those
// tests start from a new widget. Where one widget serves a whole table, either the loop puts it
// back to a known state or the rows build on one another, and then their order matters.
TEST(FullStop, AddedOnlyAfterACharacterAboveTheFullStop)
{
    // The last character's code decides: a slash, 0x2F, is one above the full stop, 0x2E, and gets
    // a stop, while a space, an apostrophe, an exclamation mark, a comma and a closing bracket lie
    // below it and get none. Empty text stays empty.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"''    '' is not a valid integer value", "''    '' is not a valid integer value."},
        {"Out of memory", "Out of memory."},
        {"I/O error 7", "I/O error 7."},
        {"ends with a full stop.", "ends with a full stop."},
        {"ends with a space ", "ends with a space "},
        {"ends with ''", "ends with ''"},
        {"bang!", "bang!"},
        {"comma,", "comma,"},
        {"paren)", "paren)"},
        {"slash/", "slash/."},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The comparison has to be made on whole characters: the last letter is U+0430, far above the
    // full stop, though its UTF-8 bytes would be negative as signed chars.
    EXPECT_EQ(withFullStop(QStringLiteral("ошибка")), QStringLiteral("ошибка."));
}

TEST(ApplicationTitle, FileNameCutAtFirstDotTailLowered)
{
    // The folder goes first, so the dot in "my.dir" cuts nothing. PROJECT1.exe then becomes
    // PROJECT1, and lowering all but its first character gives Project1. A small first letter
    // stays small, and a name that begins with its dot leaves nothing.
    const struct {
        const char *path, *title;
    } cases[] = {
        {"/usr/bin/zodiac", "zodiac"},
        {"/work/build/Zodiac", "Zodiac"},
        {"/opt/my.dir/PROJECT1.exe", "Project1"},
        {"/x/Zodiac.Test.bin", "Zodiac"},
        {"zodiac", "zodiac"},
        {"/x/.hidden", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(applicationTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
}

class YearEditTest : public ::testing::Test {
protected:
    // Digits already in the field are not removed, so a test calls clear() before typing a second
    // value.
    void typeAt(int position, const QString &keys)
    {
        year.setCursorPosition(position);
        QTest::keyClicks(&year, keys);
    }
    YearEdit year;
};

TEST_F(YearEditTest, BlanksAreShownAsUnderscoresAndReadAsSpaces)
{
    EXPECT_EQ(year.displayText(), "____");
    EXPECT_EQ(year.editText(), "    ");

    typeAt(0, "1990");
    EXPECT_EQ(year.editText(), "1990");

    year.clear();
    // Digits stay at the positions they were typed in: from position 2 the first two remain blank,
    // and from position 0 the last two do.
    typeAt(2, "99");
    EXPECT_EQ(year.displayText(), "__99");
    EXPECT_EQ(year.editText(), "  99");

    year.clear();
    typeAt(0, "99");
    EXPECT_EQ(year.editText(), "99  ");

    year.clear();
    EXPECT_EQ(year.editText(), "    ");
}

TEST_F(YearEditTest, TakesOnlyDigitsAndOnlyFour)
{
    // The letters and the dash are dropped without using up a position, so 1, 9, 8 and 7 fill the
    // four, and 6, 5 and 4 find no room.
    typeAt(0, "1a9-8x7654");
    EXPECT_EQ(year.editText(), "1987");
}

TEST_F(YearEditTest, SetTextFillsFromTheRightAndKeepsTheLastFour)
{
    // Short text is padded on the left, and 123456 loses its first two digits. A character that is
    // no digit keeps its place as a blank, so 19x0 reads as 19, a space and 0.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"1990", "1990"}, {"99", "  99"}, {"7", "   7"}, {"", "    "}, {"123456", "3456"}, {"19x0", "19 0"},
    };
    for (const auto &c : cases) {
        year.setEditText(QString::fromUtf8(c.in));
        EXPECT_EQ(year.editText(), QString::fromUtf8(c.out)) << c.in;
    }
}

class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spin.setMinimum(1);
        spin.setMaximum(12);
        spin.setPosition(1);
        spin.setAssociate(&field);
        field.setText("1");
    }
    void up() { QTest::mouseClick(spin.upButton(), Qt::LeftButton); }
    void down() { QTest::mouseClick(spin.downButton(), Qt::LeftButton); }

    // Declared before the spin control and so destroyed after it: the field outlives the control
    // associated with it.
    QLineEdit field;
    UpDown spin;
};

TEST_F(UpDownTest, ArrowsAndKeysStepAndStopAtTheEnds)
{
    down();
    EXPECT_EQ(field.text(), "1");
    up();
    up();
    EXPECT_EQ(field.text(), "3");
    // The arrow keys go to the field, not to the spin control, and must step the same value.
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "4");
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), "3");
    // From 3, nine clicks reach 12; the other eleven must neither pass it nor wrap round to 1.
    for (int i = 0; i < 20; ++i)
        up();
    EXPECT_EQ(field.text(), "12");
    EXPECT_EQ(spin.position(), 12);
}

TEST_F(UpDownTest, StepsFromTheFieldWhenItHoldsAValueInRange)
{
    const struct {
        const char *typed;
        const char *afterUp;
    } cases[] = {
        {"7", "8"},    // the typed value
        {"+7", "8"},   // still a whole number
        {"", "2"},     // from the position, 1
        {"abc", "2"},  //
        {"40", "2"},   // out of range: from the position
        {"7 ", "2"},   // not a whole number
    };
    for (const auto &c : cases) {
        // The step of the row before has moved the position. Back at 1, a row whose text can't be
        // used gives 1 + 1 = 2.
        spin.setPosition(1);
        field.setText(QString::fromUtf8(c.typed));
        up();
        EXPECT_EQ(field.text(), QString::fromUtf8(c.afterUp)) << c.typed;
    }
    // Any text can still be typed.
    field.clear();
    QTest::keyClicks(&field, "x-1");
    EXPECT_EQ(field.text(), "x-1");
}

TEST(UpDown, TakesNoFocus)
{
    UpDown spin;
    EXPECT_EQ(spin.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(spin.upButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(spin.downButton()->focusPolicy(), Qt::NoFocus);
}

TEST(SignList, TextIsTheSelectedEntryAndSetTextIgnoresCase)
{
    SignList list;
    list.addItems({QStringLiteral("Овен"), QStringLiteral("Телец"), QStringLiteral("Рак")});
    // A combo box makes the first entry it is given current, so the choice is taken off here.
    list.setCurrentIndex(-1);
    EXPECT_EQ(list.text(), "");
    EXPECT_FALSE(list.isEditable());

    list.setText(QStringLiteral("тЕЛЕЦ"));
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(list.text(), QStringLiteral("Телец"));

    // Case is ignored but a trailing space is not: text that matches no entry drops the earlier
    // choice instead of keeping it.
    list.setText(QStringLiteral("Телец "));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.text(), "");

    list.setText(QStringLiteral("Овен"));
    list.clearSelection();
    EXPECT_EQ(list.text(), "");
    EXPECT_EQ(list.count(), 3);
}

// The closed list's view follows the chosen sign, however it is chosen:
// its only selected entry is the sign, none when none is, and it has no
// current entry. (A screen reader may read the list's value from there.)
// An entry moved to in the open list and left by Escape is not chosen,
// and not kept.
TEST(SignList, TheClosedListsViewHoldsTheChosenSignAlone)
{
    SignList list;
    list.addItems({QStringLiteral("Овен"), QStringLiteral("Телец"), QStringLiteral("Рак")});
    const auto held = [&] {
        QStringList rows;
        for (const QModelIndex &i : list.view()->selectionModel()->selectedIndexes())
            rows << i.data().toString();
        return rows;
    };
    const auto typed = [&](const QString &letter) {
        QTest::sendKeyEvent(QTest::Click, &list, Qt::Key_unknown, letter, Qt::NoModifier);
    };
    // The rows share one list and run in order: the letter no sign starts with, and the Escape
    // row, both expect the sign chosen by the row before them.
    const struct {
        const char *what;
        std::function<void()> choose;
        QStringList shown;
    } cases[] = {
        {"by its text", [&] { list.setText(QStringLiteral("Рак")); }, {"Рак"}},
        {"by index", [&] { list.setCurrentIndex(1); }, {"Телец"}},
        {"none", [&] { list.clearSelection(); }, {}},
        {"a key", [&] { list.setCurrentIndex(0); QTest::keyClick(&list, Qt::Key_Down); }, {"Телец"}},
        {"a first letter", [&] { typed(QStringLiteral("Р")); }, {"Рак"}},
        {"a letter none starts with", [&] { typed(QStringLiteral("Ы")); }, {"Рак"}},
        {"moved in the open list, closed by Escape",
         [&] {
             list.showPopup();
             // Moves the view's current entry to the first sign without choosing it, so Escape has
             // something to discard.
             list.view()->setCurrentIndex(list.model()->index(0, 0));
             QTest::keyClick(list.view(), Qt::Key_Escape);
             QCoreApplication::processEvents();
         },
         {"Рак"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        ASSERT_FALSE(list.view()->isVisible());
        EXPECT_EQ(held(), c.shown);
        // Closed, the list has no current entry: none of its hidden view
        // takes the focus from it.
        EXPECT_FALSE(list.view()->currentIndex().isValid()) << list.view()->currentIndex().data().toString();
    }
}

TEST(StringGrid, CellsByColumnAndRowWithAFixedHeaderRow)
{
    StringGrid grid;
    grid.setColCount(3);
    // The total counts the header: row 0 is the header and rows 1 to 3 hold the data.
    grid.setRowTotal(4);
    grid.setColWidths("10, 20,30");

    EXPECT_EQ(grid.rowTotal(), 4);
    EXPECT_EQ(grid.colWidths(), "10,20,30");
    grid.setCell(1, 0, "head");
    grid.setCell(2, 3, "last");
    EXPECT_EQ(grid.cell(1, 0), "head");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "head");
    EXPECT_EQ(grid.cell(2, 3), "last");
    // The table's own item() takes the row first and leaves the header out, so column 2, row 3 of
    // the grid is its item (2, 2).
    EXPECT_EQ(grid.item(2, 2)->text(), "last");
    EXPECT_EQ(grid.cell(0, 1), "");

    // Outside the grid: accepted, no effect, the grid does not grow.
    grid.setCell(0, 4, "gone");
    grid.setCell(3, 1, "gone");
    grid.setCell(-1, 1, "gone");
    EXPECT_EQ(grid.cell(0, 4), "");
    EXPECT_EQ(grid.rowTotal(), 4);
    EXPECT_EQ(grid.colCount(), 3);
}

TEST(StringGrid, AHeaderCellIsSetWhereTheColumnHasNoHeaderYet)
{
    // Columns made through the table's own setColumnCount, and a header
    // taken away, leave a column with no header item.
    StringGrid grid;
    grid.setColumnCount(2);
    grid.setRowTotal(2);
    grid.setColCount(3);
    // Taking a header item hands its ownership to the caller, hence the delete.
    delete grid.takeHorizontalHeaderItem(2);
    for (int c = 0; c < 3; ++c) {
        grid.setCell(c, 0, QStringLiteral("head %1").arg(c));
        EXPECT_EQ(grid.cell(c, 0), QStringLiteral("head %1").arg(c));
        ASSERT_NE(grid.horizontalHeaderItem(c), nullptr);
        EXPECT_EQ(grid.horizontalHeaderItem(c)->text(), QStringLiteral("head %1").arg(c));
    }
}
