// Each write, truncate and sync of a file action made to fail in turn, as a
// full or failing disk makes them fail, until the action gets through: the
// files hold whole persons and whole records after every failure, the error
// is the one the user should read, and the next action works.

#include "files/unit4.h"
#include "fault_plan.h"
#include "workdir.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <vector>

namespace {

// The message the error box shows for a fault of a call.
QString message(Call call, Fault fault)
{
    if (fault != Fault::Failing && (call == Call::Write || call == Call::Sync))
        return QStringLiteral("Disk full");
    return QStringLiteral("I/O error 1117");
}

std::array<QString, 6> personLines(int i, int surnameLength = 0)
{
    QString famil = QStringLiteral("Фамилия%1").arg(i);
    if (surnameLength > 0)
        famil = famil.leftJustified(surnameLength, QChar(u'ж'));
    return {famil, QStringLiteral("Имя%1").arg(i), QStringLiteral("Рыбы"), QString::number(1900 + i),
            QString::number(1 + i % 12), QString::number(1 + i % 28)};
}

// A text file of more persons than one write of records takes.
QByteArray manyPersonsText()
{
    QByteArray text;
    for (int i = 0; i < 1500; ++i)
        text += textOf(personLines(i));
    return text;
}

// The record's bytes, as the typed file holds them.
QByteArray recordBytes(const std::array<QString, 6> &lines)
{
    const Tzapis::Bytes b = recordOf(lines);
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// The message of the I/O error fn raises, empty when it raises none.
QString raised(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const rtl::InOutError &e) {
        return e.message();
    }
    return {};
}

struct Sweep {
    Call call;
    Fault fault;
};

}  // namespace

using FaultsTest = PersonFiles;

