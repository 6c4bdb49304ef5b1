#include "person/Unit_mas.h"

#include "person/radixorder.h"
#include "rtl/errors.h"
#include "rtl/sysmem.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <string_view>
#include <type_traits>

namespace {

// Kept free for the rest of the program and the system when judging whether
// an array fits.
constexpr std::uint64_t kReserve = 64ull << 20;

std::string_view signOf(const Tznak *p) noexcept
{
    return {p->znak.bytes, p->znak.length};
}

std::uint64_t load64(const char *p) noexcept
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

std::uint32_t load32(const char *p) noexcept
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept
{
    const unsigned __int128 m = (unsigned __int128)a * b;
    return std::uint64_t(m) ^ std::uint64_t(m >> 64);
}

// A hash of every byte of a sign: signs that share a long beginning, or
// differ only in the middle, must not all meet in one place of the table.
// Each word is mixed with a key of its own position and the results summed,
// so that the multiplications do not wait on each other.
std::uint64_t hashOf(std::string_view key) noexcept
{
    static constexpr std::uint64_t kKeys[8] = {
        0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull,
        0x1D8E4E27C47D124Full, 0x9E3779B97F4A7C15ull, 0xD6E8FEB86659FD93ull, 0xC2B2AE3D27D4EB4Full,
    };
    const char *p = key.data();
    const std::size_t n = key.size();
    std::uint64_t h = n;
    if (n >= 8) {
        std::size_t i = 0, k = 0;
        for (; i + 8 < n; i += 8, k = (k + 1) & 7)
            h += mix(load64(p + i) ^ kKeys[k], kKeys[(k + 3) & 7] | 1);
        h += mix(load64(p + n - 8) ^ kKeys[7 - k], 0x94D049BB133111EBull);  // may overlap the word before
    } else if (n >= 4) {
        h += mix((std::uint64_t(load32(p)) << 32 | load32(p + n - 4)) ^ kKeys[0], kKeys[1]);
    } else if (n > 0) {
        h += mix((std::uint64_t(std::uint8_t(p[0])) << 16 | std::uint64_t(std::uint8_t(p[n / 2])) << 8
                  | std::uint8_t(p[n - 1])) ^ kKeys[2], kKeys[3]);
    }
    return mix(h ^ kKeys[4], kKeys[5]);
}

bool sameBytes(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Distinct signs to dense ids, in the order first met, up to a limit. Each
// place of the table holds a whole sign (at most 50 bytes) with its hash and
// id in one 64-byte line, so that a look-up touches one line, however the
// persons lie in memory, and callers can ask for that line ahead of time
// (prefetch) to overlap the look-ups of several slots.
class SignIds {
public:
    static constexpr std::uint32_t kFull = 0xFFFFFFFF;

    explicit SignIds(std::size_t limit) : limit_(limit), table_(64) {}

    // 0 marks a free place in the table.
    static std::uint64_t hash(std::string_view key) noexcept { return hashOf(key) | 1; }

    void prefetch(std::uint64_t h) const noexcept { __builtin_prefetch(&table_[h & (table_.size() - 1)]); }

    // The id of the sign, whose hash is h, a new one when first met; kFull
    // when that would make more than `limit` distinct signs.
    std::uint32_t idOf(std::string_view key, std::uint64_t h)
    {
        const std::size_t mask = table_.size() - 1;
        std::size_t at = std::size_t(h) & mask;
        for (;; at = (at + 1) & mask) {
            const Place &place = table_[at];
            if (place.hash == 0)
                break;
            if (place.hash == h && sameBytes(place.sign(), key))
                return place.id;
        }
        if (where_.size() >= limit_)
            return kFull;
        const auto id = std::uint32_t(where_.size());
        where_.push_back(std::uint32_t(at));
        Place &place = table_[at];
        place.hash = h;
        place.id = id;
        place.length = std::uint8_t(key.size());
        std::memcpy(place.bytes, key.data(), key.size());
        // At most three quarters full: probes stay short and mostly within
        // the line or the next.
        if (where_.size() * 4 > table_.size() * 3)
            grow();
        return id;
    }

    std::size_t size() const noexcept { return where_.size(); }
    std::string_view key(std::uint32_t id) const noexcept { return table_[where_[id]].sign(); }

private:
    struct Place {
        std::uint64_t hash = 0;
        std::uint32_t id = 0;
        std::uint8_t length = 0;
        char bytes[51] = {};
        std::string_view sign() const noexcept { return {bytes, length}; }
    };
    static_assert(sizeof(Place) == 64);
    static_assert(sizeof(Place::bytes) >= decltype(Tznak::znak)::capacity);

    void grow()
    {
        decltype(table_) bigger(table_.size() * 2);
        const std::size_t mask = bigger.size() - 1;
        for (const Place &place : table_) {
            if (place.hash == 0)
                continue;
            std::size_t at = std::size_t(place.hash) & mask;
            while (bigger[at].hash != 0)
                at = (at + 1) & mask;
            bigger[at] = place;
            where_[place.id] = std::uint32_t(at);
        }
        table_.swap(bigger);
    }

    std::size_t limit_;
    // In huge pages once it is large: a look-up lands anywhere in it, and a
    // miss in the page tables costs more than the miss in the cache.
    std::vector<Place, rtl::LargeAllocator<Place>> table_;
    std::vector<std::uint32_t> where_;  // each id's place in the table
};

}  // namespace

ChZnak::ChZnak(std::int32_t n) : kl(n)
{
    if (n <= 0)
        return;
    const std::size_t count = std::size_t(n);
    std::size_t need = 0;
    if (__builtin_mul_overflow(count, bytesPerSlot(), &need))
        throw rtl::RangeError();
    // Judged before allocating: on a system that overcommits, the allocation
    // would succeed and the system would kill the program later.
    const std::uint64_t available = rtl::availableMemory();
    if (available < kReserve || need > available - kReserve)
        throw rtl::OutOfMemory();
    static_assert(std::is_trivially_destructible_v<Tznak>);
    try {
        own_.bytes = (count + 1) * sizeof(Tznak);
        own_.persons = static_cast<Tznak *>(rtl::allocateLarge(own_.bytes));
        new (own_.persons) Tznak;  // the default every slot starts with
        ownLast_ = Handle(count);
        mas = Slots(count, Slots::Zeroed);
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
}

Tznak *ChZnak::takeSlotToFill() noexcept
{
    const std::size_t i = std::size_t(kl - 1);
    --kl;
    Handle &h = mas[i];
    // kl only goes down, so place i + 1 of the block has never been used:
    // the slot's own copy goes there.
    if (h == 0) {
        new (&own_.persons[i + 1]) Tznak;
        h = Handle(i + 1);
    }
    return ownedOrStored(h);
}

ChZnak::~ChZnak() = default;

std::size_t ChZnak::bytesPerSlot() noexcept
{
    // The slot and its own person, and the most a reordering takes besides:
    // the sort's sign id per slot and second list of slots, and its share of
    // the table of distinct signs (at most one sign per 32 slots, some 100
    // bytes each). The sort's other route and the search take less.
    return sizeof(Handle) + sizeof(Tznak) + sizeof(std::uint32_t) + sizeof(Handle) + 4;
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
    if (std::size_t(kl) > mas.size())
        return;
    // Everything that may fail comes before the slot is taken.
    const QString famil = corstring(Famil_in);
    const QString name = corstring(Name_in);
    const QString znak = corstring(Znak_in);
    Tznak *p = takeSlotToFill();
    p->famil.assign(famil);
    p->name.assign(name);
    p->znak.assign(znak);
    p->god = static_cast<std::uint16_t>(God_in);
    p->mesac = static_cast<std::uint16_t>(Mesac_in);
    p->date = static_cast<std::uint16_t>(Date_in);
}

QString ChZnak::oz_Famil(std::int32_t i) const
{
    const Tznak *p = slot(i);
    return p ? p->getFamil() : QString();
}

QString ChZnak::oz_Name(std::int32_t i) const
{
    const Tznak *p = slot(i);
    return p ? p->getName() : QString();
}

QString ChZnak::oz_Znak(std::int32_t i) const
{
    const Tznak *p = slot(i);
    return p ? p->getZnak() : QString();
}

std::int32_t ChZnak::oz_God(std::int32_t i) const noexcept
{
    const Tznak *p = slot(i);
    return p ? p->getGod() : 0;
}

std::int32_t ChZnak::oz_Mesac(std::int32_t i) const noexcept
{
    const Tznak *p = slot(i);
    return p ? p->getMesac() : 0;
}

std::int32_t ChZnak::oz_Date(std::int32_t i) const noexcept
{
    const Tznak *p = slot(i);
    return p ? p->getDate() : 0;
}

void ChZnak::setZnak(const PersonRef &p, std::int32_t i)
{
    if (!p || !slot(i))
        return;
    Handle &s = mas[std::size_t(i)];
    if (person(s) == p.get())
        return;
    if (s > ownLast_) {
        // The slot's entry lets its person go and takes the new one.
        stored_[s - ownLast_ - 1] = p;
        return;
    }
    try {
        stored_.push_back(p);  // if that fails, nothing has changed
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
    s = ownLast_ + Handle(stored_.size());
}

template <typename Ids, typename Signs>
bool ChZnak::dealBySign(const Ids &ids, const Signs &signs, std::vector<std::uint32_t> &count, std::size_t defaults)
{
    const std::size_t n = mas.size();
    count[0] += std::uint32_t(defaults);
    if (std::count_if(count.begin(), count.end(), [](std::uint32_t c) { return c != 0; }) < 2)
        return true;  // one sign throughout: the order stays

    const std::size_t d = signs.size();
    std::vector<std::uint32_t> byKey(d), scratch(d);
    std::vector<std::uint16_t> marks(d);
    std::iota(byKey.begin(), byKey.end(), 0u);
    radixorder::sort(byKey.data(), scratch.data(), marks.data(), d,
                     [&signs](std::uint32_t id) { return signs.key(id); });
    // next[id]: where the first slot of that sign goes.
    std::vector<std::uint32_t> &next = scratch;
    std::uint32_t at = 0;
    for (std::uint32_t id : byKey) {
        next[id] = at;
        at += count[id];
    }

    // Already in order, as after a sort: no need to move a thing.
    std::uint32_t last = 0;
    std::size_t i = 0;
    for (; i < n && next[ids[i]] >= last; ++i)
        last = next[ids[i]];
    if (i == n)
        return true;

    Slots out(n, Slots::Uninitialized);
    for (std::size_t j = 0; j < n; ++j)
        out[next[ids[j]]++] = mas[j];
    mas.swap(out);
    return true;
}

bool ChZnak::orderByDistinctSigns()
{
    const std::size_t n = mas.size();
    // The table of distinct signs stays a small part of the slots' memory;
    // beyond that the sort by bytes needs no table at all.
    SignIds signs(maxDistinctSigns_ ? maxDistinctSigns_ : std::max<std::size_t>(std::size_t(1) << 17, n / 32));
    signs.idOf(signOf(person(0)), SignIds::hash(signOf(person(0))));  // the default sign is id 0
    std::vector<std::uint32_t> count(1, 0);
    std::size_t defaults = 0;
    bool full = false;

    // Gives slots [from, n) their sign ids, in ids of the narrowest type that
    // holds them, so that few signs cost one byte a slot. Returns where an id
    // first no longer fits Id, or where the table is full; n when done. The
    // arrays are zeroed and written only where the id is not 0, so
    // never-filled slots cost nothing here.
    const auto giveIds = [&](auto &ids, std::size_t from) {
        using Id = std::remove_reference_t<decltype(ids[0])>;
        // In batches: first every sign's hash, asking for its place in the
        // table, then the look-ups, which then mostly find their place in
        // cache instead of waiting on each in turn.
        constexpr std::size_t kBatch = 16;
        std::string_view keys[kBatch];
        std::uint64_t hashes[kBatch];
        for (std::size_t start = from; start < n; start += kBatch) {
            const std::size_t m = std::min(kBatch, n - start);
            for (std::size_t j = 0; j < m; ++j) {
                const Handle h = mas[start + j];
                hashes[j] = 0;
                if (h != 0) {
                    keys[j] = signOf(person(h));
                    hashes[j] = SignIds::hash(keys[j]);
                    signs.prefetch(hashes[j]);
                }
            }
            for (std::size_t j = 0; j < m; ++j) {
                if (hashes[j] == 0) {
                    ++defaults;
                    continue;
                }
                const std::uint32_t id = signs.idOf(keys[j], hashes[j]);
                if (id == SignIds::kFull) {
                    full = true;
                    return start + j;
                }
                if (id > std::numeric_limits<Id>::max())
                    return start + j;
                if (id == count.size())
                    count.push_back(0);
                ++count[id];
                if (id != 0)
                    ids[start + j] = Id(id);
            }
        }
        return n;
    };
    // Carries on from `at` in ids one size wider, the ids given so far copied
    // over and the narrower ones let go; true when every slot has its id.
    std::size_t at = 0;
    const auto widenAndGo = [&](auto &narrow, auto &wide) {
        if (full)
            return false;
        using Wide = std::remove_reference_t<decltype(wide)>;
        Wide out(n, Wide::Zeroed);
        for (std::size_t i = 0; i < at; ++i)
            if (narrow[i] != 0)
                out[i] = narrow[i];
        wide = std::move(out);
        narrow = {};
        at = giveIds(wide, at);
        return at == n;
    };

    rtl::LargeArray<std::uint8_t> ids8(n, rtl::LargeArray<std::uint8_t>::Zeroed);
    at = giveIds(ids8, 0);
    if (at == n)
        return dealBySign(ids8, signs, count, defaults);
    rtl::LargeArray<std::uint16_t> ids16;
    if (widenAndGo(ids8, ids16))
        return dealBySign(ids16, signs, count, defaults);
    rtl::LargeArray<std::uint32_t> ids32;
    if (widenAndGo(ids16, ids32))
        return dealBySign(ids32, signs, count, defaults);
    return false;
}

void ChZnak::orderBySignBytes()
{
    const std::size_t n = mas.size();
    Slots scratch(n, Slots::Uninitialized);
    rtl::LargeArray<std::uint16_t> marks(n, rtl::LargeArray<std::uint16_t>::Uninitialized);
    radixorder::sort(mas.data(), scratch.data(), marks.data(), n,
                     [this](Handle h) { return signOf(person(h)); });
}

void ChZnak::sort_Znak()
{
    if (mas.size() < 2)
        return;
    // Both routes allocate all they need before they move a slot.
    try {
        if (!orderByDistinctSigns())
            orderBySignBytes();
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
}

void ChZnak::poisk_array(std::int32_t SeekMesac, std::int32_t &k)
{
    // A month outside 0..65535 matches no slot.
    if (SeekMesac < 0 || SeekMesac > 0xFFFF) {
        k = -1;
        return;
    }
    const auto month = static_cast<std::uint16_t>(SeekMesac);
    const auto matches = [this, month](Handle h) { return person(h)->mesac == month; };
    const std::size_t n = mas.size();
    // Matches at the front and the non-matches right after them stay where
    // they are; nothing is written until the first match after a non-match.
    std::size_t i = 0;
    while (i < n && matches(mas[i]))
        ++i;
    const std::size_t front = i;
    while (i < n && !matches(mas[i]))
        ++i;
    if (i == n) {
        k = std::int32_t(front) - 1;
        return;
    }
    Slots moved;
    try {
        moved = Slots(n - i, Slots::Uninitialized);
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
    // The rest in one pass: matches aside, non-matches closed up in place
    // behind those before them (each lands at or before where it was read).
    std::size_t found = 0, back = i;
    for (; i < n; ++i) {
        const Handle h = mas[i];
        const bool match = matches(h);
        moved[found] = h;
        mas[back] = h;
        found += match;
        back += !match;
    }
    std::memmove(&mas[front + found], &mas[front], (back - front) * sizeof(Handle));
    std::memcpy(&mas[front], moved.data(), found * sizeof(Handle));
    k = std::int32_t(front + found) - 1;
}

// TEMP stand-in until the array rewrite lands.
void ChZnak::sort_Znak(std::int32_t filled)
{
    const std::size_t n = std::min<std::size_t>(mas.size(), filled < 0 ? 0 : std::size_t(filled));
    std::stable_sort(mas.begin(), mas.begin() + n, [this](Handle a, Handle b) {
        const auto x = signOf(person(a)), y = signOf(person(b));
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
            [](char p, char q) { return (unsigned char)p < (unsigned char)q; });
    });
}

void ChZnak::poisk_array(std::int32_t SeekMesac, std::int32_t &k, std::int32_t filled)
{
    const std::size_t n = std::min<std::size_t>(mas.size(), filled < 0 ? 0 : std::size_t(filled));
    if (SeekMesac < 0 || SeekMesac > 0xFFFF) { k = -1; return; }
    auto mid = std::stable_partition(mas.begin(), mas.begin() + n, [this, SeekMesac](Handle h) { return person(h)->mesac == SeekMesac; });
    k = std::int32_t(mid - mas.begin()) - 1;
}
