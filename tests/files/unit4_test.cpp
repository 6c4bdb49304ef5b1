/*
 * Checks create_tip_file, which turns a Windows-1251 text of six lines per person into a file of
 * 108-byte Tzapis records, and the record's own byte conversion. Most tests write f1.txt, run the
 * conversion with I/O failures turned into a code, then compare f2.txt with expected persons or
 * exact bytes. Several go on using the same file objects afterwards, because which file stays
 * open, and at which position, is part of the checked behaviour. Others replace f2.txt with a
 * directory, a link, a bind mount or a full device to see how a refusal or failure leaves both
 * files.
 */
#include "files/unit4.h"
#include "workdir.h"

#include <QDir>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace {

// Texts are kept as encoded bytes, so comparing two persons compares exactly what the files hold,
// with no decoding in between.
struct Person {
    QByteArray famil, name, znak;  // Windows-1251
    std::int32_t god = 0, mesac = 0, date = 0;
    bool operator==(const Person &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The texts are
// decoded first, since raw Windows-1251 bytes would be unreadable in the output.
void PrintTo(const Person &p, std::ostream *os)
{
    *os << "{" << rtl::fromCp1251(p.famil).toStdString() << ", " << rtl::fromCp1251(p.name).toStdString()
        << ", " << rtl::fromCp1251(p.znak).toStdString() << ", " << p.god << ", " << p.mesac << ", " << p.date
        << "}";
}

Person person(const char *famil, const char *name, const char *znak, std::int32_t god, std::int32_t mesac,
              std::int32_t date)
{
    return {cp(famil), cp(name), cp(znak), god, mesac, date};
}

QByteArray lines(const Person &p)
{
    return p.famil + "\r\n" + p.name + "\r\n" + p.znak + "\r\n" + QByteArray::number(p.god) + "\r\n" +
           QByteArray::number(p.mesac) + "\r\n" + QByteArray::number(p.date) + "\r\n";
}

Person fromRecord(const Tzapis &z)
{
    return {z.famil.view().toByteArray(), z.name.view().toByteArray(), z.znak.view().toByteArray(), z.god, z.mesac,
            z.date};
}

// The records of "f2.txt" as the file holds them.
std::vector<Person> records()
{
    // readBytes gives the nine bytes "<missing>" for a file it cannot open, so an absent f2.txt
    // fails the size check below instead of passing for an empty one.
    const QByteArray bytes = readBytes("f2.txt");
    EXPECT_EQ(bytes.size() % 108, 0);
    std::vector<Person> out;
    // The bound admits whole records only. An incomplete tail is reported by the check above and
    // never copied, so the copy cannot run past the bytes read.
    for (qsizetype at = 0; at + 108 <= bytes.size(); at += 108) {
        Tzapis::Bytes b;
        std::copy_n(bytes.constData() + at, 108, reinterpret_cast<char *>(b.data()));
        out.push_back(fromRecord(Tzapis::fromBytes(b)));
    }
    return out;
}

const Person ivanov = person("Иванов", "Иван", "Овен", 1985, 3, 21);
const Person petrova = person("Петрова", "Анна", "Рак", 1990, 7, 1);

}  // namespace

// f1 and f2 belong to the fixture and outlive convert, so a test can go on reading from them
// exactly where the conversion left them.
class Conversion : public PersonFiles {
protected:
    // Converts f1 as the window does: both files bound and open first.
    int convert(const QByteArray &text)
    {
        writeBytes("f1.txt", text);
        // The file is created only when absent, so there is something for f2.reset() to open.
        // Tests that need a fresh result remove f2.txt beforehand.
        if (!QFile::exists("f2.txt"))
            writeBytes("f2.txt", "");
        f1.reset();
        f2.reset();
        return ioCode([&] { create_tip_file(f1, f2); });
    }
};

TEST_F(Conversion, IvanovIsTheExactRecord)
{
    ASSERT_EQ(convert(cp("Иванов\r\nИван\r\nОвен\r\n1985\r\n3\r\n21\r\n")), 0);
    // Starting from zeros makes the comparison cover the unused text bytes and the padding too.
    // Each text takes 31 bytes, a length byte and up to 30 characters, at offsets 0, 31 and 62;
    // the numbers follow at 96, 100 and 104.
    QByteArray expected(108, '\0');
    expected.replace(0, 7, "\x06\xC8\xE2\xE0\xED\xEE\xE2");
    expected.replace(31, 5, "\x04\xC8\xE2\xE0\xED");
    expected.replace(62, 5, "\x04\xCE\xE2\xE5\xED");
    // The numbers are little-endian: C1 07 is 0x07C1 = 7 * 256 + 193 = 1985. The explicit size 4
    // is needed because a plain C string would end at the first zero byte.
    expected.replace(96, 4, QByteArray("\xC1\x07\x00\x00", 4));
    expected.replace(100, 4, QByteArray("\x03\x00\x00\x00", 4));
    expected.replace(104, 4, QByteArray("\x15\x00\x00\x00", 4));
    EXPECT_EQ(readBytes("f2.txt"), expected);
}

struct TextCase {
    const char *what;
    QByteArray text;
    std::vector<Person> persons;
    // The expected result of convert: 0 or the I/O error code. The persons are compared in both
    // cases, since a failure keeps the records completed before it.
    int code;
};

TEST_F(Conversion, TextFilesGiveTheirRecords)
{
    const Person empty;
    // 33 letters and 2 digits, one byte each in Windows-1251, so the surname is 5 bytes longer
    // than the 30 a record can hold.
    const QByteArray thirtyFive = cp("Абвгдеёжзийклмнопрстуфхцчшщъыьэюя12");
    // In the 33-byte number, 31 zeros are followed by "12"; the first 32 bytes end in "1", so the
    // year is 1 and not 12. The literal "\x1A" "85" is split because a hex escape would otherwise
    // take in the digits after it.
    const TextCase cases[] = {
        {"empty file", "", {}, 0},
        {"last line without line end", lines(ivanov).chopped(2), {ivanov}, 0},
        {"LF alone ends lines", lines(ivanov).replace("\r\n", "\n"), {ivanov}, 0},
        {"trailing empty line is one more person", lines(ivanov) + "\r\n", {ivanov, empty}, 0},
        {"any trailing byte is one more person", lines(ivanov) + "X", {ivanov, person("X", "", "", 0, 0, 0)}, 0},
        {"blank year reads 0 in its own line",
         cp("Иванов\r\nИван\r\nОвен\r\n    \r\n3\r\n21\r\n") + lines(petrova),
         {person("Иванов", "Иван", "Овен", 0, 3, 21), petrova}, 0},
        {"empty month and day read 0", cp("Иванов\r\nИван\r\nОвен\r\n1985\r\n\r\n \t\r\n") + lines(petrova),
         {person("Иванов", "Иван", "Овен", 1985, 0, 0), petrova}, 0},
        {"missing lines at the end read empty and 0", cp("Иванов\r\nИван\r\n"), {person("Иванов", "Иван", "", 0, 0, 0)}, 0},
        {"35-character surname keeps 30", thirtyFive + "\r\n" + lines(ivanov).mid(lines(ivanov).indexOf('\n') + 1),
         {Person{thirtyFive.left(30), ivanov.name, ivanov.znak, 1985, 3, 21}}, 0},
        {"lone CR is left out of a text", cp("Ив\rанов\r\nИван\r\r\nОвен\r\n1985\r\n3\r\n21\r\n"), {ivanov}, 0},
        {"blanks around numbers", cp("Иванов\r\nИван\r\nОвен\r\n\t 1985 г.\r\n 3 \r\n21 y\r\n"), {ivanov}, 0},
        {"Ctrl-Z where a person begins ends the file", lines(ivanov) + "\x1A" + lines(petrova), {ivanov}, 0},
        {"Ctrl-Z in a text ends the person", cp("Ив\x1Aанов\r\n") + lines(petrova), {person("Ив", "", "", 0, 0, 0)}, 0},
        {"Ctrl-Z in a number ends it", cp("Иванов\r\nИван\r\nОвен\r\n19\x1A" "85\r\n3\r\n21\r\n"),
         {person("Иванов", "Иван", "Овен", 19, 0, 0)}, 0},
        {"failure at the third person keeps two",
         lines(ivanov) + lines(petrova) + cp("Сидоров\r\nПётр\r\nЛев\r\nabc\r\n8\r\n1\r\n"), {ivanov, petrova}, 106},
        {"a number of 33 bytes reads its first 32", cp("A\r\nB\r\nC\r\n") + QByteArray(31, '0') + "12\r\n3\r\n21\r\n",
         {person("A", "B", "C", 1, 3, 21)}, 0},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove("f2.txt");
        EXPECT_EQ(convert(c.text), c.code);
        // records() opens f2.txt by name while f2 is still open, so it sees only what had reached
        // the file when the conversion returned, also after a failure.
        EXPECT_EQ(records(), c.persons);
    }
}

TEST_F(Conversion, YearLines)
{
    // Hexadecimal is taken as a 32-bit pattern: $7C1 is 1985 and $FFFFFFFF is -1, while $100000000
    // needs a 33rd bit and fails. In decimal, 2147483648 is one above INT32_MAX and fails. A blank
    // ends the number, so "1985 г." is read but "1985г" is not; the no-break space does not count
    // as a blank.
    struct {
        const char *line;
        std::int32_t god;  // 0 with a failure
        int code;
    } const cases[] = {
        {"1985", 1985, 0},        {"1985 г.", 1985, 0},      {"+12", 12, 0},
        {"$7C1", 1985, 0},        {"0x7c1", 1985, 0},        {"$FFFFFFFF", -1, 0},
        {"-$10", -16, 0},         {"-2147483648", INT32_MIN, 0}, {"2147483647", INT32_MAX, 0},
        {"19x5", 0, 106},         {"-", 0, 106},             {"2147483648", 0, 106},
        {"$100000000", 0, 106},   {"1985г", 0, 106},         {"\xC2\xA0" "1985", 0, 106},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QFile::remove("f2.txt");
        // Month and day follow the tested line, so a good year must also leave the reader at the
        // start of the next line for 3 and 21 to come out right.
        EXPECT_EQ(convert(cp("Иванов\r\nИван\r\nОвен\r\n") + cp(c.line) + "\r\n3\r\n21\r\n"), c.code);
        if (c.code == 0)
            EXPECT_EQ(records(), std::vector<Person>{person("Иванов", "Иван", "Овен", c.god, 3, 21)});
        else
            EXPECT_EQ(records(), std::vector<Person>{});
    }
}

TEST_F(Conversion, FailureLeavesBothFilesOpenWhereItStopped)
{
    ASSERT_EQ(convert(lines(ivanov) + cp("Сидоров\r\nПётр\r\nЛев\r\n19x5\r\n8\r\n1\r\n") + lines(petrova)),
              rtl::io::InvalidNumericInput);
    EXPECT_EQ(f1.mode(), rtl::TextFile::Mode::Reading);
    EXPECT_TRUE(f2.isOpen());
    // The typed file stands after its last record.
    EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::ReadBeyondEof);
    // The text file goes on at the rest of the failed line.
    f1.skipLine();
    // 8 is the month on the line right after "19x5", which shows that the failure consumed nothing
    // beyond its own line.
    EXPECT_EQ(f1.readNumber(), 8);
}

