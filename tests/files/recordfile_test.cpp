/*
 * Exercises rtl::RecordFile on real files: a file ending inside a record, calls before opening,
 * overwriting in place, and opening next to a text file. An object gets its name from assign and
 * must be opened by reset or rewrite before read, write or seek succeed. Reads and writes share
 * one position, so the order of calls decides which record is touched.
 */
#include "files/unit4.h"
#include "rtl/recordfile.h"
#include "workdir.h"

using rtl::RecordFile;

class RecordFileTest : public WorkDir {};

TEST_F(RecordFileTest, ShortFileLoadsOneRecordThenAlwaysReadsBeyondTheEnd)
{
    // One whole record of 108 bytes and a torn tail of 42. Byte 0 is the length of famil, its
    // characters follow, and god starts at byte 96.
    QByteArray bytes(150, '\0');
    bytes[0] = 3;
    bytes.replace(1, 3, "Abc");
    bytes[96] = 7;
    writeBytes("f2.txt", bytes);
    RecordFile f2(Tzapis::size);
    f2.assign("f2.txt");
    f2.reset();
    const Tzapis z = readZapis(f2);
    EXPECT_EQ(z.famil.toString(), u"Abc");
    EXPECT_EQ(z.god, 7);
    // The first failing read meets the 42-byte tail, the later ones start at the end; the error
    // must be the same.
    for (int i = 0; i < 3; ++i) {
        try {
            readZapis(f2);
            FAIL() << "no error";
        } catch (const rtl::InOutError &e) {
            EXPECT_EQ(e.code(), 100);
            EXPECT_EQ(e.message(), "Read beyond end of file");
        }
    }
    // The short read moved the position to the end: a write lands there.
    f2.write(Tzapis{}.toBytes().data());
    f2.close();
    // 258 bytes; a write at the torn record's start, byte 108, would leave 216.
    EXPECT_EQ(readBytes("f2.txt").size(), 150 + 108);
}

TEST_F(RecordFileTest, ClosedFileIsNotOpen)
{
    RecordFile f2(Tzapis::size);
    f2.assign("f2.txt");
    unsigned char record[108] = {};
    EXPECT_EQ(ioCode([&] { f2.read(record); }), rtl::io::FileNotOpen);
    EXPECT_EQ(ioCode([&] { f2.write(record); }), rtl::io::FileNotOpen);
    EXPECT_EQ(ioCode([&] { f2.seek(0); }), rtl::io::FileNotOpen);
    EXPECT_EQ(ioCode([&] { f2.reset(); }), rtl::io::FileNotFound);
    EXPECT_FALSE(f2.isOpen());
    EXPECT_FALSE(QFile::exists("f2.txt"));
}

TEST_F(RecordFileTest, WrittenRecordsAreReadBackInPlace)
{
    RecordFile f2(4);
    f2.assign("f2.txt");
    const rtl::FileLock first = f2.rewrite();
    for (unsigned char i = 0; i < 5; ++i) {
        const unsigned char r[4] = {i, i, i, i};
        f2.write(r);
    }
    // seek counts records, so this is byte 4; the read then moves on to record 2.
    f2.seek(1);
    unsigned char r[4];
    f2.read(r);
    EXPECT_EQ(r[0], 1);
    const unsigned char x[4] = {9, 9, 9, 9};
    f2.write(x);  // over record 2
    f2.read(r);   // sees it written, then record 3
    EXPECT_EQ(r[0], 3);
    f2.flush();
    // The explicit 20 is needed because the literal starts with a zero byte, where a length taken
    // from the string would stop.
    EXPECT_EQ(readBytes("f2.txt"), QByteArray("\0\0\0\0\1\1\1\1\x09\x09\x09\x09\3\3\3\3\4\4\4\4", 20));
    const rtl::FileLock again = f2.rewrite();
    EXPECT_EQ(readBytes("f2.txt"), QByteArray());
}

// Opening at window creation: f1 for reading, then f2; a failure stops there.
TEST_F(RecordFileTest, OpeningAtStartStopsAtTheFirstMissingFile)
{
    struct {
        bool f1, f2;
        int code;
        bool f1Open, f2Open;
    } const cases[] = {
        {true, true, 0, true, true},
        {false, true, rtl::io::FileNotFound, false, false},
        {true, false, rtl::io::FileNotFound, true, false},
    };
    for (const auto &c : cases) {
        // Files left by the previous case would hide a missing one.
        QFile::remove("f1.txt");
        QFile::remove("f2.txt");
        if (c.f1)
            writeBytes("f1.txt", "");
        if (c.f2)
            writeBytes("f2.txt", QByteArray(108, '\0'));
        rtl::TextFile f1;
        RecordFile f2(Tzapis::size);
        f1.assign("f1.txt");
        f2.assign("f2.txt");
        EXPECT_EQ(ioCode([&] {
                      f1.reset();
                      f2.reset();
                  }),
                  c.code);
        EXPECT_EQ(f1.isOpen(), c.f1Open);
        EXPECT_EQ(f2.isOpen(), c.f2Open);
        // The 108 zero bytes are one whole record, so an open f2 reads without error.
        EXPECT_EQ(ioCode([&] { readZapis(f2); }), c.f2Open ? 0 : rtl::io::FileNotOpen);
    }
}
