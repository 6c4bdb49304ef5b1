/*
 * Checks rtl::TextFile against real files, byte for byte. Lines go in as QString, turn into
 * Windows-1251 with CR LF, wait in a buffer and reach the file on flush(), close(), a repeated
 * append() or destruction. The tests name the file with assign(), open it with append() or
 * reset(), and compare the bytes on disk or the I/O error code. The last test needs no file: it
 * checks how errno values become those codes.
 */
#include "fault_plan.h"
#include "rtl/fileio.h"
#include "rtl/textfile.h"
#include "workdir.h"

#include <cerrno>

using rtl::TextFile;

// Adds nothing to WorkDir; TEST_F takes the suite name from the fixture class.
class TextFileTest : public WorkDir {};

TEST_F(TextFileTest, IvanovIsThirtyThreeBytesOfWindows1251WithCrLf)
{
    // The file has to exist first, because append() does not create one.
    writeBytes("f1.txt", "");
    TextFile f1;
    f1.assign("f1.txt");
    f1.append();
    for (const char *line : {"Иванов", "Иван", "Овен", "1985", "3", "21"})
        f1.writeLine(QString::fromUtf8(line));
    f1.flush();
    // flush() alone puts the lines in the file: a crash after it loses none.
    EXPECT_EQ(readBytes("f1.txt"), cp("Иванов\r\nИван\r\nОвен\r\n1985\r\n3\r\n21\r\n"));
    // With two bytes of line end each: 8 + 6 + 6 + 6 + 3 + 4 = 33. In UTF-8 the Cyrillic letters
    // would take two bytes each.
    EXPECT_EQ(readBytes("f1.txt").size(), 33);
    EXPECT_TRUE(f1.isOpen());
}

TEST_F(TextFileTest, AppendKeepsEarlierLinesAndUnknownCharactersBecomeQuestionMarks)
{
    writeBytes("f1.txt", "old\r\n");
    {
        TextFile f1;
        f1.assign("f1.txt");
        f1.append();
        // Ā has no place in Windows-1251 and becomes '?'; € is 0x88 and я is 0xFF.
        f1.writeLine(QString::fromUtf8("Ā€я"));
        f1.append();  // reopening writes what waited
        EXPECT_EQ(readBytes("f1.txt"), QByteArray("old\r\n?\x88\xFF\r\n"));
        f1.writeLine(u"");
        f1.writeLine(u"    ");
    }  // the destructor writes what waited
    EXPECT_EQ(readBytes("f1.txt"), QByteArray("old\r\n?\x88\xFF\r\n\r\n    \r\n"));
}

TEST_F(TextFileTest, LongWritesCrossTheBufferWhole)
{
    writeBytes("f1.txt", "");
    QByteArray expected;
    TextFile f1;
    f1.assign("f1.txt");
    f1.append();
    for (int i = 0; i < 20000; ++i) {
        // Lengths vary so that line ends fall at shifting places in the buffer: i = 13 gives "13"
        // seven times, 14 digits.
        const QString line = QString::number(i).repeated(i % 7 + 1);
        f1.writeLine(line);
        expected += line.toLatin1() + "\r\n";
    }
    f1.close();
    EXPECT_FALSE(f1.isOpen());
    EXPECT_EQ(readBytes("f1.txt"), expected);
}

TEST_F(TextFileTest, MissingFileIsNotCreated)
{
    TextFile f1;
    f1.assign("f1.txt");
    EXPECT_EQ(ioCode([&] { f1.append(); }), rtl::io::FileNotFound);
    EXPECT_FALSE(f1.isOpen());
    EXPECT_EQ(ioCode([&] { f1.reset(); }), rtl::io::FileNotFound);
    EXPECT_FALSE(f1.isOpen());
    EXPECT_FALSE(QFile::exists("f1.txt"));
}

TEST_F(TextFileTest, FailedAppendLeavesWaitingLinesInTheOldFileAndClosesIt)
{
    writeBytes("f1.txt", "");
    TextFile f1;
    f1.assign("f1.txt");
    f1.append();
    f1.writeLine(u"waiting");
    // The open descriptor follows the renamed file, while the name f1.txt no longer leads
    // anywhere.
    ASSERT_TRUE(QFile::rename("f1.txt", "moved.txt"));
    // The waiting line is written through the old descriptor, so it lands in moved.txt although
    // the reopening by name fails.
    EXPECT_EQ(ioCode([&] { f1.append(); }), rtl::io::FileNotFound);
    EXPECT_FALSE(f1.isOpen());
    EXPECT_EQ(readBytes("moved.txt"), QByteArray("waiting\r\n"));
}

TEST_F(TextFileTest, WrongModesFailWithTheirCodes)
{
    writeBytes("f1.txt", "1\r\n");
    TextFile f1;
    f1.assign("f1.txt");
    // 103 while nothing is open, 104 for reading after append(), 105 for writing after reset().
    EXPECT_EQ(ioCode([&] { f1.writeLine(u"x"); }), 103);
    EXPECT_EQ(ioCode([&] { f1.eof(); }), 103);
    EXPECT_EQ(ioCode([&] { f1.readNumber(); }), 103);
    f1.append();
    EXPECT_EQ(ioCode([&] { f1.readNumber(); }), 104);
    f1.reset();
    EXPECT_EQ(ioCode([&] { f1.writeLine(u"x"); }), 105);
    EXPECT_EQ(rtl::InOutError(103).message(), "I/O error 103");
    // The refused write has not disturbed the reading position.
    EXPECT_EQ(f1.readNumber(), 1);
}