TEST_F(Conversion, NewRecordsLoadFromTheFirstAndTwiceGivesTheSameFile)
{
    QByteArray text;
    std::vector<Person> persons;
    for (int i = 0; i < 3000; ++i) {
        Person p = i % 2 ? ivanov : petrova;
        // A different day in each record makes a lost, repeated or swapped record visible. The
        // text comes to about 100 KB, more than one 64 KiB reading buffer.
        p.date = i;
        persons.push_back(p);
        text += lines(p);
    }
    ASSERT_EQ(convert(text), 0);
    const QByteArray first = readBytes("f2.txt");
    EXPECT_EQ(records(), persons);
    // There is no reset before this loop: the conversion itself has to leave f2 open at its first
    // record.
    for (const Person &p : persons)
        ASSERT_EQ(fromRecord(readZapis(f2)), p);
    EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::ReadBeyondEof);

    // Both files now stand at their ends, f1 from the conversion and f2 from the loop above, so
    // the second run must start both over by itself.
    ASSERT_EQ(ioCode([&] { create_tip_file(f1, f2); }), 0);
    EXPECT_EQ(readBytes("f2.txt"), first);
    EXPECT_EQ(fromRecord(readZapis(f2)), persons[0]);
}

// Line ends that straddle the 64 KiB reading buffer.
TEST_F(Conversion, LineEndsAcrossTheReadingBuffer)
{
    // With a 65536-byte buffer, 65534 puts CR and LF in its last two bytes, 65535 puts CR last and
    // LF first in the next buffer, and 65536 puts both in the next one.
    for (const int crAt : {65534, 65535, 65536}) {
        SCOPED_TRACE(crAt);
        QByteArray text;
        std::vector<Person> persons;
        // Stopping within 300 bytes of the target leaves room for the filler person. Petrova's
        // lines take 32 bytes, so for 65534 the loop ends at 65248.
        while (text.size() < crAt - 300) {
            persons.push_back(petrova);
            text += lines(petrova);
        }
        // A filler whose surname length places the next CR at crAt.
        const Person tail = person("Abcde", "Имя", "Рак", 2000, 1, 1);
        // 5 is the length of "Abcde" and 24 the filler person's bytes after the surname: 2 + 5 + 5
        // + 6 + 3 + 3. For crAt 65534 this gives 65534 - 29 - 65248 = 257, well over 30, so the
        // record keeps only the first 30.
        const qsizetype k = crAt - 5 - 24 - text.size();
        const QByteArray fill(k, 'F');
        text += fill + "\r\n" + cp("Имя\r\nРак\r\n2000\r\n1\r\n1\r\n");
        persons.push_back(Person{fill.left(30), cp("Имя"), cp("Рак"), 2000, 1, 1});
        // Guards the arithmetic above: the tail's surname starts 5 bytes before crAt, so its CR
        // falls exactly there. Change the filler text and the 24 must change with it.
        ASSERT_EQ(text.size() + 5, crAt);
        text += lines(tail);
        persons.push_back(tail);
        QFile::remove("f2.txt");
        ASSERT_EQ(convert(text), 0);
        EXPECT_EQ(records(), persons);
    }
}

