// A file action stopped dead at each of its system calls in turn, as a crash
// or kill -9 stops the program: a child process runs the action and dies at
// its 1st, 2nd, ... call, until one run gets through untouched. After every
// death the person files hold what they held before, or whole persons and
// whole records of the persons at their places; no lock outlives the dead
// process; and the next program's Load, Write and Create typed file work.

#include "child.h"
#include "fault_plan.h"
#include "files/unit4.h"
#include "rtl/syscalls.h"
#include "workdir.h"

#include <QDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <vector>

namespace {


// How the child dies at the chosen call.
enum class Death {
    Exit,         // _exit before the call runs: the process ends there, nothing unwinds
    Kill,         // SIGKILL before the call runs, as kill -9 ends it
    InsideWrite,  // the nth write reaches the file in part, then SIGKILL: a kill
                  // landing inside a write, which the kernel ends short
};

const char *name(Death d)
{
    switch (d) {
    case Death::Exit: return "_exit";
    case Death::Kill: return "SIGKILL";
    case Death::InsideWrite: return "SIGKILL inside a write";
    }
    return "?";
}

// Exit codes of the children. An action that raises an error with no
// fault planned ends its child with Child::Threw.
constexpr int Done = 0;
constexpr int Died = 42;  // the planned _exit

// What the children did, where the test reads it after they end.
struct Report {
    // The dying child: the calls that ran (the last one in part, inside a
    // write), and the one it died at.
    int ran;
    Call calls[1000];
    Call diedAt;
    // The next program: Load until it fails, then Write and Create typed file.
    int loaded;
    int loadError;
    int loadedWrong;  // records loaded that differ from the file's record at their place
    int writeError;
    int convertError;

    bool made(Call call) const { return std::count(calls, calls + ran, call) > 0; }
};

// One Report in memory the forked children share with the test.
class SharedReport {
public:
    SharedReport()
    {
        void *p = ::mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED)
            report_ = new (p) Report{};
    }
    ~SharedReport()
    {
        if (report_)
            ::munmap(report_, sizeof(Report));
    }
    SharedReport(const SharedReport &) = delete;
    SharedReport &operator=(const SharedReport &) = delete;
    Report *get() const { return report_; }

private:
    Report *report_ = nullptr;
};

// Installed in the child: lets the calls run, noting each, and ends the
// process at the chosen one.
class Dying : public rtl::sys::Faults {
public:
    Dying(Report &report, Death how, int at) : report_(report), how_(how), at_(at) { rtl::sys::setFaults(this); }
    ~Dying() override { rtl::sys::setFaults(nullptr); }
    Dying(const Dying &) = delete;
    Dying &operator=(const Dying &) = delete;

    int before(Call call, std::size_t &size) override
    {
        if (dying_)
            die(call);
        if (how_ != Death::InsideWrite) {
            if (++calls_ == at_)
                die(call);
        } else if (call == Call::Write && ++writes_ == at_ && size > 1) {
            // Never a whole record, nor a whole person.
            size = std::min(size - 1, size / 2 + 7);
            dying_ = true;
        }
        if (report_.ran < int(std::size(report_.calls)))
            report_.calls[report_.ran++] = call;
        return 0;
    }

private:
    [[noreturn]] void die(Call call) const
    {
        report_.diedAt = call;
        if (how_ == Death::Kill || how_ == Death::InsideWrite)
            ::raise(SIGKILL);
        ::_exit(Died);
    }

    Report &report_;
    Death how_;
    int at_;
    int calls_ = 0;
    int writes_ = 0;
    bool dying_ = false;
};

// A program started on the folder: both files opened as the window opens
// them at its start, then fn(f1, f2) with the files as the window holds them.
template <typename Fn>
void asTheWindow(Fn fn)
{
    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign(QStringLiteral("f1.txt"));
    f2.assign(QStringLiteral("f2.txt"));
    f1.reset();
    f2.reset();
    fn(f1, f2);
}

// Whether another process can lock both files at once, as a second window
// would, without waiting.
bool bothFreeForOthers()
{
    return Child("a second window's locks on both files", [] {
               const int a = ::open("f1.txt", O_RDONLY | O_CLOEXEC);
               const int b = ::open("f2.txt", O_RDONLY | O_CLOEXEC);
               return a >= 0 && b >= 0 && ::flock(a, LOCK_EX | LOCK_NB) == 0 && ::flock(b, LOCK_EX | LOCK_NB) == 0
                          ? Done
                          : 1;
           }).wait() == Done;
}

