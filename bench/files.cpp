// Converting a text file of a million persons into the typed file.
#include "files/unit4.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// A million persons of varied length, the way Write to text file leaves them.
qint64 writeMillionPersons()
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
    for (int i = 0; i < 1'000'000; ++i) {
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

void BM_CreateTipFile(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const qint64 size = [] {
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            std::abort();
        QFile(QStringLiteral("f2.txt")).open(QIODevice::WriteOnly);
        return writeMillionPersons();
    }();

    rtl::TextFile f1;
    rtl::RecordFile f2(Tzapis::size);
    f1.assign(QStringLiteral("f1.txt"));
    f2.assign(QStringLiteral("f2.txt"));
    for (auto _ : state)
        create_tip_file(f1, f2);
    f2.close();
    if (QFile(QStringLiteral("f2.txt")).size() != 1'000'000 * qint64(Tzapis::size))
        state.SkipWithError("wrong number of records");
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["persons"] = benchmark::Counter(1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time: the writing of the records belongs to the cost.
BENCHMARK(BM_CreateTipFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