TEST_F(Conversion, MissingTextFileLeavesTheTypedFileAlone)
{
    writeBytes("f2.txt", QByteArray(216, 'z'));
    f2.reset();
    // 216 bytes are two records, so this leaves exactly one to read. The two reads at the end tell
    // this position from the start of the file.
    f2.seek(1);
    f1.assign("f1.txt");
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), rtl::io::FileNotFound);
    EXPECT_FALSE(f1.isOpen());
    EXPECT_EQ(readBytes("f2.txt"), QByteArray(216, 'z'));
    // Still open where it stood.
    EXPECT_NO_THROW(readZapis(f2));
    EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::ReadBeyondEof);
}

TEST_F(Conversion, TypedFileThatCannotBeCreatedIsLeftClosed)
{
    writeBytes("f1.txt", lines(ivanov));
    writeBytes("f2.txt", lines(petrova));
    f2.reset();
    // f2 is still open on the renamed file while a directory takes over its name. The failed
    // creation must let go of that old file too, hence the checks for a closed f2 below.
    ASSERT_TRUE(QFile::rename("f2.txt", "old.txt"));
    ASSERT_TRUE(QDir().mkdir("f2.txt"));
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), 21);
    EXPECT_EQ(f1.mode(), rtl::TextFile::Mode::Reading);
    EXPECT_FALSE(f2.isOpen());
    EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::FileNotOpen);
}

