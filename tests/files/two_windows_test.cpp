// Two windows of the program on one folder are two processes sharing f1.txt
// and f2.txt. One keeps appending persons while the others convert and load:
// with the locks, nobody ever sees half a person; without them, the same
// checks catch the torn persons at once, which shows the checks can see them.
// Besides what the scheduler makes of them, the processes meet at planned
// points, so that the meetings the checks need happen on any machine, a
// busy builder with one processor too.

#include "files/unit4.h"
#include "rtl/filelock.h"
#include "rtl/syscalls.h"
#include "workdir.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace {

using rtl::sys::Call;
using namespace std::chrono_literals;

constexpr int total = 1000;  // persons the appender writes
constexpr int checkerCount = 2;

// ------------------------------------------------------------ the persons

// Person i is told by the number in its surname; every other field follows
// from i, so a record with any field from elsewhere is caught.
std::array<QString, 6> personLines(int i)
{
    static const char16_t *const signs[12] = {u"Овен",   u"Телец",    u"Близнецы", u"Рак",
                                              u"Лев",    u"Дева",     u"Весы",     u"Скорпион",
                                              u"Стрелец", u"Козерог", u"Водолей",  u"Рыбы"};
    return {QStringLiteral("Фамилия") + QString::number(i) + QString(i % 7, QChar(u'ъ')),
            QChar(char16_t(u'А' + i % 32)) + QStringLiteral("мя") + QString::number(7 * i % 1000),
            QString::fromUtf16(signs[i % 12]),
            QString::number(1900 + i % 120),
            QString::number(1 + i % 12),
            QString::number(1 + 7 * i % 28)};
}

const std::vector<Tzapis::Bytes> &expectedRecords()
{
    static const std::vector<Tzapis::Bytes> records = [] {
        std::vector<Tzapis::Bytes> out;
        for (int i = 0; i < total; ++i)
            out.push_back(recordOf(personLines(i)));
        return out;
    }();
    return records;
}

// The i of the surname text, -1 when it is not "Фамилия<i>..." with i in range.
int numberInSurname(QByteArrayView famil)
{
    static const QByteArray prefix = cp("Фамилия");
    if (!famil.startsWith(prefix))
        return -1;
    int i = 0;
    qsizetype at = prefix.size();
    if (at == famil.size() || famil[at] < '0' || famil[at] > '9')
        return -1;
    for (; at < famil.size() && famil[at] >= '0' && famil[at] <= '9'; ++at)
        if ((i = i * 10 + (famil[at] - '0')) >= total)
            return -1;
    return i;
}

// The person a record holds whole, or -1.
int personOf(const unsigned char *record)
{
    const unsigned length = record[0] < 30 ? record[0] : 30;
    const int i = numberInSurname(QByteArrayView(reinterpret_cast<const char *>(record) + 1, length));
    if (i < 0 || std::memcmp(record, expectedRecords()[std::size_t(i)].data(), Tzapis::size) != 0)
        return -1;
    return i;
}

bool isZero(const unsigned char *record)
{
    return std::all_of(record, record + Tzapis::size, [](unsigned char b) { return b == 0; });
}

std::string describe(const unsigned char *record)
{
    Tzapis::Bytes bytes;
    std::memcpy(bytes.data(), record, Tzapis::size);
    const Tzapis z = Tzapis::fromBytes(bytes);
    return "{" + z.famil.toString().toStdString() + ", " + z.name.toString().toStdString() + ", " +
           z.znak.toString().toStdString() + ", " + std::to_string(z.god) + ", " + std::to_string(z.mesac) +
           ", " + std::to_string(z.date) + "}";
}

// -------------------------------------------- what the processes share