// Write to text file: a short person and one past the 64 KiB buffer, each
// failing at its every write, sync and cut-back.
TEST_F(FaultsTest, WriteLeavesTheTextFileAsItWasOrWithTheWholePerson)
{
    const QByteArray before = textOf(personLines(0));
    const Sweep sweeps[] = {
        {Call::Write, Fault::ShortThenFull}, {Call::Write, Fault::Full}, {Call::Write, Fault::Failing},
        {Call::Sync, Fault::Failing},        {Call::Sync, Fault::Full},
    };
    for (const int surnameLength : {0, 150'000}) {
        const auto person = personLines(1, surnameLength);
        const QByteArray after = before + textOf(person);
        for (const Sweep &s : sweeps) {
            for (const bool cutBackFails : {false, true}) {
                for (int n = 1;; ++n) {
                    SCOPED_TRACE(testing::Message() << name(s.fault) << " at call " << n << " of kind " << int(s.call)
                                                    << ", surname " << surnameLength << (cutBackFails ? ", cut-back fails once" : ""));
                    writeBytes("f1.txt", before);
                    QString error;
                    bool fired;
                    {
                        Plan plan(s.call, n, s.fault);
                        if (cutBackFails)
                            plan.failCutBackOnce();
                        error = raised([&] { writePerson(f1, person); });
                        fired = plan.fired();
                    }
                    if (!fired) {  // got through untouched
                        EXPECT_GT(n, 1) << "Write made no such call";
                        EXPECT_EQ(error, QString());
                        EXPECT_EQ(readBytes("f1.txt"), after);
                        break;
                    }
                    EXPECT_EQ(error, message(s.call, s.fault));
                    EXPECT_EQ(readBytes("f1.txt"), before);
                    // The fault gone, the next Write works.
                    EXPECT_EQ(raised([&] { writePerson(f1, person); }), QString());
                    EXPECT_EQ(readBytes("f1.txt"), after);
                    ASSERT_LT(n, 20);
                }
            }
        }
    }
}

// A cut-back is on the disk before the error is told: a power cut right
// after the error box cannot bring back the part taken out.
TEST_F(FaultsTest, CutBackIsSyncedBeforeTheError)
{
    const QByteArray text = manyPersonsText();
    const auto write = [this] { writePerson(f1, personLines(1)); };
    const auto convert = [this] { create_tip_file(f1, f2); };
    const struct {
        const char *what;
        Call call;
        Fault fault;
        std::function<void()> action;
        bool typed;  // the typed file is cut back, else the text file
    } cases[] = {
        {"Write, the disk fills mid-way", Call::Write, Fault::ShortThenFull, write, false},
        {"Write, its sync fails", Call::Sync, Fault::Failing, write, false},
        {"Create typed file, a record torn", Call::Write, Fault::ShortThenFull, convert, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("f1.txt", text);
        writeBytes("f2.txt", "");
        Plan plan(c.call, 1, c.fault);
        EXPECT_NE(raised(c.action), QString());
        const auto cut = std::find(plan.calls.rbegin(), plan.calls.rend(), Call::Truncate);
        ASSERT_NE(cut, plan.calls.rend()) << "nothing was cut back";
        EXPECT_NE(std::find(cut, plan.calls.rend(), Call::Write), plan.calls.rend())
            << "the last truncate was no cut-back";
        EXPECT_NE(std::find(plan.calls.rbegin(), cut, Call::Sync), cut) << "the cut-back was not synced";
        if (c.typed)
            EXPECT_EQ(readBytes("f2.txt").size() % 108, 0);
        else
            EXPECT_EQ(readBytes("f1.txt"), text);
    }
}

// A person goes to the system in one write call, however long: the longest
// the window takes, 32 767 characters in every field, is past the 64 KiB
// buffer. A short write goes on with the rest.
TEST_F(FaultsTest, APersonIsOneWrite)
{
    const QByteArray before = textOf(personLines(0));
    std::array<QString, 6> longest;
    for (int i = 0; i < 6; ++i)
        longest[i] = QString(32767, QChar(u'а' + i));
    for (const auto &person : {personLines(1), longest}) {
        SCOPED_TRACE(person[0].size());
        writeBytes("f1.txt", before);
        {
            CallLog log;
            writePerson(f1, person);
            EXPECT_EQ(log.count(Call::Write), 1);
        }
        EXPECT_EQ(readBytes("f1.txt"), before + textOf(person));

        writeBytes("f1.txt", before);
        {
            Plan shortOnce(Call::Write, 1, Fault::Short);
            EXPECT_EQ(raised([&] { writePerson(f1, person); }), QString());
            EXPECT_EQ(std::count(shortOnce.calls.begin(), shortOnce.calls.end(), Call::Write), 2);
        }
        EXPECT_EQ(readBytes("f1.txt"), before + textOf(person));
    }
}

// A conversion that succeeds has put the typed file on the disk after its
// last write; a sync that fails is its error. The typed file's close tells
// its own failure, as the text file's does.
TEST_F(FaultsTest, ConversionIsOnTheDiskWhenItSucceeds)
{
    for (const int persons : {0, 1, 1500}) {  // none, one write, several
        SCOPED_TRACE(persons);
        QByteArray text;
        for (int i = 0; i < persons; ++i)
            text += textOf(personLines(i));
        writeBytes("f1.txt", text);
        CallLog log;
        create_tip_file(f1, f2);
        const auto lastWrite = std::find(log.calls.rbegin(), log.calls.rend(), Call::Write);
        const auto sync = std::find(log.calls.rbegin(), log.calls.rend(), Call::Sync);
        ASSERT_NE(sync, log.calls.rend()) << "never synced";
        EXPECT_LT(sync, lastWrite) << "synced before its last write";
    }
    {
        Plan plan(Call::Sync, 1, Fault::Failing);
        EXPECT_EQ(raised([&] { create_tip_file(f1, f2); }), "I/O error 1117");
    }
    f2.write(recordOf(personLines(0)).data());
    {
        Plan plan(Call::Close, 1, Fault::Failing);
        EXPECT_EQ(raised([&] { f2.close(); }), "I/O error 1117");
    }
    EXPECT_FALSE(f2.isOpen());
}

// A failed write whose cut-back fails too leaves part of a person or a torn
// record at the end of the file, and the error says so (1392), not the
// write's own error as if the file were whole. A write that added nothing
// has nothing to take back: its own error stands. A person written whole
// whose sync failed stays whole: the sync's error says so, lest the user
// write the person twice.
TEST_F(FaultsTest, ACutBackThatFailsTooIsTold)
{
    const QByteArray text = manyPersonsText();
    const QByteArray before = textOf(personLines(0));
    const auto write = [this] { writePerson(f1, personLines(1)); };
    const auto convert = [this] { create_tip_file(f1, f2); };
    const struct {
        const char *what;
        Call call;
        Fault fault;
        std::function<void()> action;
        bool typed;         // the typed file, else the text file
        QString error;
    } cases[] = {
        {"Write, the disk fills mid-way", Call::Write, Fault::ShortThenFull, write, false, "I/O error 1392"},
        {"Write, its sync fails", Call::Sync, Fault::Failing, write, false,
         "I/O error 1117.\nЧеловек записан в f1.txt целиком, но система не подтвердила, что он на диске. "
         "Не записывайте его ещё раз"},
        {"Write, nothing written", Call::Write, Fault::Full, write, false, "Disk full"},
        {"Create typed file, a record torn", Call::Write, Fault::ShortThenFull, convert, true, "I/O error 1392"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("f1.txt", c.typed ? text : before);
        writeBytes("f2.txt", "");
        {
            Plan plan(c.call, 1, c.fault);
            plan.failEveryCutBack();
            EXPECT_EQ(raised(c.action), c.error);
        }
        if (c.typed) {
            EXPECT_NE(readBytes("f2.txt").size() % 108, 0);
        } else if (c.error == "Disk full") {
            EXPECT_EQ(readBytes("f1.txt"), before);
        } else if (c.call == Call::Sync) {
            EXPECT_EQ(readBytes("f1.txt"), before + textOf(personLines(1)));
        } else {
            const QByteArray now = readBytes("f1.txt");
            EXPECT_TRUE(now.startsWith(before));
            EXPECT_GT(now.size(), before.size());
        }
    }
}

// Every call of Write failing in turn, whatever it is: the whole person or
// nothing reaches the file; a lock refused by a failing device is an error,
// and so is the lock's own descriptor refused; letting go of the lock once
// the person is written is no error of Write's.
TEST_F(FaultsTest, WriteSurvivesAnyCallFailing)
{
    const QByteArray before = textOf(personLines(0));
    const auto person = personLines(1);
    for (const Call call : {Call::Open, Call::Close, Call::Stat, Call::Dup, Call::Lock, Call::Write, Call::Sync}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "call kind " << int(call) << ", number " << n);
            writeBytes("f1.txt", before);
            f1.append();  // so that Write closes it first
            QString error;
            bool fired;
            {
                Plan plan(call, n, Fault::Failing);
                error = raised([&] { writePerson(f1, person); });
                fired = plan.fired();
            }
            if (!fired)
                break;
            EXPECT_EQ(readBytes("f1.txt"), error.isEmpty() ? before + textOf(person) : before);
            if (call == Call::Dup || (call == Call::Lock && n == 1)) {
                EXPECT_EQ(error, QStringLiteral("I/O error 1117"));
            } else if (call == Call::Lock) {
                EXPECT_EQ(error, QString()) << "the unlock's failure told as Write's";
            }
            ASSERT_LT(n, 20);
        }
    }
}

// Create typed file over enough persons for several writes, each failing in
// turn: the typed file ends with its last whole record, the records are the
// first persons of the text file, the text file is untouched.
TEST_F(FaultsTest, ConversionLeavesWholeRecordsOfTheFirstPersons)
{
    QByteArray text, records;
    for (int i = 0; i < 1500; ++i) {
        text += textOf(personLines(i));
        records += recordBytes(personLines(i));
    }
    const QByteArray old = records.left(5 * 108);
    writeBytes("f1.txt", text);
    const Sweep sweeps[] = {
        {Call::Write, Fault::ShortThenFull}, {Call::Write, Fault::Full}, {Call::Write, Fault::Failing},
        {Call::Truncate, Fault::Failing},    {Call::Read, Fault::Failing},
    };
    int cutBack = 0;
    for (const Sweep &s : sweeps) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << name(s.fault) << " at call " << n << " of kind " << int(s.call));
            writeBytes("f2.txt", old);
            f2.reset();
            QString error;
            bool fired;
            {
                Plan plan(s.call, n, s.fault);
                error = raised([&] { create_tip_file(f1, f2); });
                fired = plan.fired();
            }
            const QByteArray now = readBytes("f2.txt");
            EXPECT_EQ(readBytes("f1.txt"), text);
            if (!fired) {
                EXPECT_GT(n, 1) << "the conversion made no such call";
                EXPECT_EQ(error, QString());
                EXPECT_EQ(now, records);
                break;
            }
            EXPECT_EQ(error, message(s.call, s.fault));
            if (s.call == Call::Truncate && n == 1) {
                // Emptying failed: the old file stays and the typed file is closed.
                EXPECT_EQ(now, old);
                EXPECT_FALSE(f2.isOpen());
            } else {
                EXPECT_EQ(now.size() % 108, 0) << now.size();
                EXPECT_EQ(now, records.left(now.size()));
                EXPECT_TRUE(f2.isOpen());
                cutBack += s.fault == Fault::ShortThenFull;
            }
            // The fault gone, the next conversion rebuilds the file whole.
            EXPECT_EQ(raised([&] { create_tip_file(f1, f2); }), QString());
            EXPECT_EQ(readBytes("f2.txt"), records);
            ASSERT_LT(n, 40);
        }
    }
    EXPECT_GE(cutBack, 2);  // the short writes did tear records that had to go
}

