// Cost of making, sorting and searching the person array, against one pass
// over the same slots, the library's stable sort and the exchange sort as
// first written.

#include "person/Unit_mas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include <malloc.h>

namespace {

// The twelve signs of the window's list and the default text.
const char16_t *const kSigns[] = {
    u"Овен", u"Телец", u"Близнецы", u"Рак", u"Лев", u"Дева", u"Весы",
    u"Скорпион", u"Стрелец", u"Козерог", u"Водолей", u"Рыбы", u"Не определено",
};

// The signs a filled array holds.
enum SignSet : std::int64_t {
    kThirteen,         // the thirteen texts above, in even numbers
    kDistinct,         // 10^5 distinct signs of 3 to 12 letters, in even numbers
    kDistinctLong,     // 10^5 distinct signs of 50 letters, the same but for the last three
    kEqual,            // one sign throughout
    kAllDistinct,      // a sign of 4 to 8 letters of its own for every slot
    kAllDistinctLong,  // a sign of 50 letters of its own, the same but for the last five
};

// Letter number `digit` (0 to 63) of the Windows-1251 alphabet, upper and
// lower case: bytes 0xC0 to 0xFF.
char letter(std::uint64_t digit) { return char(0xC0 + digit % 64); }

// `width` letters spelling `value` in base 64, most significant first.
void spell(std::string &out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out += letter(value >> (6 * i));
}

// The sign of slot `i` of an array of n slots, given a shuffled number
// `which` in 0..n-1 for the slot.
class SignMaker {
public:
    SignMaker(SignSet set, std::mt19937 &rng) : set_(set)
    {
        for (const char16_t *s : kSigns)
            thirteen_.push_back(rtl::toCp1251(QString::fromUtf16(s)).toStdString());
        for (int i = 0; i < 47; ++i)
            prefix_ += letter(rng());
        if (set == kDistinct) {
            std::set<std::string> seen;
            while (distinct_.size() < 100000) {
                std::string s(1, char(0xC0 + rng() % 32));  // a capital, then small letters
                for (std::uint32_t k = 2 + rng() % 11; k > 0; --k)
                    s += char(0xE0 + rng() % 32);
                if (seen.insert(s).second)
                    distinct_.push_back(s);
            }
        }
    }

    std::size_t kinds(std::size_t n) const
    {
        switch (set_) {
        case kThirteen: return thirteen_.size();
        case kDistinct: case kDistinctLong: return 100000;
        case kEqual: return 1;
        default: return n;
        }
    }

    std::string sign(std::uint64_t kind, std::mt19937 &rng) const
    {
        std::string s;
        switch (set_) {
        case kThirteen: return thirteen_[kind];
        case kDistinct: return distinct_[kind];
        case kDistinctLong: s = prefix_; spell(s, kind, 3); return s;
        case kEqual: return thirteen_[0];
        case kAllDistinct:
            spell(s, kind, 4);
            for (std::uint32_t k = rng() % 5; k > 0; --k)
                s += letter(rng());
            return s;
        case kAllDistinctLong: s = prefix_.substr(0, 45); spell(s, kind, 5); return s;
        }
        return s;
    }

private:
    SignSet set_;
    std::vector<std::string> thirteen_, distinct_;
    std::string prefix_;
};

// An array filled through its public operations, with the same persons kept
// aside in their first order: to put the slots back between timed runs, and
// as the reference passes' and sorts' view of the same slots.
class BenchArray {
public:
    explicit BenchArray(std::int32_t n) : array_(ChZnak::createMas(n)) {}

    ChZnak &array() { return *array_; }