enum Fault {
    TornLoad,            // Load gave a record that is no whole person
    EmptyLoad,           // ... nor anything: zeros where no record was written
    MisplacedLoad,       // a whole person, but not the one of its position
    LoadError,           // Load failed with other than "read beyond end"
    ConversionError,     // Create typed file failed
    SnapshotLength,      // f2.txt not a whole number of records
    HalfPersonAtEnd,     // f2.txt ends with a record that is no whole person
    TornSnapshotRecord,  // ... or has one before its last
    EmptySnapshotRecord, // ... or zeros where no record was written
    SnapshotOutOfOrder,  // f2.txt is not persons 0, 1, 2 ... as appended
    Shrank,              // fewer records than an earlier look found
    SnapshotUnlocked,    // the lock was asked for and not given
    faultKinds
};

const char *const faultNames[faultKinds] = {"torn record loaded",
                                            "zero record loaded",
                                            "record loaded at the wrong position",
                                            "load error",
                                            "conversion error",
                                            "f2.txt length not a multiple of 108",
                                            "half a person as the last record of f2.txt",
                                            "torn record inside f2.txt",
                                            "zero record in f2.txt",
                                            "f2.txt records out of order",
                                            "f2.txt shorter than seen before",
                                            "f2.txt not locked"};

struct CheckerStats {
    int seen;                // the most records f2.txt was seen with
    int rounds;              // conversions, each followed by a look at f2.txt and a pass of loads
    int midwayConversions;   // f2.txt looked at held some persons but not yet all
    int overlappedRounds;    // the whole round ran while the appender was appending
    long recordsLoaded;
    int faults[faultKinds];
    char notes[2048];  // the first faults, described
    int notesLength;
    int failure;  // what stopped the process, see the exit codes below

    void note(Fault kind, const char *format, ...)
    {
        ++faults[kind];
        const int room = int(sizeof notes) - notesLength - 1;  // one line end kept free
        if (room <= 1)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(notes + notesLength, std::size_t(room), format, args);
        va_end(args);
        notesLength += n < 0 ? 0 : n < room ? n : room - 1;
        notes[notesLength++] = '\n';
        notes[notesLength] = '\0';
    }
    int faultTotal() const
    {
        int n = 0;
        for (const int f : faults)
            n += f;
        return n;
    }
};

// Where one checker stands, for the planned meetings.
struct CheckerSteps {
    std::atomic<int> roundsStarted{0};  // the current round's number
    std::atomic<int> roundsDone{0};
    std::atomic<int> textLockTries{0};  // a conversion's flock calls on f1.txt, in all
    std::atomic<int> textLockRound{0};  // the round of the latest of them
    std::atomic<bool> parked{false};   // waiting at the gate, between rounds
    std::atomic<bool> stopped{false};  // gone, however: nobody waits for it
};

struct Shared {
    std::atomic<int> appended{0};
    std::atomic<bool> appenderDone{false};
    CheckerSteps steps[checkerCount];
    // Without locks: checker 1 starts no round while this is set.
    std::atomic<bool> gateClosed{false};
    // Without locks, the last rounds: checker 0 holds a loaded record and
    // waits for checker 1 to empty f2.txt, then looks again.
    std::atomic<bool> looking{false};
    std::atomic<int> emptied{0};
    std::atomic<int> looked{0};
    int appenderError = 0;  // the I/O error code that stopped the appender
    long appendMs = 0;      // how long the 1 000 appends took
    CheckerStats checkers[checkerCount] = {};
};

// In memory every process sees: made before the forks, unmapped by the test.
class SharedMemory {
public:
    SharedMemory()
    {
        void *p = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED)
            shared_ = new (p) Shared;
    }
    ~SharedMemory()
    {
        if (shared_) {
            shared_->~Shared();
            ::munmap(shared_, sizeof(Shared));
        }
    }
    Shared *get() const { return shared_; }

private:
    Shared *shared_ = nullptr;
};

// ----------------------------------------------------- planned conditions

// Until ready() holds; no limit of its own: a process that is gone is
// waited for no more through the stopped flags, and the test kills every
// process still running at its time limit.
template <typename Ready>
void waitUntil(Ready ready)
{
    while (!ready())
        std::this_thread::sleep_for(200us);
}

