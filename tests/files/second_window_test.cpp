// Two windows of the program on one folder share f1.txt and f2.txt. While
// an action uses a person file, a second window must be kept out of it:
// out of the text file while a person is half written, out of the typed
// file while it is emptied and rebuilt. Shown at every call of the action
// that uses the file, through the system-call seam; and what the second
// window sees at one such call on a file system without locks: the harm
// the locks are there to prevent.

#include "fault_plan.h"
#include "files/unit4.h"
#include "held_elsewhere.h"
#include "rtl/syscalls.h"
#include "workdir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <vector>

namespace {


// Person i; every field follows from i.
std::array<QString, 6> personLines(int i)
{
    return {QStringLiteral("Фамилия%1").arg(i), QStringLiteral("Имя%1").arg(i), QStringLiteral("Весы"),
            QString::number(1950 + i), QString::number(1 + i % 12), QString::number(1 + i % 28)};
}

QByteArray textOfPersons(int from, int to)
{
    QByteArray text;
    for (int i = from; i < to; ++i)
        text += textOf(personLines(i));
    return text;
}

QByteArray recordBytes(const Tzapis::Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

QByteArray recordsOfPersons(int from, int to)
{
    QByteArray records;
    for (int i = from; i < to; ++i)
        records += recordBytes(recordOf(personLines(i)));
    return records;
}

QByteArray recordAt(const QByteArray &file, qsizetype k)
{
    return file.mid(k * qsizetype(Tzapis::size), qsizetype(Tzapis::size));
}

// What a second window is told when it asks for a lock of its own on the
// file at once: 0 when it is given, else the errno of the refusal.
int lockOfAnotherWindow(const char *name, int operation)
{
    return HeldElsewhere(name, operation).refusal();
}

// At each call of the given kinds, the second window asks for its lock.
// Writes reach the file a few bytes at a time, so that it also asks with a
// person, or a record, half written. Without locks, every flock of the file
// layer is answered ENOLCK, as on a file system that keeps none, and the
// action goes on unlocked.
class SecondWindowAsks : public rtl::sys::Faults {
public:
    SecondWindowAsks(const char *file, int operation, std::vector<Call> at, bool locks)
        : file_(file), operation_(operation), at_(std::move(at)), locks_(locks)
    {
        rtl::sys::setFaults(this);
    }
    ~SecondWindowAsks() override { rtl::sys::setFaults(nullptr); }
    SecondWindowAsks(const SecondWindowAsks &) = delete;
    SecondWindowAsks &operator=(const SecondWindowAsks &) = delete;

    int before(Call call, std::size_t &size) override
    {
        if (call == Call::Lock && !locks_)
            return ENOLCK;
        if (call == Call::Write && size > 8)
            size = 8;
        if (std::find(at_.begin(), at_.end(), call) != at_.end())
            answers.push_back({call, lockOfAnotherWindow(file_, operation_)});
        return 0;
    }

    struct Answer {
        Call call;
        int err;
    };
    std::vector<Answer> answers;  // in the order of the calls

private:
    const char *file_;
    int operation_;
    std::vector<Call> at_;
    bool locks_;
};

}  // namespace

using SecondWindow = PersonFiles;

// Each action's locks, row by row: the file, the calls of the action that
// use it, and the lock a second window would need that must conflict with
// the action's own. Write holds f1.txt exclusive: no conversion reads the
// person half written. Create typed file holds f1.txt shared (no person is
// appended under its reading) and f2.txt exclusive while it empties and
// writes it (no Load and no other conversion in it). Load holds f2.txt
// shared: no conversion empties it under the record read. Without locks
// the same second window is let in at every one of these calls.
TEST_F(SecondWindow, IsKeptOutOfEachFileWhileAnActionUsesIt)
{
    const QByteArray text = textOfPersons(0, 3);
    const QByteArray records = recordsOfPersons(0, 3);
    const struct {
        const char *action;
        const char *file;
        std::vector<Call> at;
        int operation;  // the second window's lock
        std::function<void(rtl::TextFile &, rtl::RecordFile &)> run;
    } rows[] = {
        {"Write to text file", "f1.txt", {Call::Write}, LOCK_SH,
         [](rtl::TextFile &f1, rtl::RecordFile &) { writePerson(f1, personLines(3)); }},
        {"Create typed file", "f1.txt", {Call::Read}, LOCK_EX,
         [](rtl::TextFile &f1, rtl::RecordFile &f2) { create_tip_file(f1, f2); }},
        {"Create typed file", "f2.txt", {Call::Truncate, Call::Write}, LOCK_SH,
         [](rtl::TextFile &f1, rtl::RecordFile &f2) { create_tip_file(f1, f2); }},
        {"Load test data", "f2.txt", {Call::Read}, LOCK_EX,
         [](rtl::TextFile &, rtl::RecordFile &f2) { readZapis(f2); }},
    };
    for (const auto &row : rows) {
        for (const bool locks : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.action << ", " << row.file << ", "
                                            << (locks ? "locks" : "no locks (flock answers ENOLCK)"));
            writeBytes("f1.txt", text);
            writeBytes("f2.txt", records);
            f1.close();
            f2.reset();  // as the window opens it at its start
            std::vector<SecondWindowAsks::Answer> answers;
            {
                SecondWindowAsks second(row.file, row.operation, row.at, locks);
                EXPECT_EQ(ioCode([&] { row.run(f1, f2); }), 0);
                answers = second.answers;
            }
            // Every kind of call of the row was met, so no row passes by
            // asking nothing.
            for (const Call call : row.at)
                EXPECT_TRUE(std::any_of(answers.begin(), answers.end(),
                                        [&](const SecondWindowAsks::Answer &a) { return a.call == call; }))
                    << "no " << callName(call) << " met";
            const int expected = locks ? EWOULDBLOCK : 0;
            const auto wrong = std::count_if(answers.begin(), answers.end(),
                                             [&](const SecondWindowAsks::Answer &a) { return a.err != expected; });
            const auto first = std::find_if(answers.begin(), answers.end(),
                                            [&](const SecondWindowAsks::Answer &a) { return a.err != expected; });
            EXPECT_EQ(wrong, 0) << "of " << answers.size() << " asks; the first at "
                                << (first == answers.end() ? "?" : callName(first->call)) << " (ask "
                                << first - answers.begin() + 1 << "): "
                                << (first == answers.end() ? "" : first->err == 0 ? "let in" : std::strerror(first->err));
        }
    }
}

