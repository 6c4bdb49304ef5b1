#pragma once
// Stable order of 32-bit items by a short byte text each: the first byte in
// which two texts differ decides, as an unsigned value, and a text that is the
// beginning of another comes first. A radix sort from the first byte on: each
// group of items is dealt out by its next byte, a prefix that a whole group
// shares is skipped in one pass, and small groups are sorted by insertion.
// Linear in the bytes that tell the texts apart, however many distinct texts
// there are.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace radixorder {

// How many leading bytes a and b share, looking at most at `limit` bytes.
inline std::size_t sharedLength(const char *a, const char *b, std::size_t limit) noexcept
{
    std::size_t i = 0;
    for (; i + 8 <= limit; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::size_t(__builtin_ctzll(x ^ y)) / 8;
            break;
        }
    }
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

// KeyOf maps an item to its text, a std::string_view that stays put while the
// sort runs.
template <typename KeyOf>
class Sorter {
public:
    // `items` is sorted in place; `scratch` and `marks` are work space of the
    // same length. Nothing is allocated: the sort cannot fail half-way.
    Sorter(std::uint32_t *items, std::uint32_t *scratch, std::uint16_t *marks, KeyOf keyOf) noexcept
        : items_(items), scratch_(scratch), marks_(marks), keyOf_(keyOf)
    {
    }

    void sort(std::size_t n) noexcept { sortGroup(0, n, 0); }

private:
    // Below this a group is cheaper to sort by insertion than to deal out
    // over 257 piles.
    static constexpr std::size_t kSmall = 32;

    // Sorts items [lo, lo + n), whose texts all share their first `depth`
    // bytes. Each call goes at least one byte deeper, and texts hold at most
    // 255 bytes, so the recursion stays shallow.
    void sortGroup(std::size_t lo, std::size_t n, std::size_t depth) noexcept
    {
        std::uint32_t *const items = items_ + lo;
        std::uint16_t *const marks = marks_ + lo;
        for (;;) {
            if (n < kSmall) {
                insertionSort(items, n, depth);
                return;
            }
            // Pile 0: texts that end here; pile 1 + b: next byte b.
            std::uint32_t count[257] = {};
            for (std::size_t i = 0; i < n; ++i) {
                const std::string_view key = keyOf_(items[i]);
                const std::uint16_t pile = depth < key.size() ? std::uint16_t(1 + std::uint8_t(key[depth])) : 0;
                marks[i] = pile;
                ++count[pile];
            }
            if (count[0] == n)
                return;  // every text ends here: all equal, already in order
            if (count[marks[0]] == n) {
                // One pile would hold everything: skip what the group shares.
                depth = sharedPrefix(items, n, depth + 1);
                continue;
            }
            std::uint32_t next[257];
            std::uint32_t at = 0;
            for (std::size_t pile = 0; pile < 257; ++pile) {
                next[pile] = at;
                at += count[pile];
            }
            std::uint32_t *const out = scratch_ + lo;
            for (std::size_t i = 0; i < n; ++i)
                out[next[marks[i]]++] = items[i];
            std::memcpy(items, out, n * sizeof *items);
            // Pile 0 holds equal texts, kept in their order.
            std::size_t start = count[0];
            for (std::size_t pile = 1; pile < 257; ++pile) {
                if (count[pile] > 1)
                    sortGroup(lo + start, count[pile], depth + 1);
                start += count[pile];
            }
            return;
        }
    }

    // The length of the prefix that all texts of the group share, knowing
    // that they share at least `known` bytes.
    std::size_t sharedPrefix(const std::uint32_t *items, std::size_t n, std::size_t known) const noexcept
    {
        const std::string_view first = keyOf_(items[0]);
        std::size_t shared = first.size();
        for (std::size_t i = 1; i < n && shared > known; ++i) {
            const std::string_view key = keyOf_(items[i]);
            const std::size_t limit = std::min(shared, key.size());
            shared = known + sharedLength(first.data() + known, key.data() + known, limit - known);
        }
        return shared;
    }

    void insertionSort(std::uint32_t *items, std::size_t n, std::size_t depth) const noexcept
    {
        for (std::size_t i = 1; i < n; ++i) {
            const std::uint32_t item = items[i];
            const std::string_view key = keyOf_(item).substr(depth);
            std::size_t j = i;
            // Strictly less only: equal texts keep their order.
            while (j > 0 && key < keyOf_(items[j - 1]).substr(depth)) {
                items[j] = items[j - 1];
                --j;
            }
            items[j] = item;
        }
    }

    std::uint32_t *items_;
    std::uint32_t *scratch_;
    std::uint16_t *marks_;
    KeyOf keyOf_;
};

template <typename KeyOf>
void sort(std::uint32_t *items, std::uint32_t *scratch, std::uint16_t *marks, std::size_t n, KeyOf keyOf) noexcept
{
    Sorter<KeyOf>(items, scratch, marks, keyOf).sort(n);
}

}  // namespace radixorder