// The system as one process sees it. Without locks every flock fails, as
// on a file system that has none. The rest slows the appender down: each
// write reaches the file a few bytes at a time, and each opening of f1
// waits, giving the others their turn.
class Conditions : public rtl::sys::Faults {
public:
    bool locks = true;
    std::size_t piece = 0;  // bytes a write takes at most; 0 for all
    std::chrono::microseconds pause{0};
    // fdatasync takes milliseconds on a busy disk, and the disk is not what
    // is tested here: EINVAL is the answer of a device with nothing to sync.
    bool sync = true;

    Conditions()
    {
        // The planned meetings keep a process waiting for the others' lock
        // longer than a window would wait; the locks, not their limit, are
        // tested here.
        rtl::setLockWaitLimit(60s);
    }

    int before(Call call, std::size_t &size) override
    {
        meet(call);
        if (call == Call::Lock && !locks)
            return ENOLCK;
        if (call == Call::Sync && !sync)
            return EINVAL;
        if (call == Call::Write && piece != 0 && size > piece)
            size = piece;
        if ((call == Call::Write || call == Call::Open) && pause > 0us)
            std::this_thread::sleep_for(pause);
        return 0;
    }

protected:
    virtual void meet(Call) {}
};

// Persons the appender stops in the middle of, with their first bytes in
// f1.txt, until the checkers have met them: enough for the checks below,
// each with persons before and after it.
bool isMeetingPoint(int person) { return person > 0 && person % 50 == 0; }

// The appender's meetings. With locks, at a meeting point: each checker's
// conversion tries the lock on f1.txt twice (so it was refused while the
// person was half written), and finishes its round before the next person
// begins: a conversion midway through the appends.
// Without locks: checker 1 held at its gate, checker 0 makes one whole
// round alone over the half person.
class AppenderConditions : public Conditions {
public:
    AppenderConditions(Shared &s, bool withLocks) : s_(s) { locks = withLocks; }
    int person = -1;  // the one being written

protected:
    void meet(Call call) override
    {
        if (call == Call::Open) {  // a person begins: f1.txt opened for it
            writes_ = 0;
            if (awaiting_) {
                for (int c = 0; c < checkerCount; ++c)
                    waitUntil([&] { return stopped(c) || s_.steps[c].roundsDone.load() >= round_[c]; });
                awaiting_ = false;
            }
        }
        if (call != Call::Write || ++writes_ != 2 || !isMeetingPoint(person))
            return;
        if (locks) {
            int base[checkerCount];
            for (int c = 0; c < checkerCount; ++c)
                base[c] = s_.steps[c].textLockTries.load();
            for (int c = 0; c < checkerCount; ++c) {
                waitUntil([&] { return stopped(c) || s_.steps[c].textLockTries.load() >= base[c] + 2; });
                round_[c] = s_.steps[c].textLockRound.load();
            }
            awaiting_ = true;
        } else {
            s_.gateClosed.store(true);
            waitUntil([&] { return stopped(1) || s_.steps[1].parked.load(); });
            const int base = s_.steps[0].roundsStarted.load();
            waitUntil([&] { return stopped(0) || s_.steps[0].roundsDone.load() > base; });
            s_.gateClosed.store(false);
        }
    }

private:
    bool stopped(int c) const { return s_.steps[c].stopped.load(); }

    Shared &s_;
    int writes_ = 0;
    bool awaiting_ = false;  // the rounds met are to be finished
    int round_[checkerCount] = {};
};

// A checker's meetings: its conversion's tries for the lock on f1.txt
// counted (the flock calls before it opens f2.txt); without locks, checker
// 1, once it has emptied f2.txt in its last round, lets checker 0 look first.
class CheckerConditions : public Conditions {
public:
    CheckerConditions(Shared &s, int c, bool withLocks) : s_(s), c_(c) { locks = withLocks; }