namespace {

// A file system without locks: every flock is answered ENOLCK. The writes
// of the action under way reach the file piece bytes at a time (0: as they
// come), and at its nth call of one kind, before the call runs, a second
// window's steps run once from inside this hook. Their own calls run as
// they come.
class Unlocked : public rtl::sys::Faults {
public:
    Unlocked(std::size_t piece, Call at, int nth, std::function<void()> meanwhile)
        : piece_(piece), at_(at), nth_(nth), meanwhile_(std::move(meanwhile))
    {
        rtl::sys::setFaults(this);
    }
    ~Unlocked() override { rtl::sys::setFaults(nullptr); }
    Unlocked(const Unlocked &) = delete;
    Unlocked &operator=(const Unlocked &) = delete;

    int before(Call call, std::size_t &size) override
    {
        if (call == Call::Lock)
            return ENOLCK;
        if (inside_)
            return 0;
        if (call == Call::Write && piece_ != 0 && size > piece_)
            size = piece_;
        if (call == at_ && ++seen_ == nth_) {
            inside_ = true;
            meanwhile_();
            inside_ = false;
            ran = true;
        }
        return 0;
    }

    bool ran = false;

private:
    std::size_t piece_;
    Call at_;
    int nth_;
    std::function<void()> meanwhile_;
    bool inside_ = false;
    int seen_ = 0;
};

// The second window: its own file objects on the same names.
struct OtherWindow {
    OtherWindow()
    {
        f1.assign("f1.txt");
        f2.assign("f2.txt");
    }
    // Load until the end: the records and the error that ended the loads.
    // The files here hold a few records; a Load that never ends is a fault.
    QByteArray loadAll(int &endCode)
    {
        QByteArray loaded;
        for (int n = 0; n < 100; ++n) {
            Tzapis z;
            endCode = ioCode([&] { z = readZapis(f2); });
            if (endCode != 0)
                return loaded;
            loaded += recordBytes(z.toBytes());
        }
        ADD_FAILURE() << "Load found no end after 100 records";
        return loaded;
    }

    rtl::TextFile f1;
    rtl::RecordFile f2{Tzapis::size};
};

}  // namespace