    // Fills every slot with a person of its own, signs of the set, shuffled.
    // With the thirteen texts the month goes with the sign (1 to 12, 0 for
    // the default), as for people added through the window; otherwise it is
    // drawn from 0 to 12. The persons are made in slot order, as the window
    // makes them. Without keepFirstOrder only the array holds them.
    void fill(std::uint32_t seed, SignSet set = kThirteen, bool keepFirstOrder = true)
    {
        std::mt19937 rng(seed);
        const SignMaker maker(set, rng);
        const auto n = std::size_t(array_->length());
        const std::size_t kinds = maker.kinds(n);
        std::vector<std::uint32_t> which(n);
        for (std::size_t i = 0; i < n; ++i)
            which[i] = std::uint32_t(i % kinds);
        std::shuffle(which.begin(), which.end(), rng);
        // Signs of a small set made once, not once per slot.
        std::vector<rtl::ShortString<50>> made(kinds < 200000 ? kinds : 0);
        for (std::size_t k = 0; k < made.size(); ++k) {
            const std::string s = maker.sign(k, rng);
            made[k].assignBytes(s.data(), s.size());
        }
        first_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto p = std::make_shared<Tznak>();
            if (!made.empty()) {
                p->znak = made[which[i]];
            } else {
                const std::string s = maker.sign(which[i], rng);
                p->znak.assignBytes(s.data(), s.size());
            }
            p->mesac = std::uint16_t(set != kThirteen ? rng() % 13 : which[i] == 12 ? 0 : which[i] + 1);
            array_->setZnak(p, std::int32_t(i));
            first_[i] = std::move(p);
        }
        if (!keepFirstOrder) {
            first_ = {};
            return;
        }
        order_.resize(n);
        restore();
    }

    // The slots and the reference order back as filled. Every slot is given
    // another person first, so that the work, and what it leaves in the
    // caches, is the same whether the run before moved the slots or not.
    void restore()
    {
        const auto other = std::make_shared<Tznak>();
        for (std::size_t i = 0; i < first_.size(); ++i) {
            array_->setZnak(other, std::int32_t(i));
            array_->setZnak(first_[i], std::int32_t(i));
            order_[i] = first_[i].get();
        }
    }

    // The exchange passes exactly as first written, on the reference order.
    void literalSort()
    {
        const auto h = std::int32_t(order_.size()) - 1;
        for (std::int32_t i = 1; i <= h; ++i)
            for (std::int32_t j = h; j >= i; --j)
                if (signOf(order_[j - 1]) > signOf(order_[j]))
                    std::swap(order_[j - 1], order_[j]);
    }

    // The library's stable sort, in the same order.
    void libraryStableSort()
    {
        std::stable_sort(order_.begin(), order_.end(), [](const Tznak *a, const Tznak *b) { return signOf(a) < signOf(b); });
    }

    // What any sort must do at least once: read every byte of every slot's
    // sign. Eight bytes at a time, so that the reference is the reading and
    // not a loop over single bytes; the last word may reach past the sign
    // into the person's numbers, which the mask drops.
    std::uint64_t signPass() const
    {
        static_assert(offsetof(Tznak, znak) + 1 + 56 <= sizeof(Tznak), "a word read stays inside the person");
        constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
        std::uint64_t sum = 0;
        for (const Tznak *p : order_) {
            const unsigned length = p->znak.length;
            const char *bytes = reinterpret_cast<const char *>(p) + offsetof(Tznak, znak) + 1;
            sum += length;
            for (unsigned k = 0; k < length; k += 8) {
                std::uint64_t w;
                std::memcpy(&w, bytes + k, 8);
                if (length - k < 8)
                    w &= (std::uint64_t(1) << 8 * (length - k)) - 1;
                sum += (w & kLanes) + (w >> 8 & kLanes);
            }
        }
        return sum;
    }

    // What any search must do at least once: read every slot's month.
    std::size_t monthPass(std::uint16_t month) const
    {
        std::size_t found = 0;
        for (const Tznak *p : order_)
            found += p->mesac == month;
        return found;
    }

private:
    static std::string_view signOf(const Tznak *p) { return {p->znak.bytes, p->znak.length}; }