    void converting(bool on)
    {
        converting_ = on;
        opens_ = 0;
    }
    bool lastRound = false;

protected:
    void meet(Call call) override
    {
        if (converting_ && call == Call::Open)
            ++opens_;
        if (converting_ && call == Call::Lock && opens_ == 1) {
            CheckerSteps &steps = s_.steps[c_];
            steps.textLockRound.store(steps.roundsStarted.load());
            steps.textLockTries.fetch_add(1);
        }
        if (emptying_) {  // the first call after the truncate: f2.txt is empty
            emptying_ = false;
            if (s_.looking.load()) {
                const int base = s_.looked.load();
                s_.emptied.fetch_add(1);
                waitUntil([&] { return s_.steps[0].stopped.load() || s_.looked.load() > base; });
            }
        }
        if (call == Call::Truncate && c_ == 1 && !locks && lastRound)
            emptying_ = true;
    }

private:
    Shared &s_;
    int c_;
    bool emptying_ = false;
    bool converting_ = false;
    int opens_ = 0;
};

// Exit codes of a child process.
constexpr int ChildIoError = 10;
constexpr int ChildOtherError = 11;

// ---------------------------------------------------- the two windows

void appender(Shared &s, bool locks)
{
    // Each person takes about a millisecond, most of it with the person half
    // written: the conversions meet the appends as they come, beside the
    // planned meetings.
    AppenderConditions conditions(s, locks);
    conditions.piece = 16;
    conditions.pause = 50us;
    conditions.sync = false;
    rtl::sys::setFaults(&conditions);
    rtl::TextFile f1;
    f1.assign("f1.txt");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < total; ++i) {
        conditions.person = i;
        writePerson(f1, personLines(i));
        s.appended.store(i + 1);
    }
    f1.close();
    s.appendMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// One round: Create typed file, then the whole of f2.txt under the lock Load
// takes, then Load until the end. Every record must be a whole person, and,
// the persons being appended in order, record k must be person k. The
// conversions run one at a time over a text file that only grows, so f2.txt
// only grows too: fewer records than seen before is a rebuild caught half
// done, emptied and not yet written.
void checkRound(Shared &s, int c, bool last, bool locks, CheckerConditions &conditions, rtl::TextFile &f1,
                rtl::RecordFile &f2)
{
    CheckerStats &st = s.checkers[c];
    CheckerSteps &steps = s.steps[c];
    const bool appendingBefore = !s.appenderDone.load();
    const int round = ++st.rounds;
    struct Done {
        CheckerSteps &steps;
        ~Done() { steps.roundsDone.fetch_add(1); }
    } done{steps};
    steps.roundsStarted.fetch_add(1);
    conditions.converting(true);
    try {
        create_tip_file(f1, f2);
    } catch (const rtl::InOutError &e) {
        conditions.converting(false);
        st.note(ConversionError, "round %d: conversion failed with %d", round, e.code());
        return;
    }
    conditions.converting(false);
    {
        const rtl::FileLock reading = f2.lock(rtl::FileLock::Shared);
        if (locks && !reading.held())
            st.note(SnapshotUnlocked, "round %d: no shared lock on f2.txt", round);
        const QByteArray bytes = readBytes("f2.txt");
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        const qsizetype records = bytes.size() / qsizetype(Tzapis::size);
        if (bytes.size() % qsizetype(Tzapis::size) != 0)
            st.note(SnapshotLength, "round %d: f2.txt is %lld bytes", round, static_cast<long long>(bytes.size()));
        for (qsizetype k = 0; k < records; ++k) {
            const unsigned char *record = data + k * qsizetype(Tzapis::size);
            const int i = personOf(record);
            if (i < 0)
                st.note(isZero(record) ? EmptySnapshotRecord
                        : k == records - 1 ? HalfPersonAtEnd
                                           : TornSnapshotRecord,
                        "round %d: f2.txt record %lld of %lld is %s", round, static_cast<long long>(k),
                        static_cast<long long>(records), describe(record).c_str());
            else if (i != k)
                st.note(SnapshotOutOfOrder, "round %d: f2.txt record %lld is person %d", round,
                        static_cast<long long>(k), i);
        }
        if (records < st.seen)
            st.note(Shrank, "round %d: f2.txt has %lld records, %d before", round, static_cast<long long>(records),
                    st.seen);
        st.seen = std::max(st.seen, int(records));
        if (records > 0 && records < total)
            ++st.midwayConversions;
    }
    // Without locks, checker 0's last round: with one record loaded and more
    // to come, f2.txt is emptied by checker 1's last conversion.
    const bool waitForEmptying = !locks && last && c == 0 && st.seen >= 2;
    int k = 0;
    for (;; ++k) {
        Tzapis z;
        if (waitForEmptying && k == 1) {
            const int base = s.emptied.load();
            s.looking.store(true);
            waitUntil([&] { return s.steps[1].stopped.load() || s.emptied.load() > base; });
        }
        try {
            z = readZapis(f2);
        } catch (const rtl::InOutError &e) {
            if (e.code() != rtl::io::ReadBeyondEof)
                st.note(LoadError, "round %d: load of record %d failed with %d", round, k, e.code());
            if (s.looking.exchange(false))
                s.looked.fetch_add(1);
            break;
        }
        if (s.looking.exchange(false))
            s.looked.fetch_add(1);
        ++st.recordsLoaded;
        const Tzapis::Bytes bytes = z.toBytes();
        const int i = personOf(bytes.data());
        if (i < 0)
            st.note(isZero(bytes.data()) ? EmptyLoad : TornLoad, "round %d: loaded record %d is %s", round, k,
                    describe(bytes.data()).c_str());
        else if (i != k)
            st.note(MisplacedLoad, "round %d: loaded record %d is person %d", round, k, i);
    }
    if (k < st.seen)
        st.note(Shrank, "round %d: loads ended after %d records, %d seen before", round, k, st.seen);
    st.seen = std::max(st.seen, k);
    if (appendingBefore && !s.appenderDone.load())
        ++st.overlappedRounds;
}