// Load test data with its reads failing: the failed load uses no record and
// moves nothing, so the next load gives the record it would have given.
TEST_F(FaultsTest, FailedLoadSkipsNoRecord)
{
    QByteArray file;
    for (int i = 0; i < 3; ++i)
        file += recordBytes(personLines(i));
    writeBytes("f2.txt", file);
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        f2.reset();
        QByteArray loaded;
        QStringList errors;
        bool fired;
        {
            Plan plan(Call::Read, n, Fault::Failing);
            for (int load = 0; load < 4; ++load) {
                try {
                    const Tzapis::Bytes b = readZapis(f2).toBytes();
                    loaded += QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
                } catch (const rtl::InOutError &e) {
                    errors << e.message();
                }
            }
            fired = plan.fired();
        }
        EXPECT_EQ(loaded, file);
        if (!fired)
            break;
        EXPECT_EQ(errors, (QStringList{"I/O error 1117"}));
        ASSERT_LT(n, 10);
    }
}

// A FIFO or a socket in a person file's place is refused at once, where
// opening it would wait for a writer for ever; devices open as before.
TEST_F(FaultsTest, FifoAndSocketAreRefusedDevicesAreNot)
{
    ASSERT_EQ(::mkfifo("f1.txt", 0644), 0);
    ASSERT_EQ(::mkfifo("f2.txt", 0644), 0);
    EXPECT_EQ(ioCode([&] { f1.reset(); }), ENXIO);
    EXPECT_EQ(ioCode([&] { f1.append(); }), ENXIO);
    EXPECT_EQ(ioCode([&] { f2.reset(); }), ENXIO);
    EXPECT_EQ(ioCode([&] { writePerson(f1, personLines(0)); }), ENXIO);
    EXPECT_EQ(rtl::InOutError(ENXIO).message(), "I/O error 6");
    ASSERT_TRUE(QFile::remove("f1.txt"));
    writeBytes("f1.txt", textOf(personLines(0)));
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), ENXIO);
    EXPECT_FALSE(f2.isOpen());
    EXPECT_FALSE(QFileInfo("f2.txt").isFile());

    ASSERT_TRUE(QFile::remove("f2.txt"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "f2.txt");
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    EXPECT_EQ(ioCode([&] { f2.reset(); }), ENXIO);
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), ENXIO);
    ::close(sock);

    ASSERT_TRUE(QFile::remove("f2.txt"));
    ASSERT_EQ(::symlink("/dev/null", "f2.txt"), 0);
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), 0);  // written away, as before
    ASSERT_TRUE(QFile::remove("f1.txt"));
    ASSERT_EQ(::symlink("/dev/null", "f1.txt"), 0);
    EXPECT_EQ(ioCode([&] { writePerson(f1, personLines(0)); }), 0);
}

// f2.txt a second name of f1.txt: the conversion, which locks f1.txt before
// it opens f2.txt, must not wait for itself. Any wait calls the wait hook
// at its first refusal, under a limit no stall comes near; in a child, so
// that a wait for itself ends there.
TEST_F(FaultsTest, OneFileUnderBothNamesDoesNotWaitForItself)
{
    writeBytes("f1.txt", textOf(personLines(0)));
    ASSERT_EQ(::symlink("f1.txt", "f2.txt"), 0);
    constexpr int waited = 3;
    Child conversion("the conversion over one file under both names", [] {
        rtl::setLockWaitLimit(std::chrono::seconds(60));
        rtl::setLockWaitHook([] { ::_exit(waited); });
        rtl::TextFile t;
        rtl::RecordFile r(Tzapis::size);
        t.assign("f1.txt");
        r.assign("f2.txt");
        ioCode([&] { create_tip_file(t, r); });
        return 0;
    });
    EXPECT_EQ(conversion.wait(), 0)
        << "the conversion waited for itself";
}