    std::unique_ptr<ChZnak> array_;
    std::vector<ChZnak::PersonRef> first_;
    std::vector<const Tznak *> order_;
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
    malloc_trim(0);  // what earlier runs freed must not count as already resident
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
// every run so that each run starts from shuffled signs. Arguments: the
// number of slots, then the sign set.
template <typename Reorder>
void timeReordering(benchmark::State &state, int seed, Reorder reorder)
{
    const auto n = std::int32_t(state.range(0));
    BenchArray a(n);
    a.fill(seed, state.range(1) >= 0 ? SignSet(state.range(1)) : kThirteen);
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
    timeReordering(state, 1, [](BenchArray &a) { a.array().sort_Znak(); });
}

// References for the sort, over the same slots.
void BM_sign_pass(benchmark::State &state)
{
    timeReordering(state, 1, [](BenchArray &a) { benchmark::DoNotOptimize(a.signPass()); });
}

void BM_stable_sort(benchmark::State &state)
{
    timeReordering(state, 1, [](BenchArray &a) { a.libraryStableSort(); });
}

void BM_literal_sort(benchmark::State &state)
{
    timeReordering(state, 1, [](BenchArray &a) { a.literalSort(); });
}

void BM_poisk_array(benchmark::State &state)
{
    timeReordering(state, 2, [](BenchArray &a) {
        std::int32_t k = 0;
        a.array().poisk_array(3, k);
        benchmark::DoNotOptimize(k);
    });
}

// Reference for the search, over the same slots.
void BM_month_pass(benchmark::State &state)
{
    timeReordering(state, 2, [](BenchArray &a) { benchmark::DoNotOptimize(a.monthPass(3)); });
}

// A never-filled array, as Apply leaves it and Sort and Find then meet it:
// a new one for every run.
template <typename Use>
void timeNewArray(benchmark::State &state, Use use)
{
    const auto n = std::int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto a = ChZnak::createMas(n);
        state.ResumeTiming();
        use(*a);
        state.PauseTiming();
        ChZnak::dest(a);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_new_sort_Znak(benchmark::State &state)
{
    timeNewArray(state, [](ChZnak &a) { a.sort_Znak(); });
}

void BM_new_poisk_array(benchmark::State &state)
{
    timeNewArray(state, [](ChZnak &a) {
        std::int32_t k = 0;
        a.poisk_array(3, k);
        benchmark::DoNotOptimize(k);
    });
}

// Peak resident memory over an array's whole life, per slot: made, filled
// (unless the sign set is -1), sorted, searched. Timing is not the point here.
void BM_peak_memory(benchmark::State &state)
{
    const auto n = std::int32_t(state.range(0));
    double perSlot = 0;
    for (auto _ : state) {
        resetPeak();
        const std::int64_t before = statusKb("VmRSS:");
        {
            BenchArray a(n);
            if (state.range(1) >= 0)
                a.fill(3, SignSet(state.range(1)), false);
            a.array().sort_Znak();
            std::int32_t k = 0;
            a.array().poisk_array(5, k);
            benchmark::DoNotOptimize(k);
        }
        perSlot = double(statusKb("VmHWM:") - before) / n;
    }
    state.counters["peak_B_per_slot"] = perSlot;
}

// The sign sets at a million slots, and the thirteen signs at ten million.
void signCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"n", "signs"});
    for (SignSet set : {kThirteen, kDistinct, kDistinctLong, kEqual, kAllDistinct, kAllDistinctLong})
        b->Args({1000000, set});
    b->Args({10000000, kThirteen});
}

}  // namespace

BENCHMARK(BM_createMas)->Arg(100000)->Arg(1000000)->Arg(10000000)->Arg(100000000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_sort_Znak)->Apply(signCases)->Args({20000, kThirteen})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_sign_pass)->Apply(signCases)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_stable_sort)->Apply(signCases)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_literal_sort)->Args({20000, kThirteen})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_poisk_array)->Args({100000, -1})->Args({1000000, -1})->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_month_pass)->Args({1000000, -1})->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_new_sort_Znak)->Arg(100000000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_new_poisk_array)->Arg(100000000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_peak_memory)->ArgNames({"n", "signs"})
    ->Args({1000000, kThirteen})->Args({10000000, kThirteen})->Args({1000000, kDistinct})
    ->Args({1000000, kAllDistinctLong})->Args({100000000, -1})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