// Person i; every field follows from i, and the lengths vary.
std::array<QString, 6> personLines(int i)
{
    static const char16_t *const signs[12] = {u"Овен", u"Телец",   u"Близнецы", u"Рак",     u"Лев",     u"Дева",
                                              u"Весы", u"Скорпион", u"Стрелец", u"Козерог", u"Водолей", u"Рыбы"};
    return {QStringLiteral("Фамилия%1").arg(i) + QString(i % 9, QChar(u'ш')), QStringLiteral("Имя%1").arg(i * 7 % 1000),
            QString::fromUtf16(signs[i % 12]), QString::number(1900 + i % 120), QString::number(1 + i % 12),
            QString::number(1 + i * 5 % 28)};
}

QByteArray textOfPersons(int from, int to)
{
    QByteArray text;
    for (int i = from; i < to; ++i)
        text += textOf(personLines(i));
    return text;
}

// What Create typed file makes of the text: the conversion itself, run on
// a copy in a folder of its own where nothing stops it.
QByteArray convertedAlone(const QByteArray &text)
{
    const QString dir = QStringLiteral("alone");
    QDir().mkpath(dir);
    writeBytes("alone/f1.txt", text);
    writeBytes("alone/f2.txt", "");
    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign(dir + "/f1.txt");
    f2.assign(dir + "/f2.txt");
    EXPECT_EQ(ioCode([&] {
                  create_tip_file(f1, f2);
                  f1.close();
                  f2.close();
              }),
              0);
    return readBytes("alone/f2.txt");
}

class KillTest : public WorkDir {
protected:
    void SetUp() override
    {
        WorkDir::SetUp();
        ASSERT_NE(shared.get(), nullptr);
    }

    Report &report() { return *shared.get(); }

    // Runs action in a child that dies as planned at call (or write) number
    // at; true when the action got through untouched.
    template <typename Action>
    bool runDying(Death how, int at, Action action)
    {
        Report &r = report();
        r = Report{};
        const int status = Child("the action to die as planned", [&] {
                               asTheWindow([&](rtl::TextFile &f1, rtl::RecordFile &f2) {
                                   Dying dying(r, how, at);
                                   action(f1, f2);
                               });
                               return Done;
                           }).wait();
        if (status == Done)
            return true;
        lost = lost || status < 0;
        EXPECT_EQ(status, how == Death::Exit ? Died : 128 + SIGKILL) << "the child did not die as planned";
        return false;
    }

    // The next program on the folder: Load until the end, then Write of
    // next and Create typed file. Checks that it leaves the text file with
    // next appended and the typed file made of it, as the conversion alone
    // makes it.
    void expectNextProgramWorks(const std::array<QString, 6> &next)
    {
        const QByteArray text = readBytes("f1.txt");
        const QByteArray typed = readBytes("f2.txt");
        Report &r = report();
        r = Report{};
        const int status = Child("the next program's Load, Write and Create typed file", [&] {
            asTheWindow([&](rtl::TextFile &f1, rtl::RecordFile &f2) {
                for (;; ++r.loaded) {
                    Tzapis::Bytes b;
                    r.loadError = ioCode([&] { b = readZapis(f2).toBytes(); });
                    if (r.loadError != 0)
                        break;
                    const qsizetype at = qsizetype(r.loaded) * qsizetype(Tzapis::size);
                    if (typed.mid(at, qsizetype(Tzapis::size)) !=
                        QByteArrayView(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())))
                        ++r.loadedWrong;
                }
                r.writeError = ioCode([&] { writePerson(f1, next); });
                r.convertError = ioCode([&] { create_tip_file(f1, f2); });
            });
            return Done;
        }).wait();
        lost = lost || status < 0;
        EXPECT_EQ(status, Done);
        // Every whole record loads as it is, and the end, a torn record's
        // included, is the end.
        EXPECT_EQ(r.loaded, typed.size() / qsizetype(Tzapis::size));
        EXPECT_EQ(r.loadedWrong, 0);
        EXPECT_EQ(r.loadError, rtl::io::ReadBeyondEof);
        EXPECT_EQ(r.writeError, 0);
        EXPECT_EQ(r.convertError, 0);
        const QByteArray nextText = text + textOf(next);
        EXPECT_EQ(readBytes("f1.txt"), nextText);
        EXPECT_EQ(readBytes("f2.txt"), convertedAlone(nextText));
    }

    SharedReport shared;
    // A child that never ended, or none started: the sweep stops there.
    bool lost = false;
};

const Death deaths[] = {Death::Exit, Death::Kill};

}  // namespace