TEST_F(Conversion, ReadOnlyTypedFileIsRefusedAndKept)
{
    writeBytes("f1.txt", lines(ivanov));
    writeBytes("f2.txt", "old");
    ASSERT_EQ(::chmod("f2.txt", 0444), 0);
    // The function may run in a child process that hands back only a number, so it uses its own
    // file objects and marks a failed check with 90 or 91 instead of an EXPECT.
    const int result = withoutPrivileges(path(), [] {
        rtl::TextFile f1;
        rtl::RecordFile f2(Tzapis::size);
        f1.assign("f1.txt");
        f2.assign("f2.txt");
        // At window creation and at the conversion alike.
        if (ioCode([&] { f2.reset(); }) != rtl::io::AccessDenied)
            return 90;
        const int code = ioCode([&] { create_tip_file(f1, f2); });
        if (f2.isOpen() || ioCode([&] { readZapis(f2); }) != rtl::io::FileNotOpen)
            return 91;
        return code;
    });
    EXPECT_EQ(result, rtl::io::AccessDenied);
    EXPECT_EQ(readBytes("f2.txt"), QByteArray("old"));
}

// f2.txt another name of f1.txt: the conversion would empty the very persons
// it reads. It is refused before anything is emptied or written, and the
// typed file stays open where it stood, or closed; a typed file of its own,
// or none yet, converts as ever.
TEST_F(Conversion, TypedFileThatIsTheTextFileIsRefused)
{
    QByteArray text;
    std::vector<Person> persons;
    for (int i = 0; i < 8; ++i) {
        persons.push_back(i % 2 ? ivanov : petrova);
        text += lines(persons.back());
    }
    // Through a link, f2 sees the text as records. Its second record is bytes 108 to 215, so the
    // text must hold at least 216 bytes.
    ASSERT_GE(text.size(), 2 * 108);
    struct {
        const char *what;
        // Sets up f2.txt for the case and returns 0 on success, as symlink and link do.
        int (*make)();
        int code;
    } const cases[] = {
        {"symbolic link", [] { return ::symlink("f1.txt", "f2.txt"); }, rtl::io::SharingViolation},
        {"hard link", [] { return ::link("f1.txt", "f2.txt"); }, rtl::io::SharingViolation},
        {"symbolic link to a path through the folder",
         [] { return ::symlink(QFile::encodeName(QDir::current().filePath("f1.txt")).constData(), "f2.txt"); },
         rtl::io::SharingViolation},
        {"no typed file yet", [] { return 0; }, 0},
        {"a file of its own", [] { return QFile::copy("f1.txt", "f2.txt") ? 0 : -1; }, 0},
    };
    for (const auto &c : cases) {
        for (const bool open : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (open ? ", typed file open" : ", typed file closed"));
            // The previous round may have left f2 open, which would spoil the round that needs it
            // closed. The old name has to go as well, since symlink, link and QFile::copy all fail
            // on an existing target.
            f2.close();
            QFile::remove("f2.txt");
            writeBytes("f1.txt", text);
            ASSERT_EQ(c.make(), 0);
            if (open && QFile::exists("f2.txt")) {
                f2.reset();
                f2.seek(1);
            }
            EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), c.code);
            EXPECT_EQ(readBytes("f1.txt"), text);
            if (c.code == 0) {
                EXPECT_EQ(records(), persons);
                continue;
            }
            EXPECT_EQ(f2.isOpen(), open);
            if (open) {  // where it stood, at the second record
                // Read raw, because these bytes are text seen through the link; fromBytes would
                // cut their supposed length bytes to 30 and the comparison with the text would not
                // be exact.
                char record[108];
                f2.read(reinterpret_cast<unsigned char *>(record));
                EXPECT_EQ(QByteArray(record, 108), text.mid(108, 108));
            } else {
                EXPECT_EQ(ioCode([&] { readZapis(f2); }), rtl::io::FileNotOpen);
            }
        }
    }
    EXPECT_EQ(rtl::InOutError(rtl::io::SharingViolation).message(), "I/O error 32");
}