void checker(Shared &s, int c, bool locks)
{
    CheckerSteps &steps = s.steps[c];
    struct Stopped {
        CheckerSteps &steps;
        ~Stopped() { steps.stopped.store(true); }
    } stopped{steps};
    CheckerConditions conditions(s, c, locks);
    rtl::sys::setFaults(&conditions);
    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign("f1.txt");
    f2.assign("f2.txt");
    // One more round once the appender is done: the last persons too.
    for (bool last = false; !last;) {
        // Checker 1 waits at the gate while checker 0 has a round alone; a
        // flag stored before the gate is read (and read after the gate is
        // closed) tells the appender for certain that no round is under way.
        for (; c == 1;) {
            steps.parked.store(false);
            if (!s.gateClosed.load() || s.appenderDone.load())
                break;
            steps.parked.store(true);
            waitUntil([&] { return !s.gateClosed.load() || s.appenderDone.load(); });
        }
        last = s.appenderDone.load();
        if (!locks && last && c == 1)  // its last conversion empties f2.txt under checker 0's loads
            waitUntil([&] { return s.steps[0].stopped.load() || s.looking.load(); });
        conditions.lastRound = last;
        checkRound(s, c, last, locks, conditions, f1, f2);
        // A breath between rounds, as a window has between clicks: two
        // checkers never resting would take both processors from the appender.
        std::this_thread::sleep_for(1ms);
    }
}

// The forked processes; any still running when this ends are killed.
class Children {
public:
    ~Children()
    {
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Runs fn in a child that never returns into the test program; false
    // when fork failed.
    template <typename Fn>
    bool start(Fn fn, int *failure)
    {
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            int code = 0;
            try {
                fn();
            } catch (const rtl::InOutError &e) {
                *failure = e.code();
                code = ChildIoError;
            } catch (...) {
                code = ChildOtherError;
            }
            ::_exit(code);
        }
        pids_.push_back(pid);
        return true;
    }