// Write to text file: the person is in f1.txt whole or not at all, and
// whole once the sync ran. A kill inside the write call itself is not swept
// here: the kernel can end such a write short at a page boundary, and no
// action takes back the part of a person it leaves.
TEST_F(KillTest, WriteLeavesNoPartOfAPerson)
{
    const QByteArray before = textOfPersons(0, 3);
    const QByteArray typed = convertedAlone(textOfPersons(0, 2));  // an older conversion
    // A short person, and one whose three names are as long as the window's
    // fields hold, far past the text file's buffer; the numbers stay numbers
    // for the next program's conversion.
    auto longest = personLines(3);
    for (int i = 0; i < 3; ++i)
        longest[i] = longest[i].leftJustified(32767, QChar(u'ж'));
    for (const auto &person : {personLines(3), longest}) {
        for (const Death how : deaths) {
            const QByteArray after = before + textOf(person);
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << name(how) << " at call " << n << ", person of "
                                                << textOf(person).size() << " bytes");
                writeBytes("f1.txt", before);
                writeBytes("f2.txt", typed);
                const bool through =
                    runDying(how, n, [&](rtl::TextFile &f1, rtl::RecordFile &) { writePerson(f1, person); });
                const Report &r = report();
                const QByteArray text = readBytes("f1.txt");
                if (through) {
                    EXPECT_EQ(text, after);
                    // Else the sweep has passed no death where a person could tear.
                    EXPECT_TRUE(r.made(Call::Write));
                    EXPECT_TRUE(r.made(Call::Sync));
                    break;
                }
                SCOPED_TRACE(testing::Message() << "died at " << callName(r.diedAt));
                EXPECT_TRUE(text == before || text == after) << rtl::fromCp1251(text.mid(before.size(), 200)).toStdString();
                if (r.made(Call::Sync)) {
                    EXPECT_EQ(text, after);
                }
                EXPECT_EQ(readBytes("f2.txt"), typed);
                EXPECT_TRUE(bothFreeForOthers());
                expectNextProgramWorks(personLines(4));
                ASSERT_FALSE(lost);
                ASSERT_LT(n, 100);
            }
        }
    }
}

// Create typed file over persons enough for three batches of records and
// two reads of the text file: f2.txt is the old file while it was not
// emptied, then the first records of the new one, each whole and nothing
// of the old file after them.
TEST_F(KillTest, ConversionLeavesTheOldFileOrWholeRecordsOfTheFirstPersons)
{
    const int persons = 1500;
    const QByteArray text = textOfPersons(0, persons);
    ASSERT_GT(text.size(), 64 * 1024);
    const QByteArray records = convertedAlone(text);
    ASSERT_EQ(records.size(), persons * qsizetype(Tzapis::size));
    ASSERT_EQ(records.right(qsizetype(Tzapis::size)),
              QByteArrayView(reinterpret_cast<const char *>(recordOf(personLines(persons - 1)).data()),
                             qsizetype(Tzapis::size)));
    // Longer than a batch: written over in place, it would show through.
    const QByteArray old = convertedAlone(textOfPersons(5000, 5700));
    const auto convert = [](rtl::TextFile &f1, rtl::RecordFile &f2) { create_tip_file(f1, f2); };
    const auto sweep = [&](Death how) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << name(how) << " at " << (how == Death::InsideWrite ? "write " : "call ")
                                            << n);
            writeBytes("f1.txt", text);
            writeBytes("f2.txt", old);
            const bool through = runDying(how, n, convert);
            const Report &r = report();
            const QByteArray typed = readBytes("f2.txt");
            EXPECT_EQ(readBytes("f1.txt"), text);
            if (through) {
                EXPECT_EQ(typed, records);
                EXPECT_TRUE(r.made(Call::Truncate));
                EXPECT_GE(std::count(r.calls, r.calls + r.ran, Call::Write), 3);
                EXPECT_GE(std::count(r.calls, r.calls + r.ran, Call::Read), 2);
                return;
            }
            SCOPED_TRACE(testing::Message() << "died at " << callName(r.diedAt) << ", call " << r.ran + 1);
            // Emptied, or else untouched.
            EXPECT_EQ(typed == old, !r.made(Call::Truncate));
            if (typed != old) {
                EXPECT_EQ(typed, records.left(typed.size())) << "f2.txt is " << typed.size() << " bytes";
                // A whole number of records, unless the kill cut a write short.
                if (how != Death::InsideWrite) {
                    EXPECT_EQ(typed.size() % qsizetype(Tzapis::size), 0) << typed.size();
                }
            }
            EXPECT_TRUE(bothFreeForOthers());
            expectNextProgramWorks(personLines(persons));
            ASSERT_FALSE(lost);
            ASSERT_LT(n, 200);
        }
    };
    for (const Death how : deaths)
        sweep(how);
    sweep(Death::InsideWrite);
}