// f1.txt bound over f2.txt (a bind mount) is the same file too. Run in a
// mount namespace of its own, which needs root.
TEST_F(Conversion, TypedFileBoundOverTheTextFileIsRefused)
{
    const QByteArray text = lines(ivanov) + lines(petrova);
    writeBytes("f1.txt", text);
    // A bind mount needs an existing target. The different content also shows afterwards whether
    // the covered file was touched.
    writeBytes("f2.txt", "old");
    constexpr int cannotMount = 77;
    Child conversion("the conversion over the bound file", [] {
        // Making every mount private keeps the bind mount from spreading back to the parent's
        // namespace. The parent therefore still sees the real f2.txt and can check that it holds
        // "old".
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("f1.txt", "f2.txt", nullptr, MS_BIND, nullptr) != 0)
            return cannotMount;
        rtl::TextFile t;
        rtl::RecordFile r(Tzapis::size);
        t.assign("f1.txt");
        r.assign("f2.txt");
        return ioCode([&] { create_tip_file(t, r); });
    });
    const int status = conversion.wait();
    ASSERT_GE(status, 0);
    ASSERT_LT(status, 128) << "ended by signal " << status - 128;
    // Tells a machine that does not allow the mount from a wrong conversion result, so the test is
    // skipped there and not failed.
    if (status == cannotMount)
        GTEST_SKIP() << "no bind mount here (needs root and mount namespaces)";
    EXPECT_EQ(status, rtl::io::SharingViolation);
    EXPECT_EQ(readBytes("f1.txt"), text);
    EXPECT_EQ(readBytes("f2.txt"), QByteArray("old"));
}