TEST_F(TextFileTest, DirectoryFailsAtTheOpening)
{
    ASSERT_TRUE(QDir().mkdir("f1.txt"));
    TextFile f1;
    f1.assign("f1.txt");
    // Linux lets a directory be opened for reading, so a plain open() would not report this until
    // the first read.
    EXPECT_EQ(ioCode([&] { f1.reset(); }), EISDIR);
    EXPECT_FALSE(f1.isOpen());
    EXPECT_EQ(ioCode([&] { f1.append(); }), EISDIR);
    EXPECT_EQ(rtl::InOutError(EISDIR).message(), "I/O error 21");
}

// Lines kept together reach the file in one write whatever waits before
// them: lines that leave too little room go first, on their own.
TEST_F(TextFileTest, LinesKeptTogetherAreOneWrite)
{
    // Each ж is one byte in Windows-1251, so the line takes 70,002 bytes with its end.
    const QString longLine(70'000, QChar(u'ж'));
    const struct {
        const char *what;
        qsizetype waiting;  // bytes of writeLine before them
        std::vector<QString> lines;
        long writes;
    } cases[] = {
        {"short lines, nothing waiting", 0, {"a", "b"}, 1},
        {"short lines after others", 100, {"a", "b"}, 1},
        {"short lines that fill the buffer up", 65'534, {"a", "b"}, 2},
        {"a line past the buffer", 0, {"a", longLine, "b"}, 1},
        {"a line past the buffer after others", 100, {longLine}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("f1.txt", "");
        QByteArray expected;
        TextFile f1;
        f1.assign("f1.txt");
        f1.append();
        CallLog log;
        if (c.waiting > 0) {
            // Two bytes are left for CR LF: 100 waiting bytes are 98 letters and the line end.
            f1.writeLine(QString(c.waiting - 2, QChar(u'x')));
            expected += QByteArray(c.waiting - 2, 'x') + "\r\n";
        }
        // In the third case 65,534 waiting bytes and the 6 of "a" and "b" make 65,540, too many
        // for one buffer, hence two writes.
        f1.writeLines(c.lines);
        for (const QString &line : c.lines)
            expected += rtl::toCp1251(line) + "\r\n";
        // Closed before the count, so that bytes still waiting are written and counted too.
        f1.close();
        EXPECT_EQ(log.count(Call::Write), c.writes);
        EXPECT_EQ(readBytes("f1.txt"), expected);
    }
}

TEST_F(TextFileTest, FullDiskIsReportedWhenLinesAreWritten)
{
    // /dev/full opens normally and fails every write with ENOSPC, so the error first shows when
    // the buffer is flushed.
    ASSERT_EQ(::symlink("/dev/full", "f1.txt"), 0);
    TextFile f1;
    f1.assign("f1.txt");
    f1.append();
    f1.writeLine(u"Иванов");
    try {
        f1.flush();
        FAIL() << "no error";
    } catch (const rtl::InOutError &e) {
        EXPECT_EQ(e.code(), rtl::io::DiskFull);
        EXPECT_EQ(e.message(), "Disk full");
    }
    // Dropped, not kept to fail again at closing.
    EXPECT_NO_THROW(f1.close());
}

TEST_F(TextFileTest, ReadOnlyFileRefusesAppending)
{
    writeBytes("f1.txt", "keep\r\n");
    ASSERT_EQ(::chmod("f1.txt", 0444), 0);
    // Root passes over permission bits, so the opening is tried without privileges.
    const int code = withoutPrivileges(path(), [] {
        TextFile f1;
        f1.assign("f1.txt");
        const int c = ioCode([&] { f1.append(); });
        // 99 stands apart from the expected code, so a file left open fails the check below.
        return f1.isOpen() ? 99 : c;
    });
    EXPECT_EQ(code, rtl::io::AccessDenied);
    EXPECT_EQ(readBytes("f1.txt"), QByteArray("keep\r\n"));
}

TEST(IoErrorCode, OperatingSystemErrorsMapToTheUsersCodes)
{
    struct Case {
        int err;
        bool writing;
        int code;
    } const cases[] = {
        {ENOENT, false, 2}, {ENOTDIR, false, 2}, {EACCES, false, 5}, {EPERM, true, 5},
        {EROFS, true, 5},   {ENOSPC, true, 101}, {EDQUOT, true, 101}, {EFBIG, true, 101},
        {ENOSPC, false, ENOSPC}, {EISDIR, false, 21}, {EBUSY, false, EBUSY},
        // EIO is 5, the number of "File access denied": a failing disk is told apart.
        {EIO, true, 1117}, {EIO, false, 1117},
    };
    // The writing flag matters for ENOSPC: 101 when writing, the bare errno otherwise. EBUSY,
    // which has no code of its own here, also passes through unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(rtl::ioErrorCode(c.err, c.writing), c.code) << c.err << " " << c.writing;
    EXPECT_EQ(rtl::InOutError(5).message(), "File access denied");
    EXPECT_EQ(rtl::InOutError(2).message(), "The specified file was not found");
}
