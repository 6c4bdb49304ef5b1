// Write to text file, Create typed file and Load test data through the real
// buttons, and the opening of both person files when the window is made.

#include "fault_plan.h"
#include "window_fixture.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString notFound = QStringLiteral("The specified file was not found");
const QString beyondEnd = QStringLiteral("Read beyond end of file");
const QString notOpen = QStringLiteral("I/O error 103");
const QString diskFull = QStringLiteral("Disk full");

// Иванов, Иван, Овен, 1985, 3, 21 as six Windows-1251 lines.
const QByteArray ivanovLines("\xC8\xE2\xE0\xED\xEE\xE2\r\n\xC8\xE2\xE0\xED\r\n\xCE\xE2\xE5\xED\r\n1985\r\n3\r\n21\r\n");

QByteArray record(const QByteArray &famil, const QByteArray &name, const QByteArray &sign,
                  std::int32_t year, std::int32_t month, std::int32_t day)
{
    QByteArray r(108, '\0');
    const auto text = [&r](int at, const QByteArray &t) {
        r[at] = char(t.size());
        r.replace(at + 1, t.size(), t);
    };
    text(0, famil);
    text(31, name);
    text(62, sign);
    const std::int32_t numbers[] = {year, month, day};
    for (int n = 0; n < 3; ++n)
        for (int b = 0; b < 4; ++b)
            r[96 + 4 * n + b] = char((std::uint32_t(numbers[n]) >> (8 * b)) & 0xFF);
    return r;
}

const QByteArray ivanovRecord = record("\xC8\xE2\xE0\xED\xEE\xE2", "\xC8\xE2\xE0\xED", "\xCE\xE2\xE5\xED", 1985, 3, 21);

QStringList inputs(const TForm2 &f)
{
    return {f.edit1->text(), f.Edit2->text(), f.Edit3->text(), f.Edit4->displayText(), f.Edit5->text(), f.Edit9->text()};
}

}  // namespace

using FileActionsTest = WindowTest;