// The two below do not test the locks: every flock is answered ENOLCK, as
// on a file system that keeps none, so they pass with the locking gone
// too. They show what a second window meets there: half-done work, at the
// very calls where the test above finds it kept out where locks are kept.
// (In one process the second window's locks would be taken as covered by
// the action's own, one process being one window: the harm can only be
// shown without locks.)

// A conversion in the second window while Write has sent part of a person,
// on a file system without locks: the half person is the last record of
// f2.txt, and Load gives it.
TEST_F(SecondWindow, OnAFileSystemWithoutLocksTheSecondWindowMakesARecordOfHalfAPerson)
{
    const QByteArray before = textOfPersons(0, 3);
    const auto person = personLines(3);
    const QByteArray after = before + textOf(person);
    writeBytes("f1.txt", before);
    writeBytes("f2.txt", recordsOfPersons(0, 3));
    constexpr std::size_t piece = 8;
    // The write after which about half the person is in the file.
    const int cut = int(textOf(person).size()) / 2 / int(piece) + 1;
    QByteArray textSeen, typedMade, loaded;
    int convertCode = -1, loadEnd = -1;
    Unlocked unlocked(piece, Call::Write, cut, [&] {
        textSeen = readBytes("f1.txt");
        OtherWindow other;
        convertCode = ioCode([&] { create_tip_file(other.f1, other.f2); });
        typedMade = readBytes("f2.txt");
        loaded = other.loadAll(loadEnd);
    });
    EXPECT_EQ(ioCode([&] { writePerson(f1, person); }), 0);
    ASSERT_TRUE(unlocked.ran) << "write " << cut << " never came";
    // The other window met the person half written ...
    EXPECT_GT(textSeen.size(), before.size());
    EXPECT_LT(textSeen.size(), after.size());
    EXPECT_EQ(textSeen, after.left(textSeen.size()));
    // ... and made a record of it, the last of f2.txt, that is not the person.
    EXPECT_EQ(convertCode, 0);
    ASSERT_EQ(typedMade.size(), 4 * qsizetype(Tzapis::size));
    EXPECT_EQ(typedMade.left(3 * qsizetype(Tzapis::size)), recordsOfPersons(0, 3));
    EXPECT_NE(recordAt(typedMade, 3), recordBytes(recordOf(person)));
    // Load gives that record as a person.
    EXPECT_EQ(loaded, typedMade);
    EXPECT_EQ(loadEnd, rtl::io::ReadBeyondEof);
    // The tear was of the other window's seeing only: f1.txt ends whole, and
    // a conversion now gives every person.
    EXPECT_EQ(readBytes("f1.txt"), after);
    OtherWindow later;
    EXPECT_EQ(ioCode([&] { create_tip_file(later.f1, later.f2); }), 0);
    EXPECT_EQ(readBytes("f2.txt"), recordsOfPersons(0, 4));
}

// Load in the second window while Create typed file has emptied f2.txt and
// not yet written it again, on a file system without locks: the next
// record, there before the conversion and after it, is read beyond the end.
TEST_F(SecondWindow, OnAFileSystemWithoutLocksTheSecondWindowLosesTheRecordsDuringAConversion)
{
    writeBytes("f1.txt", textOfPersons(0, 4));
    writeBytes("f2.txt", recordsOfPersons(0, 3));  // an older conversion
    OtherWindow other;
    other.f2.reset();
    Tzapis first;
    ASSERT_EQ(ioCode([&] { first = readZapis(other.f2); }), 0);
    ASSERT_EQ(recordBytes(first.toBytes()), recordsOfPersons(0, 1));
    QByteArray typedSeen;
    int loadCode = -1;
    // The first write of the conversion's records comes after f2.txt was
    // emptied.
    Unlocked unlocked(0, Call::Write, 1, [&] {
        typedSeen = readBytes("f2.txt");
        loadCode = ioCode([&] { readZapis(other.f2); });
    });
    EXPECT_EQ(ioCode([&] { create_tip_file(f1, f2); }), 0);
    ASSERT_TRUE(unlocked.ran) << "the conversion wrote nothing";
    EXPECT_EQ(typedSeen, QByteArray());
    EXPECT_EQ(loadCode, rtl::io::ReadBeyondEof);
    EXPECT_EQ(readBytes("f2.txt"), recordsOfPersons(0, 4));
}