    // Waits for every child, in order, up to limit in all. Each one's exit
    // status; 128 + the signal for one killed; -1 for one still running at
    // the limit, killed then.
    std::vector<int> wait(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::vector<int> statuses;
        for (const pid_t pid : pids_) {
            int status = 0;
            pid_t done;
            while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            if (done == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                statuses.push_back(-1);
            } else if (done < 0) {
                statuses.push_back(-2);
            } else {
                statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
        }
        pids_.clear();
        return statuses;
    }

private:
    std::vector<pid_t> pids_;
};

}  // namespace

class TwoWindows : public WorkDir {
protected:
    void SetUp() override
    {
        WorkDir::SetUp();
        ASSERT_NE(memory.get(), nullptr);
    }

    // Runs the appender and the checkers, tells what they saw, and checks
    // that each of them ended well.
    const Shared &runAll(bool locks)
    {
        Shared &s = *memory.get();
        const Run r = run(s, locks);
        report(locks ? "locks" : "no locks", s, r);
        expectEndedWell(s, r);
        return s;
    }

    SharedMemory memory;

    struct Run {
        std::vector<int> statuses;  // appender, then the checkers
        std::chrono::milliseconds took{};
    };

    // The appender and the checkers on one folder, f1.txt and f2.txt empty
    // at the start, as in a folder the program was just started in.
    Run run(Shared &s, bool locks)
    {
        writeBytes("f1.txt", "");
        writeBytes("f2.txt", "");
        expectedRecords();  // made once, before the forks, for every child
        const auto start = std::chrono::steady_clock::now();
        Children children;
        const bool started = children.start(
            [&] {
                // The checkers stop once this is set, whatever stopped the appender.
                struct Done {
                    Shared &s;
                    ~Done() { s.appenderDone.store(true); }
                } done{s};
                appender(s, locks);
            },
            &s.appenderError);
        for (int c = 0; started && c < checkerCount; ++c)
            if (!children.start([&s, c, locks] { checker(s, c, locks); }, &s.checkers[c].failure))
                ADD_FAILURE() << "fork failed";
        if (!started)
            ADD_FAILURE() << "fork failed";
        Run r;
        r.statuses = children.wait(60s);
        r.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return r;
    }

    static std::string ending(int status)
    {
        switch (status) {
        case -1:
            return "still running at the time limit, killed";
        case -2:
            return "lost";
        case ChildIoError:
            return "stopped by an I/O error";
        case ChildOtherError:
            return "stopped by an exception";
        default:
            return status > 128 ? "killed by signal " + std::to_string(status - 128)
                                : "exit status " + std::to_string(status);
        }
    }

    static void expectEndedWell(const Shared &s, const Run &r)
    {
        ASSERT_EQ(r.statuses.size(), std::size_t(1 + checkerCount));
        EXPECT_EQ(r.statuses[0], 0) << "appender " << ending(r.statuses[0]) << "; I/O error " << s.appenderError
                                    << " after " << s.appended.load() << " persons";
        for (int c = 0; c < checkerCount; ++c)
            EXPECT_EQ(r.statuses[std::size_t(1 + c)], 0)
                << "checker " << c << " " << ending(r.statuses[std::size_t(1 + c)]) << "; I/O error "
                << s.checkers[c].failure << "\n"
                << s.checkers[c].notes;
        EXPECT_EQ(s.appended.load(), total);
    }

