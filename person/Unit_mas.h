#pragma once
// The person array: a fixed number of slots, each referring to a person.

#include "person/naslednik2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>

class ChZnak : public Tznak {
public:
    using PersonRef = std::shared_ptr<Tznak>;

    // Raises rtl::OutOfMemory when the slots and the work space of a
    // reordering do not fit in the memory available, before allocating
    // anything. n <= 0 gives no slots.
    explicit ChZnak(std::int32_t n);
    ChZnak(const ChZnak &) = delete;
    ChZnak &operator=(const ChZnak &) = delete;
    static std::unique_ptr<ChZnak> createMas(std::int32_t n) { return std::make_unique<ChZnak>(n); }

    // Releases the array; persons still referred to elsewhere live on.
    static void dest(std::unique_ptr<ChZnak> &array) noexcept { array.reset(); }

    std::int32_t kl = 0;

    std::int32_t length() const noexcept { return length_; }

    void add_to_mas(const QString &Famil_in, const QString &Name_in, const QString &Znak_in,
                    std::int32_t God_in, std::int32_t Mesac_in, std::int32_t Date_in,
                    QString &errmsg);

    // Readers; an index outside 0..L-1 gives an empty text or 0.
    QString oz_Famil(std::int32_t i) const;
    QString oz_Name(std::int32_t i) const;
    QString oz_Znak(std::int32_t i) const;
    std::int32_t oz_God(std::int32_t i) const noexcept;
    std::int32_t oz_Mesac(std::int32_t i) const noexcept;
    std::int32_t oz_Date(std::int32_t i) const noexcept;

    // Slot i refers to p from now on, shared with the caller; an index outside
    // 0..L-1, or no person, does nothing.
    // Hides the person's setZnak(text): on an array the name means a store.
    void setZnak(const PersonRef &p, std::int32_t i);

    // Stable ascending order by the sign's stored bytes, over the whole array
    // or over slots 0 to min(count, L) - 1 only, the slots after them keeping
    // their place. Raises rtl::OutOfMemory, with the order unchanged, if its
    // work space is refused.
    void sort_Znak();
    void sort_Znak(std::int32_t count);
    // Stable partition, over the same slots as the sort: persons born in
    // SeekMesac first; k = the index of the last of them, -1 when none.
    void poisk_array(std::int32_t SeekMesac, std::int32_t &k);
    void poisk_array(std::int32_t SeekMesac, std::int32_t &k, std::int32_t count);

    // What a slot costs while no person is stored in it: itself, and the most
    // a reordering takes besides (the sort's sign id and second list of
    // slots). createMas judges the memory by it; a person stored later
    // brings its own cost, one at a time.
    static constexpr std::size_t bytesPerSlot() noexcept { return 2 * sizeof(Tznak *) + sizeof(std::uint32_t); }

protected:
    struct FreeSlots {
        void operator()(Tznak **block) const noexcept { std::free(block); }
    };
    // A slot points to its person; null stands for a never-filled slot, whose
    // person is the default one. The slots come from calloc: the system hands
    // a large block out as untouched zero pages, so a new array costs neither
    // time nor memory until its slots are written.
    using Slots = std::unique_ptr<Tznak *[], FreeSlots>;
    Slots mas;
    Slots adm;  // never filled

private:
    // Every person some slot refers to, with the number of slots that do: it
    // lives as long as one of them or the caller still refers to it.
    struct Held {
        PersonRef person;
        std::size_t uses = 0;
    };
    std::unordered_map<const Tznak *, Held> held_;
    std::int32_t length_ = 0;

    // The person of slot i, the default one for a never-filled slot; nullptr
    // outside the list.
    const Tznak *at(std::int32_t i) const noexcept;
    // How many slots from 0 a reordering over `count` of them covers.
    std::size_t span(std::int32_t count) const noexcept;
    void release(const Tznak *p) noexcept;
};
