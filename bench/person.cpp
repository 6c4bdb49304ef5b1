// Cost of making, sorting and searching the person array, against the
// exchange sort as first written.

#include "person/Unit_mas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

// The twelve signs of the window's list and the default text.
const char16_t *const kSigns[] = {
    u"Овен", u"Телец", u"Близнецы", u"Рак", u"Лев", u"Дева", u"Весы",
    u"Скорпион", u"Стрелец", u"Козерог", u"Водолей", u"Рыбы", u"Не определено",
};

// Writes the persons in place and can put the slots back in their first order
// between timed runs.
class BenchArray : public ChZnak {
public:
    explicit BenchArray(std::int32_t n) : ChZnak(n) {}

    // Fills every slot. Signs drawn evenly from the thirteen texts and
    // shuffled; the month goes
    // with the sign (1 to 12, 0 for the default), as for people added through
    // the window.
    void fill(std::uint32_t seed, bool keepFirstOrder = true)
    {
        rtl::ShortString<50> signs[std::size(kSigns)];
        for (std::size_t s = 0; s < std::size(kSigns); ++s)
            signs[s].assign(QString::fromUtf16(kSigns[s]));
        std::vector<std::uint8_t> which(mas.size());
        for (std::size_t i = 0; i < which.size(); ++i)
            which[i] = std::uint8_t(i % std::size(kSigns));
        std::mt19937 rng(seed);
        std::shuffle(which.begin(), which.end(), rng);
        // As add_to_mas fills them, from the last slot down, without the cost
        // of normalising the same thirteen texts millions of times.
        while (kl > 0) {
            const std::size_t i = std::size_t(kl - 1);
            Tznak *p = takeSlotToFill();
            p->znak = signs[which[i]];
            p->mesac = std::uint16_t(which[i] == 12 ? 0 : which[i] + 1);
        }
        if (keepFirstOrder)
            first_ = mas;
    }

    void restore() { std::copy(first_.begin(), first_.end(), mas.begin()); }

    // The exchange passes exactly as first written.
    void literalSort()
    {
        const std::int32_t h = length() - 1;
        for (std::int32_t i = 1; i <= h; ++i)
            for (std::int32_t j = h; j >= i; --j)
                if (signOf(mas[j - 1]) > signOf(mas[j]))
                    std::swap(mas[j - 1], mas[j]);
    }

private:
    static std::string_view signOf(const Tznak *p) { return {p->znak.bytes, p->znak.length}; }
    Slots first_;
};

// Resident-set figures of this process, in bytes.
std::int64_t statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word) {
        if (word == key) {
            std::int64_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to VmRSS
}

void BM_createMas(benchmark::State &state)
{
    const auto n = std::int32_t(state.range(0));
    for (auto _ : state) {
        auto a = ChZnak::createMas(n);
        benchmark::DoNotOptimize(a.get());
        state.PauseTiming();
        ChZnak::dest(a);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Times one reordering of a filled array, restored to the same order before
// every run so that each run starts from shuffled signs.
template <typename Reorder>
void timeReordering(benchmark::State &state, int seed, Reorder reorder)
{
    const auto n = std::int32_t(state.range(0));
    BenchArray a(n);
    a.fill(seed);
    for (auto _ : state) {
        state.PauseTiming();
        a.restore();
        state.ResumeTiming();
        reorder(a);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_sort_Znak(benchmark::State &state)
{
    timeReordering(state, 1, [](BenchArray &a) { a.sort_Znak(); });
}

void BM_poisk_array(benchmark::State &state)
{
    timeReordering(state, 2, [](BenchArray &a) {
        std::int32_t k = 0;
        a.poisk_array(3, k);
        benchmark::DoNotOptimize(k);
    });
}

void BM_literal_sort(benchmark::State &state)
{
    timeReordering(state, 1, [](BenchArray &a) { a.literalSort(); });
}

// Peak resident memory over an array's whole life, per slot: made, filled,
// sorted, searched. Timing is not the point here.
void BM_peak_memory(benchmark::State &state)
{
    const auto n = std::int32_t(state.range(0));
    double perSlot = 0;
    for (auto _ : state) {
        resetPeak();
        const std::int64_t before = statusKb("VmRSS:");
        {
            BenchArray a(n);
            a.fill(3, false);
            a.sort_Znak();
            std::int32_t k = 0;
            a.poisk_array(5, k);
            benchmark::DoNotOptimize(k);
        }
        perSlot = double(statusKb("VmHWM:") - before) / n;
    }
    state.counters["peak_B_per_slot"] = perSlot;
}

}  // namespace

BENCHMARK(BM_createMas)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_sort_Znak)->Arg(20000)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_poisk_array)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_literal_sort)->Arg(20000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_peak_memory)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