TEST_F(FileActionsTest, WriteAppendsTheInputsAsTheyStandAndFlushesAtOnce)
{
    // The inputs at start: empty names, no sign, a blank year, month and day 1.
    press(form->Button3);
    const QByteArray startLines("\r\n\r\n\r\n    \r\n1\r\n1\r\n");
    EXPECT_EQ(readFile("f1.txt"), startLines);

    // Names keep the case they were typed in; the array is not involved.
    enter({"иВАНОВ", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button3);
    EXPECT_EQ(readFile("f1.txt"), startLines + QByteArray("\xE8\xC2\xC0\xCD\xCE\xC2\r\n") + ivanovLines.mid(8));
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(form->Baza, nullptr);
    EXPECT_EQ(form->Kol, 0);
}

TEST_F(FileActionsTest, CreateThenLoadGivesTheNewRecordsFromTheFirst)
{
    enter({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button3);
    press(form->Button3);
    const QStringList before = inputs(*form);
    press(form->Button11);
    EXPECT_EQ(readFile("f2.txt"), ivanovRecord + ivanovRecord);
    EXPECT_EQ(inputs(*form), before);

    // A conversion that wrote every person leaves the typed file at its start.
    form->Button7->click();
    press(form->Button12);
    EXPECT_EQ(inputs(*form), (QStringList{"Иванов", "Иван", "Овен", "1985", "3", "21"}));
    press(form->Button12);
    press(form->Button12);
    EXPECT_EQ(boxes.errors, QStringList{beyondEnd});
    EXPECT_EQ(inputs(*form), (QStringList{"Иванов", "Иван", "Овен", "1985", "3", "21"}));

    // The loaded person goes into the array through Add, normalised.
    apply("1");
    press(form->Button2);
    press(form->Button4);
    EXPECT_EQ(row(1), (QStringList{"Иванов", "Иван", "Овен", "1985", "3", "21"}));
}

class LoadTest : public WindowTest {
protected:
    void prepareFiles() override
    {
        writeFile("f1.txt", {});
        // A short year, an unknown sign in lower case, a negative day, then
        // 42 bytes of a record cut short.
        writeFile("f2.txt", record("\xEF\xE5\xF2\xF0\xEE\xE2", "", "\xF0\xFB\xE1\xFB", 85, 13, -4)
                                + record("Long", "", "", 12345, 0, 0) + QByteArray(42, 'x'));
    }
};

TEST_F(LoadTest, FillsTheInputsFromEachRecordThenStopsAtTheEnd)
{
    type(form->edit6, "7");
    type(form->Edit7, "3");
    press(form->Button12);
    EXPECT_TRUE(boxes.errors.isEmpty());
    // The sign list selects the sign whatever its case; the year fills from the right.
    EXPECT_EQ(inputs(*form), (QStringList{"петров", "", "Рыбы", "__85", "13", "-4"}));
    EXPECT_EQ(form->Edit4->editText(), "  85");
    EXPECT_EQ(form->edit6->text(), "7");
    EXPECT_EQ(form->Edit7->text(), "3");

    press(form->Button12);
    EXPECT_EQ(inputs(*form), (QStringList{"Long", "", "", "2345", "0", "0"}));

    // The cut record is not used, and every later load fails the same way.
    press(form->Button12);
    press(form->Button12);
    EXPECT_EQ(boxes.errors, (QStringList{beyondEnd, beyondEnd}));
    EXPECT_EQ(inputs(*form), (QStringList{"Long", "", "", "2345", "0", "0"}));
    EXPECT_EQ(row(1), blankRow(QString()));
}

class MissingTextFileTest : public WindowTest {
protected:
    void prepareFiles() override { writeFile("f2.txt", ivanovRecord); }
};

TEST_F(MissingTextFileTest, StartReportsItAndLeavesBothFilesClosed)
{
    EXPECT_EQ(boxes.errors, QStringList{notFound});
    EXPECT_EQ(row(0), (QStringList{"Фамилия", "Имя", "Знак зодиака", "Год", "Месяц", "Число"}));
    EXPECT_TRUE(form->isVisible());

    boxes.forget();
    press(form->Button12);
    EXPECT_EQ(boxes.errors, QStringList{notOpen});
    press(form->Button3);  // appending never creates the file
    press(form->Button11);
    EXPECT_EQ(boxes.errors, (QStringList{notOpen, notFound, notFound}));
    EXPECT_FALSE(QFile::exists("f1.txt"));
    EXPECT_EQ(readFile("f2.txt"), ivanovRecord);

    // The window stays usable: once the file is there, Write works.
    writeFile("f1.txt", {});
    boxes.forget();
    press(form->Button3);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(readFile("f1.txt"), QByteArray("\r\n\r\n\r\n    \r\n1\r\n1\r\n"));
}

class MissingTypedFileTest : public WindowTest {
protected:
    void prepareFiles() override { writeFile("f1.txt", ivanovLines); }
};

TEST_F(MissingTypedFileTest, StartReportsItThenTheConversionMakesTheFile)
{
    EXPECT_EQ(boxes.errors, QStringList{notFound});
    boxes.forget();
    press(form->Button12);
    EXPECT_EQ(boxes.errors, QStringList{notOpen});

    boxes.forget();
    press(form->Button11);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(readFile("f2.txt"), ivanovRecord);
    press(form->Button12);
    EXPECT_EQ(form->edit1->text(), "Иванов");
}

TEST_F(FileActionsTest, AFullDiskIsReportedAndTheWindowGoesOn)
{
    enter({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button3);

    // f2.txt on a full disk: the conversion reports it.
    ASSERT_TRUE(QFile::remove("f2.txt"));
    ASSERT_EQ(::symlink("/dev/full", "f2.txt"), 0);
    press(form->Button11);
    EXPECT_EQ(boxes.errors, QStringList{diskFull});

    // f1.txt on a full disk: Write reports it; what was written stays.
    const QByteArray written = readFile("f1.txt");
    ASSERT_TRUE(QFile::rename("f1.txt", "f1.saved"));
    ASSERT_EQ(::symlink("/dev/full", "f1.txt"), 0);
    press(form->Button3);
    EXPECT_EQ(boxes.errors, (QStringList{diskFull, diskFull}));
    EXPECT_EQ(readFile("f1.saved"), written);

    // Still usable.
    boxes.forget();
    apply("1");
    press(form->Button2);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(form->Kol, 1);
}

// The disk fills in the middle of a person: Write takes the part back out,
// Create typed file keeps only whole records; both tell "Disk full".
TEST_F(FileActionsTest, ADiskThatFillsMidWayLeavesNoHalfPersonOrRecord)
{
    enter({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button3);
    for (int i = 0; i < 700; ++i)  // more records than one write takes
        press(form->Button3);
    const QByteArray text = readFile("f1.txt");
    {
        Plan plan(Call::Write, 1, Fault::ShortThenFull);
        press(form->Button3);
        press(form->Button11);
    }
    EXPECT_EQ(boxes.errors, (QStringList{diskFull, diskFull}));
    EXPECT_EQ(readFile("f1.txt"), text);
    EXPECT_EQ(readFile("f2.txt"), QByteArray());  // the disk still full: not one record

    {
        Plan plan(Call::Write, 2, Fault::ShortThenFull);
        press(form->Button11);
    }
    const QByteArray records = readFile("f2.txt");
    EXPECT_GT(records.size(), 0);
    EXPECT_EQ(records.size() % 108, 0);
    EXPECT_EQ(records, ivanovRecord.repeated(records.size() / 108));

    boxes.forget();
    press(form->Button3);
    press(form->Button11);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(readFile("f1.txt"), text + ivanovLines);
    EXPECT_EQ(readFile("f2.txt"), ivanovRecord.repeated(702));
}

// A Write that fails on the way, and whose cut-back the system refuses too:
// the box tells what f1.txt then holds. Part of a person is 1392, not "Disk
// full" as if nothing were left behind; a person written whole whose sync
// failed is the sync's error, saying that the person is there, lest the
// user write it twice; a cut made leaves the error as it was.
TEST_F(FileActionsTest, AFailedWriteTellsWhatTheFileHolds)
{
    enter({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button3);
    const QByteArray person = readFile("f1.txt");
    const QString unsynced = "I/O error 1117.\nЧеловек записан в f1.txt целиком, но система не подтвердила, "
                             "что он на диске. Не записывайте его ещё раз.";
    enum Left { Nothing, Part, Whole };
    const struct {
        const char *what;
        Call call;
        Fault fault;
        bool cutRefused;
        QString box;  // as shown, with its full stop
        Left left;
    } cases[] = {
        {"the disk fills mid-way, the cut refused", Call::Write, Fault::ShortThenFull, true, "I/O error 1392.", Part},
        {"the sync fails, the cut made", Call::Sync, Fault::Failing, false, "I/O error 1117.", Nothing},
        {"the sync fails, the cut refused", Call::Sync, Fault::Failing, true, unsynced, Whole},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("f1.txt", person);
        boxes.forget();
        {
            Plan plan(c.call, 1, c.fault);
            if (c.cutRefused)
                plan.failEveryCutBack();
            press(form->Button3);
        }
        ASSERT_EQ(boxes.errors.size(), 1);
        EXPECT_EQ(withFullStop(boxes.errors[0]), c.box);
        const QByteArray now = readFile("f1.txt");
        switch (c.left) {
        case Nothing: EXPECT_EQ(now, person); break;
        case Whole: EXPECT_EQ(now, person + person); break;
        case Part:
            EXPECT_TRUE(now.startsWith(person));
            EXPECT_GT(now.size(), person.size());
            EXPECT_LT(now.size(), 2 * person.size());
            break;
        }
    }
}

// A FIFO in a person file's place would keep open() waiting for a writer
// for ever, with no window: it is an I/O error at once, at start and after.
class FifoTest : public WindowTest {
protected:
    void prepareFiles() override
    {
        ASSERT_EQ(::mkfifo("f1.txt", 0644), 0);
        writeFile("f2.txt", ivanovRecord);
    }
};

TEST_F(FifoTest, IsAnErrorAtStartAndInEveryAction)
{
    const QString fifo = QStringLiteral("I/O error 6");
    EXPECT_EQ(boxes.errors, QStringList{fifo});
    EXPECT_TRUE(form->isVisible());
    boxes.forget();
    press(form->Button3);
    press(form->Button11);
    press(form->Button12);  // f2.txt was never opened
    EXPECT_EQ(boxes.errors, (QStringList{fifo, fifo, notOpen}));

    // The typed file a FIFO as well: the conversion refuses it too.
    ASSERT_TRUE(QFile::remove("f1.txt"));
    writeFile("f1.txt", ivanovLines);
    ASSERT_TRUE(QFile::remove("f2.txt"));
    ASSERT_EQ(::mkfifo("f2.txt", 0644), 0);
    boxes.forget();
    press(form->Button11);
    EXPECT_EQ(boxes.errors, QStringList{fifo});
}

// f2.txt a link to f1.txt, made before the window starts or while it runs:
// Create typed file refuses it before emptying anything, so every person
// stays; once f2.txt is a file of its own the conversion works as ever.
class LinkedTypedFileTest : public WindowTest {
protected:
    void prepareFiles() override
    {
        writeFile("f1.txt", ivanovLines + ivanovLines);
        ASSERT_EQ(::symlink("f1.txt", "f2.txt"), 0);
    }
};

TEST_F(LinkedTypedFileTest, IsRefusedAndEveryPersonStays)
{
    EXPECT_TRUE(boxes.errors.isEmpty());  // reading both at start is no error
    const QByteArray text = readFile("f1.txt");
    const struct {
        const char *what;
        int (*make)();
    } links[] = {
        {"symbolic link", [] { return 0; }},  // the one made before the start
        {"hard link", [] { return QFile::remove("f2.txt") ? ::link("f1.txt", "f2.txt") : -1; }},
    };
    for (const auto &l : links) {
        SCOPED_TRACE(l.what);
        ASSERT_EQ(l.make(), 0);
        boxes.forget();
        press(form->Button11);
        EXPECT_EQ(boxes.errors, QStringList{"I/O error 32"});
        EXPECT_EQ(withFullStop(boxes.errors.value(0)), "I/O error 32.");
        EXPECT_EQ(readFile("f1.txt"), text);
    }

    ASSERT_TRUE(QFile::remove("f2.txt"));
    writeFile("f2.txt", "old");
    boxes.forget();
    press(form->Button11);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(readFile("f2.txt"), ivanovRecord + ivanovRecord);
    EXPECT_EQ(readFile("f1.txt"), text);
}
