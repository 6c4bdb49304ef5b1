#include "person/Unit_mas.h"

#include "rtl/errors.h"
#include "rtl/sysmem.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Kept free for the rest of the program and the system when judging whether
// an array fits.
constexpr std::uint64_t kReserve = 64ull << 20;

const Tznak &defaultPerson() noexcept
{
    static const Tznak person;
    return person;
}

std::string_view signOf(const Tznak &p) noexcept
{
    return {p.znak.bytes, p.znak.length};
}

}  // namespace

ChZnak::ChZnak(std::int32_t n) : kl(n)
{
    if (n <= 0)
        return;
    const std::size_t count = std::size_t(n);
    if (count > std::numeric_limits<std::size_t>::max() / bytesPerSlot())
        throw rtl::RangeError();
    // Judged before allocating: on a system that overcommits, the allocation
    // would succeed and the system would kill the program later.
    const std::uint64_t available = rtl::availableMemory();
    if (available < kReserve || count * bytesPerSlot() > available - kReserve)
        throw rtl::OutOfMemory();
    mas.reset(static_cast<Tznak **>(std::calloc(count, sizeof(Tznak *))));
    if (!mas)
        throw rtl::OutOfMemory();
    length_ = n;
}

const Tznak *ChZnak::at(std::int32_t i) const noexcept
{
    if (i < 0 || i >= length_)
        return nullptr;
    const Tznak *p = mas[std::size_t(i)];
    return p ? p : &defaultPerson();
}

std::size_t ChZnak::span(std::int32_t count) const noexcept
{
    return std::size_t(std::clamp(count, 0, length_));
}

void ChZnak::release(const Tznak *p) noexcept
{
    if (!p)
        return;
    const auto held = held_.find(p);
    if (--held->second.uses == 0)
        held_.erase(held);
}

void ChZnak::add_to_mas(const QString &Famil_in, const QString &Name_in, const QString &Znak_in,
                        std::int32_t God_in, std::int32_t Mesac_in, std::int32_t Date_in,
                        QString &errmsg)
{
    if (kl <= 0) {
        errmsg = QStringLiteral("Массив уже заполнен");
        return;
    }
    // kl never exceeds the number of slots, so the slot exists; checked all
    // the same so that no write can land outside the list.
    if (kl > length_)
        return;
    // Everything that may fail comes before the slot is taken.
    const QString famil = corstring(Famil_in);
    const QString name = corstring(Name_in);
    const QString znak = corstring(Znak_in);
    Tznak *&slot = mas[std::size_t(kl - 1)];
    if (!slot) {
        // The default person is shared by every never-filled slot: this slot
        // gets one of its own.
        try {
            const PersonRef own = std::make_shared<Tznak>();
            held_.emplace(own.get(), Held{own, 1});
            slot = own.get();
        } catch (const std::bad_alloc &) {
            throw rtl::OutOfMemory();
        }
    }
    --kl;
    slot->famil.assign(famil);
    slot->name.assign(name);
    slot->znak.assign(znak);
    slot->god = static_cast<std::uint16_t>(God_in);
    slot->mesac = static_cast<std::uint16_t>(Mesac_in);
    slot->date = static_cast<std::uint16_t>(Date_in);
}

QString ChZnak::oz_Famil(std::int32_t i) const
{
    const Tznak *p = at(i);
    return p ? p->getFamil() : QString();
}

QString ChZnak::oz_Name(std::int32_t i) const
{
    const Tznak *p = at(i);
    return p ? p->getName() : QString();
}

QString ChZnak::oz_Znak(std::int32_t i) const
{
    const Tznak *p = at(i);
    return p ? p->getZnak() : QString();
}

std::int32_t ChZnak::oz_God(std::int32_t i) const noexcept
{
    const Tznak *p = at(i);
    return p ? p->getGod() : 0;
}

std::int32_t ChZnak::oz_Mesac(std::int32_t i) const noexcept
{
    const Tznak *p = at(i);
    return p ? p->getMesac() : 0;
}

std::int32_t ChZnak::oz_Date(std::int32_t i) const noexcept
{
    const Tznak *p = at(i);
    return p ? p->getDate() : 0;
}