    // f1.txt holds every person exactly once, each one's six lines together;
    // returns the persons in the order of the file.
    static std::vector<int> personsInTextFile()
    {
        const QByteArray text = readBytes("f1.txt");
        EXPECT_EQ(text.count("\r\n"), 6 * total);
        std::vector<int> order;
        std::vector<bool> seen(total, false);
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype lineEnd = text.indexOf("\r\n", at);
            const qsizetype surnameEnd = lineEnd < 0 ? text.size() : lineEnd;
            const int i = numberInSurname(QByteArrayView(text).sliced(at, surnameEnd - at));
            const QByteArray expected = i < 0 ? QByteArray() : textOf(personLines(i));
            if (i < 0 || text.mid(at, expected.size()) != expected) {
                ADD_FAILURE() << "no whole person at byte " << at << " of f1.txt: "
                              << rtl::fromCp1251(text.mid(at, 80)).toStdString();
                return order;
            }
            EXPECT_FALSE(seen[std::size_t(i)]) << "person " << i << " twice";
            seen[std::size_t(i)] = true;
            order.push_back(i);
            at += expected.size();
        }
        EXPECT_EQ(order.size(), std::size_t(total));
        return order;
    }

    // A conversion of the final f1.txt gives every person, in its order.
    static void expectFinalConversion(const std::vector<int> &order)
    {
        rtl::TextFile f1;
        rtl::RecordFile f2(Tzapis::size);
        f1.assign("f1.txt");
        f2.assign("f2.txt");
        ASSERT_EQ(ioCode([&] { create_tip_file(f1, f2); }), 0);
        f1.close();
        f2.close();
        const QByteArray bytes = readBytes("f2.txt");
        ASSERT_EQ(bytes.size(), qsizetype(order.size() * Tzapis::size));
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto *record = reinterpret_cast<const unsigned char *>(bytes.constData()) + k * Tzapis::size;
            ASSERT_EQ(personOf(record), order[k]) << "record " << k << " is " << describe(record);
        }
    }

    static void report(const char *what, const Shared &s, const Run &r)
    {
        std::cout << "[ " << what << " ] " << r.took.count() << " ms, the appends " << s.appendMs << " ms\n";
        for (int c = 0; c < checkerCount; ++c) {
            const CheckerStats &st = s.checkers[c];
            std::cout << "  checker " << c << ": " << st.rounds << " conversions (" << st.midwayConversions
                      << " with part of the persons, " << st.overlappedRounds
                      << " rounds wholly during the appends), " << st.recordsLoaded << " records loaded\n";
            for (int f = 0; f < faultKinds; ++f)
                if (st.faults[f] != 0)
                    std::cout << "    " << faultNames[f] << ": " << st.faults[f] << "\n";
            // The first few, to show what a fault looks like.
            const QList<QByteArray> notes = QByteArray(st.notes).split('\n');
            for (qsizetype n = 0; n < notes.size() && n < 4; ++n)
                if (!notes[n].isEmpty())
                    std::cout << "    " << notes[n].toStdString() << "\n";
        }
    }
};

TEST_F(TwoWindows, AppendsAndConversionsNeverSeeHalfAPerson)
{
    const Shared &s = runAll(true);
    for (int c = 0; c < checkerCount; ++c) {
        const CheckerStats &st = s.checkers[c];
        SCOPED_TRACE("checker " + std::to_string(c));
        EXPECT_EQ(st.faultTotal(), 0) << st.notes;
        // The checks mean something only where the conversions met the appends.
        EXPECT_GE(st.midwayConversions, 10);
        EXPECT_GE(st.overlappedRounds, 10);
    }
    const std::vector<int> order = personsInTextFile();
    expectFinalConversion(order);
}

TEST_F(TwoWindows, WithoutLocksTheCheckerSeesHalfAPerson)
{
    const Shared &s = runAll(false);
    // The appender spends most of its time with a person half written, and a
    // conversion then makes the half person its last record.
    int halves = 0, loaded = 0, shrank = 0;
    for (const CheckerStats &st : s.checkers) {
        halves += st.faults[HalfPersonAtEnd];
        loaded += st.faults[TornLoad];
        shrank += st.faults[Shrank];
    }
    EXPECT_GT(halves, 0);
    EXPECT_GT(loaded, 0);
    // And one checker's loads and looks meet the other's rebuilds emptied.
    EXPECT_GT(shrank, 0);
    // The reader's faults are of its own seeing: the one appender still
    // leaves f1.txt whole.
    const std::vector<int> order = personsInTextFile();
    expectFinalConversion(order);
}
