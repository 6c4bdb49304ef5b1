// Limits and faults at the window: arrays that memory cannot hold, file
// errors in the middle of a session, and one long session of every action
// (the sanitizer build checks it for leaks and use after release).

#include "window_fixture.h"

#include "rtl/sysmem.h"

#include <QDir>

namespace {

const QString outOfMemory = QStringLiteral("Out of memory");

// Restores the machine's own figure whatever the test does.
struct AvailableMemory {
    explicit AvailableMemory(std::uint64_t bytes) { rtl::setAvailableMemoryOverride(bytes); }
    ~AvailableMemory() { rtl::setAvailableMemoryOverride(0); }
};

}  // namespace

using LimitsTest = WindowTest;

TEST_F(LimitsTest, CountsMemoryCannotHoldAreRefusedBeforeAllocating)
{
    apply("3");
    ChZnak *const kept = form->Baza.get();

    // More than memory can hold: refused at once, whatever the machine has.
    {
        AvailableMemory some(4ull << 30);
        const std::uint64_t fits = (4ull << 30) / ChZnak::bytesPerSlot();
        for (const QString &count :
             {QStringLiteral("2147483647"), QStringLiteral("1000000000"), QString::number(fits + 1)}) {
            boxes.forget();
            apply(count);
            EXPECT_EQ(boxes.errors, QStringList{outOfMemory}) << count.toStdString();
            EXPECT_EQ(form->Baza.get(), kept);
        }
    }

    // With little memory left, a count that fits is still made.
    {
        AvailableMemory little(256ull << 20);
        boxes.forget();
        apply(QString::number((256ull << 20) / ChZnak::bytesPerSlot()));
        EXPECT_EQ(boxes.errors, QStringList{outOfMemory});
        EXPECT_EQ(form->Baza.get(), kept);
        apply("100000");
        EXPECT_EQ(boxes.errors, QStringList{outOfMemory});
        ASSERT_NE(form->Baza, nullptr);
        EXPECT_EQ(form->Baza->length(), 100000);
    }

    // And the window goes on as before.
    boxes.forget();
    add({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    press(form->Button4);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_EQ(row(1), (QStringList{"Иванов", "Иван", "Овен", "1985", "3", "21"}));
}

class BadTextFileTest : public WindowTest {
protected:
    void prepareFiles() override
    {
        // The third person's year is no number.
        QByteArray text;
        for (const char *year : {"1985", "1990", "19x5"})
            text += QByteArray("A\r\nB\r\nC\r\n") + year + "\r\n3\r\n21\r\n";
        writeFile("f1.txt", text);
        writeFile("f2.txt", QByteArray(108 * 5, 'z'));
    }
};

TEST_F(BadTextFileTest, ConversionKeepsThePersonsBeforeTheBadNumber)
{
    ASSERT_TRUE(boxes.errors.isEmpty());
    press(form->Button11);
    EXPECT_EQ(boxes.errors, QStringList{"Invalid numeric input"});
    EXPECT_EQ(readFile("f2.txt").size(), 2 * 108);

    // The typed file stays where the failure left it; the window goes on.
    boxes.forget();
    press(form->Button12);
    EXPECT_EQ(boxes.errors, QStringList{"Read beyond end of file"});
    apply("2");
    add({"Иванов", "Иван", "Овен", "1985", "3", "21"});
    EXPECT_EQ(form->Kol, 1);
}

class DirectoryAsFileTest : public WindowTest {
protected:
    void prepareFiles() override
    {
        writeFile("f1.txt", {});
        QDir().mkdir("f2.txt");
    }
};

TEST_F(DirectoryAsFileTest, OtherSystemErrorsCarryTheirNumber)
{
    EXPECT_EQ(boxes.errors, QStringList{"I/O error 21"});
    boxes.forget();
    press(form->Button11);  // the conversion cannot make f2.txt either
    press(form->Button12);
    EXPECT_EQ(boxes.errors, (QStringList{"I/O error 21", "I/O error 103"}));
}

using SessionTest = WindowTest;

TEST_F(SessionTest, EveryActionInOneSession)
{
    const Person people[] = {{"Иванов", "Иван", "Овен", "1985", "3", "21"},
                             {"Петрова", "Анна", "Дева", "1990", "9", "1"},
                             {"Сидоров", "Пётр", "Рыбы", "2001", "3", "31"}};
    apply("4");
    for (const Person &p : people) {
        add(p);
        press(form->Button3);
    }
    press(form->Button6);   // sort
    press(form->Button4);   // output
    EXPECT_EQ(row(1)[0], "Петрова");
    type(form->Edit7, "3");
    press(form->Button5);   // find
    EXPECT_EQ(row(1)[0], "Иванов");
    EXPECT_EQ(row(2)[0], "Сидоров");
    EXPECT_EQ(row(3), blankRow(" "));

    press(form->Button11);  // create typed file
    EXPECT_EQ(readFile("f2.txt").size(), 3 * 108);
    press(form->Button7);   // clear inputs
    press(form->Button12);  // load test data
    EXPECT_EQ(form->edit1->text(), "Иванов");
    press(form->Button2);   // the fourth place
    EXPECT_EQ(form->Kol, 4);

    press(form->Button10);  // delete database
    EXPECT_EQ(form->Baza, nullptr);
    apply("2");             // a smaller array while the window holds Chel
    press(form->Button2);
    press(form->Button9);   // clear table
    press(form->Button7);
    EXPECT_EQ(boxes.errors, QStringList{});
    EXPECT_EQ(boxes.messages, QStringList{"Массив уже заполнен"});
    EXPECT_EQ(row(1), blankRow(QString()));
}
