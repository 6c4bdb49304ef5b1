#include "person/Unit_mas.h"

#include "rtl/errors.h"
#include "rtl/sysmem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <type_traits>

namespace {

// Kept free for the rest of the program and the system when judging whether
// an array fits.
constexpr std::uint64_t kReserve = 64ull << 20;

// Above this many distinct signs the bucket order stops paying off and the
// sort falls back to a comparison sort.
constexpr std::size_t kMaxBuckets = 4096;

// What every slot of a new array refers to until add_to_mas fills it. Never
// written: add_to_mas copies it first.
Tznak *defaultPerson() noexcept
{
    static Tznak person;
    return &person;
}

std::string_view signOf(const Tznak *p) noexcept
{
    return {p->znak.bytes, p->znak.length};
}

// string_view compares through char_traits<char>, i.e. as unsigned bytes with
// a shorter prefix first: exactly the order of the stored signs.
bool signLess(const Tznak *a, const Tznak *b) noexcept
{
    return signOf(a) < signOf(b);
}

// Distinct signs to small ids, by open addressing over the stored bytes.
class SignIds {
public:
    static constexpr std::uint16_t kFull = 0xFFFF;

    SignIds() : table_(64, kEmpty) {}

    // The id of the sign, a new one when first seen; kFull once there would
    // be more than kMaxBuckets.
    std::uint16_t idOf(std::string_view key)
    {
        std::size_t mask = table_.size() - 1;
        for (std::size_t h = hash(key) & mask;; h = (h + 1) & mask) {
            const std::uint16_t id = table_[h];
            if (id == kEmpty)
                break;
            if (keys_[id] == key)
                return id;
        }
        if (keys_.size() == kMaxBuckets)
            return kFull;
        const auto id = static_cast<std::uint16_t>(keys_.size());
        keys_.push_back(key);
        if (keys_.size() * 2 > table_.size())
            rehash(table_.size() * 2);
        else
            place(id);
        return id;
    }

    const std::vector<std::string_view> &keys() const noexcept { return keys_; }

private:
    static constexpr std::uint16_t kEmpty = 0xFFFF;

    static std::size_t hash(std::string_view key) noexcept
    {
        std::uint64_t head = 0, tail = 0;
        std::memcpy(&head, key.data(), std::min<std::size_t>(key.size(), 8));
        if (key.size() > 8)
            std::memcpy(&tail, key.data() + key.size() - 8, 8);
        std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ key.size()) * 0xFF51AFD7ED558CCDull;
        return std::size_t(h ^ (h >> 32));
    }

    void place(std::uint16_t id)
    {
        const std::size_t mask = table_.size() - 1;
        std::size_t h = hash(keys_[id]) & mask;
        while (table_[h] != kEmpty)
            h = (h + 1) & mask;
        table_[h] = id;
    }

    void rehash(std::size_t size)
    {
        table_.assign(size, kEmpty);
        for (std::size_t id = 0; id < keys_.size(); ++id)
            place(static_cast<std::uint16_t>(id));
    }

    std::vector<std::uint16_t> table_;
    std::vector<std::string_view> keys_;
};

// The slots in stable ascending sign order, by buckets: one pass to give each
// slot the id of its sign, the few distinct signs sorted, one pass to deal the
// slots out. Empty when there are too many distinct signs for buckets.
template <typename Slots>
Slots orderBySignBuckets(const Slots &mas)
{
    const std::size_t n = mas.size();
    SignIds signs;
    std::vector<std::uint16_t, rtl::LargeAllocator<std::uint16_t>> ids(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t id = signs.idOf(signOf(mas[i]));
        if (id == SignIds::kFull)
            return {};
        ids[i] = id;
    }

    const auto &keys = signs.keys();
    const std::size_t d = keys.size();
    std::vector<std::size_t> count(d, 0);
    for (std::uint16_t id : ids)
        ++count[id];

    std::vector<std::uint16_t> byKey(d);
    std::iota(byKey.begin(), byKey.end(), std::uint16_t(0));
    std::sort(byKey.begin(), byKey.end(), [&](std::uint16_t a, std::uint16_t b) { return keys[a] < keys[b]; });
    std::vector<std::size_t> next(d);
    std::size_t at = 0;
    for (std::uint16_t id : byKey) {
        next[id] = at;
        at += count[id];
    }

    Slots out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[next[ids[i]]++] = mas[i];
    return out;
}

}  // namespace

ChZnak::ChZnak(std::int32_t n) : kl(n)
{
    if (n <= 0)
        return;
    const std::size_t count = std::size_t(n);
    std::size_t need = 0;
    if (__builtin_mul_overflow(count, bytesPerSlot(), &need) || count > mas.max_size())
        throw rtl::RangeError();
    // Judged before allocating: on a system that overcommits, the allocation
    // would succeed and the system would kill the program later.
    const std::uint64_t available = rtl::availableMemory();
    if (available < kReserve || need > available - kReserve)
        throw rtl::OutOfMemory();
    static_assert(std::is_trivially_destructible_v<Tznak>);
    try {
        persons_.bytes = count * sizeof(Tznak);
        persons_.persons = static_cast<Tznak *>(rtl::allocateLarge(persons_.bytes));
        mas.assign(count, defaultPerson());
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
}

Tznak *ChZnak::takeSlotToFill() noexcept
{
    const std::size_t i = std::size_t(kl - 1);
    --kl;
    Tznak *&p = mas[i];
    // kl only goes down, so place i of the block has never been used: the
    // slot's own copy goes there.
    if (p == defaultPerson())
        p = new (&persons_.persons[i]) Tznak;
    return p;
}

ChZnak::~ChZnak() = default;

std::size_t ChZnak::bytesPerSlot() noexcept
{
    // The slot, its default person, a reordering's second list of slots and
    // the sort's sign id (the search's one-byte mark is smaller).
    return sizeof(Tznak *) + sizeof(Tznak) + sizeof(Tznak *) + sizeof(std::uint16_t);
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
    Tznak *&s = mas[std::size_t(i)];
    if (s == p.get())
        return;
    try {
        // Take the new person first: if that fails, nothing has changed.
        Stored &held = stored_.try_emplace(p.get()).first->second;
        if (!held.person)
            held.person = p;
        ++held.refs;
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
    // The person leaving the slot is let go when no other slot refers to it;
    // the caller's own reference, if any, keeps it alive beyond that.
    if (const auto old = stored_.find(s); old != stored_.end() && --old->second.refs == 0)
        stored_.erase(old);
    s = p.get();
}

void ChZnak::sort_Znak()
{
    if (mas.size() < 2)
        return;
    try {
        Slots out = orderBySignBuckets(mas);
        if (!out.empty())
            mas.swap(out);
        else
            std::stable_sort(mas.begin(), mas.end(), signLess);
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
    const std::size_t n = mas.size();
    try {
        // One pass over the persons; the second reads only the marks.
        std::vector<std::uint8_t, rtl::LargeAllocator<std::uint8_t>> match(n);
        std::size_t matches = 0;
        for (std::size_t i = 0; i < n; ++i)
            matches += match[i] = mas[i]->mesac == month;
        if (matches != 0 && matches != n) {
            Slots out(n);
            std::size_t front = 0, back = matches;
            for (std::size_t i = 0; i < n; ++i)
                out[match[i] ? front++ : back++] = mas[i];
            mas.swap(out);
        }
        k = std::int32_t(matches) - 1;
    } catch (const std::bad_alloc &) {
        throw rtl::OutOfMemory();
    }
}