TEST_F(Conversion, FullDiskIsDiskFull)
{
    // On Linux, /dev/full can be opened but every write to it fails for lack of space. Two records
    // are only 216 bytes, so the error must surface before the conversion returns, not at some
    // later flush.
    ASSERT_EQ(::symlink("/dev/full", "f2.txt"), 0);
    writeBytes("f1.txt", lines(ivanov) + lines(petrova));
    f1.reset();
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), rtl::io::DiskFull);
    EXPECT_TRUE(f2.isOpen());
}

TEST(Tzapis, BytesRoundTripAndOversizedLengthsStayInsideTheRecord)
{
    Tzapis z;
    z.famil.assign(u"Ёж");
    z.znak.assign(u"Рыбы");
    // Chosen so that byte order and sign show: -2 is stored as FE FF FF FF, 0x01020304 as 04 03 02
    // 01, and INT32_MIN as 00 00 00 80.
    z.god = -2;
    z.mesac = 0x01020304;
    z.date = INT32_MIN;
    const Tzapis::Bytes b = z.toBytes();
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[3], 0);  // no stale bytes after the text
    // The third text ends at 62 + 31 = 93 and the year starts at 96; the three padding bytes
    // between must be zero for equal persons to give equal files.
    for (int i = 93; i < 96; ++i)
        EXPECT_EQ(b[i], 0);
    EXPECT_EQ(b[96], 0xFE);
    EXPECT_EQ(b[99], 0xFF);
    EXPECT_EQ(b[100], 0x04);
    EXPECT_EQ(b[103], 0x01);
    EXPECT_EQ(b[107], 0x80);
    const Tzapis back = Tzapis::fromBytes(b);
    EXPECT_EQ(back.famil.toString(), u"Ёж");
    EXPECT_EQ(back.name.length, 0);
    EXPECT_EQ(back.znak.toString(), u"Рыбы");
    EXPECT_EQ(back.god, -2);
    EXPECT_EQ(back.mesac, 0x01020304);
    EXPECT_EQ(back.date, INT32_MIN);

    // Each byte holds its own offset, so a text's content shows where it was taken from. Lengths
    // 255 and 31 must be cut to 30, and 30 must stay; an uncut 255 would reach beyond the 108-byte
    // record.
    Tzapis::Bytes wild;
    for (std::size_t i = 0; i < wild.size(); ++i)
        wild[i] = static_cast<unsigned char>(i);
    wild[0] = 255;
    wild[31] = 31;
    wild[62] = 30;
    const Tzapis odd = Tzapis::fromBytes(wild);
    EXPECT_EQ(odd.famil.length, 30);
    EXPECT_EQ(odd.famil.view(), QByteArrayView(reinterpret_cast<const char *>(wild.data() + 1), 30));
    EXPECT_EQ(odd.name.length, 30);
    EXPECT_EQ(odd.znak.view(), QByteArrayView(reinterpret_cast<const char *>(wild.data() + 63), 30));
}

// The shipped samples are what the program's own conversion makes.
TEST_F(Conversion, SampleTypedFileMatchesSampleTextFile)
{
    // The fixture has already changed the current directory, so the samples path must be absolute
    // to be found.
    const QDir data(QStringLiteral(ZODIAC_SAMPLES_DIR));
    QFile sample(data.filePath("f1.txt"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly)) << data.path().toStdString();
    QFile expected(data.filePath("f2.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    ASSERT_EQ(convert(text), 0);
    EXPECT_EQ(readBytes("f2.txt"), expected.readAll());
    EXPECT_GE(records().size(), 10u);
    // With all CR LF pairs removed, a remaining LF would be a line end without its CR. The copy is
    // needed because replace changes the array it is called on.
    EXPECT_FALSE(text.contains("\n\n") || QByteArray(text).replace("\r\n", "").contains('\n'));
}
