// Converting a text file of a thousand and of a million persons into the
// typed file, and writing one person to the text file.
#include "files/unit4.h"
#include "rtl/syscalls.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

// Persons of varied length, the way Write to text file leaves them.
qint64 writePersons(int count)
{
    static const char *const famil[] = {"Иванов", "Петрова", "Сидоров", "Кузнецова", "Смирнов", "Попова",
                                        "Константинопольский", "Ли"};
    static const char *const name[] = {"Иван", "Анна", "Пётр", "Мария", "Алексей", "Елена", "Ян"};
    static const char *const znak[] = {"Овен", "Телец", "Близнецы", "Рак", "Лев", "Дева",
                                       "Весы", "Скорпион", "Стрелец", "Козерог", "Водолей", "Рыбы"};
    QFile f(QStringLiteral("f1.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QByteArray chunk;
    for (int i = 0; i < count; ++i) {
        chunk += rtl::toCp1251(QString::fromUtf8(famil[i % 8])) + "\r\n";
        chunk += rtl::toCp1251(QString::fromUtf8(name[i % 7])) + "\r\n";
        chunk += rtl::toCp1251(QString::fromUtf8(znak[i % 12])) + "\r\n";
        chunk += QByteArray::number(1900 + i % 125) + "\r\n";
        chunk += QByteArray::number(1 + i % 12) + "\r\n";
        chunk += QByteArray::number(1 + i % 31) + "\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return f.size();
}

// Makes the current folder one holding count persons, each count's folder
// made once; their size.
qint64 personsHere(int count)
{
    struct Folder {
        QTemporaryDir dir;
        qint64 size = 0;
    };
    static std::map<int, Folder> folders;
    Folder &folder = folders[count];
    if (!folder.dir.isValid() || !QDir::setCurrent(folder.dir.path()))
        std::abort();
    if (folder.size == 0) {
        if (!QFile(QStringLiteral("f2.txt")).open(QIODevice::WriteOnly))
            std::abort();
        folder.size = writePersons(count);
    }
    return folder.size;
}

void BM_CreateTipFile(benchmark::State &state)
{
    const int count = int(state.range(0));
    const qint64 size = personsHere(count);

    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign(QStringLiteral("f1.txt"));
    f2.assign(QStringLiteral("f2.txt"));
    for (auto _ : state)
        create_tip_file(f1, f2);
    f2.close();
    if (QFile(QStringLiteral("f2.txt")).size() != count * qint64(Tzapis::size))
        state.SkipWithError("wrong number of records");
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["persons"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time: the writing of the records belongs to the cost.
BENCHMARK(BM_CreateTipFile)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every fdatasync answered as a device without anything to sync answers,
// which the file layer takes for done.
class NoSync : public rtl::sys::Faults {
public:
    NoSync() { rtl::sys::setFaults(this); }
    ~NoSync() override { rtl::sys::setFaults(nullptr); }
    int before(rtl::sys::Call call, std::size_t &) override { return call == rtl::sys::Call::Sync ? EINVAL : 0; }
};

// The conversion without its sync of the typed file: what it cost before
// it synced, for comparison in the same run.
void BM_CreateTipFileUnsynced(benchmark::State &state)
{
    personsHere(int(state.range(0)));
    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign(QStringLiteral("f1.txt"));
    f2.assign(QStringLiteral("f2.txt"));
    const NoSync noSync;
    for (auto _ : state)
        create_tip_file(f1, f2);
}
BENCHMARK(BM_CreateTipFileUnsynced)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::array<QString, 6> ivanov{QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Овен"),
                                    QStringLiteral("1985"),   QStringLiteral("3"),    QStringLiteral("21")};

// An empty text file in a folder of its own, bound.
struct EmptyTextFile {
    QTemporaryDir dir;
    rtl::TextFile f1;
    EmptyTextFile()
    {
        if (!dir.isValid() || !QFile(dir.filePath(QStringLiteral("f1.txt"))).open(QIODevice::WriteOnly))
            std::abort();
        f1.assign(dir.filePath(QStringLiteral("f1.txt")));
    }
};

// Write to text file: locked, whole, and on the disk before it returns.
void BM_WritePerson(benchmark::State &state)
{
    EmptyTextFile file;
    for (auto _ : state)
        writePerson(file.f1, ivanov);
}
BENCHMARK(BM_WritePerson)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same person handed to the system only, unlocked: what Write did before
// it synced, for comparison.
void BM_WritePersonUnsynced(benchmark::State &state)
{
    EmptyTextFile file;
    for (auto _ : state) {
        file.f1.append();
        for (const QString &line : ivanov)
            file.f1.writeLine(line);
        file.f1.flush();
    }
}
BENCHMARK(BM_WritePersonUnsynced)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