void ChZnak::setZnak(const PersonRef &p, std::int32_t i)
{
    if (!p || i < 0 || i >= length_)
        return;
    Tznak *&slot = mas[std::size_t(i)];
    if (slot == p.get())
        return;
    try {
        ++held_.try_emplace(p.get(), Held{p, 0}).first->second.uses;  // if that fails, nothing has changed
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
    release(slot);
    slot = p.get();
}

void ChZnak::sort_Znak()
{
    sort_Znak(length_);
}

// A counting sort: the window's signs are the twelve of its list and the
// default of never-filled slots, so each slot's sign becomes the id of one of
// a handful of distinct signs, only those are ordered by their bytes, and the
// slots are then dealt out in one stable pass. Signs that only other callers
// can make, thousands of distinct ones, go to the library's stable sort.
void ChZnak::sort_Znak(std::int32_t count)
{
    const std::size_t n = span(count);
    if (n < 2)
        return;
    try {
        // Ids in the order first met; the default sign is 0, also for a person
        // that holds the same bytes.
        const std::string_view defaultSign = signOf(defaultPerson());
        std::unordered_map<std::string_view, std::uint32_t> idOf{{defaultSign, 0}};
        std::vector<std::string_view> signs{defaultSign};
        std::vector<std::size_t> next{0};  // first the number of slots of each id
        const std::size_t manySigns = std::max<std::size_t>(1024, n / 64);
        const auto ids = std::make_unique_for_overwrite<std::uint32_t[]>(n);
        // The persons lie anywhere in memory: each one's sign is asked for a
        // few slots ahead, so that the waits overlap the look-ups.
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < n && signs.size() < manySigns; ++i) {
            if (i + kAhead < n && mas[i + kAhead])
                __builtin_prefetch(&mas[i + kAhead]->znak);
            std::uint32_t id = 0;
            if (const Tznak *p = mas[i]) {
                const auto [known, added] = idOf.try_emplace(signOf(*p), std::uint32_t(signs.size()));
                if (added) {
                    signs.push_back(known->first);
                    next.push_back(0);
                }
                id = known->second;
            }
            ids[i] = id;
            ++next[id];
        }
        if (signs.size() >= manySigns) {
            const Tznak &unfilled = defaultPerson();
            std::stable_sort(mas.get(), mas.get() + n, [&unfilled](const Tznak *a, const Tznak *b) {
                return signOf(a ? *a : unfilled) < signOf(b ? *b : unfilled);
            });
            return;
        }
        if (signs.size() == 1)
            return;  // one sign throughout: the order stays

        // string_view compares as unsigned bytes, a beginning of another text
        // first; the signs are distinct, so no tie needs keeping.
        std::vector<std::uint32_t> byBytes(signs.size());
        std::iota(byBytes.begin(), byBytes.end(), 0u);
        std::sort(byBytes.begin(), byBytes.end(),
                  [&signs](std::uint32_t a, std::uint32_t b) { return signs[a] < signs[b]; });
        // next[id]: where the next slot of that sign goes.
        std::size_t place = 0;
        for (const std::uint32_t id : byBytes)
            place += std::exchange(next[id], place);

        const auto sorted = std::make_unique_for_overwrite<Tznak *[]>(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[next[ids[i]]++] = mas[i];
        std::copy_n(sorted.get(), n, mas.get());
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
}

void ChZnak::poisk_array(std::int32_t SeekMesac, std::int32_t &k)
{
    poisk_array(SeekMesac, k, length_);
}

void ChZnak::poisk_array(std::int32_t SeekMesac, std::int32_t &k, std::int32_t count)
{
    // A month outside 0..65535 matches no slot.
    if (SeekMesac < 0 || SeekMesac > 0xFFFF) {
        k = -1;
        return;
    }
    const auto month = static_cast<std::uint16_t>(SeekMesac);
    const auto matches = [month](const Tznak *p) { return (p ? p->mesac : 0) == month; };
    Tznak **const first = mas.get();
    Tznak **const last = first + span(count);
    // Matches at the front and the non-matches right after them keep their
    // place: a new array, or one just searched for the same month, is only
    // read, without work space.
    Tznak **const rest = std::find_if_not(first, last, matches);
    Tznak **const end = std::find_if(rest, last, matches) == last ? rest : std::stable_partition(rest, last, matches);
    k = std::int32_t(end - first) - 1;
}
