#pragma once
// The person array: a fixed number of slots, each referring to a person.

#include "person/naslednik2.h"
#include "rtl/sysmem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ChZnak : public Tznak {
public:
    using PersonRef = std::shared_ptr<Tznak>;

    // Raises rtl::OutOfMemory when the slots and persons do not fit in the
    // memory available, before allocating anything, and rtl::RangeError when
    // their size cannot be computed. n <= 0 gives no slots.
    explicit ChZnak(std::int32_t n);
    ChZnak(const ChZnak &) = delete;
    ChZnak &operator=(const ChZnak &) = delete;
    ~ChZnak();
    static std::unique_ptr<ChZnak> createMas(std::int32_t n) { return std::make_unique<ChZnak>(n); }

    // Releases the array; persons still referred to elsewhere live on.
    static void dest(std::unique_ptr<ChZnak> &array) noexcept { array.reset(); }

    std::int32_t kl = 0;

    std::int32_t length() const noexcept { return std::int32_t(mas.size()); }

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

    // Stable ascending order by the sign's stored bytes. Raises
    // rtl::OutOfMemory, with the order unchanged, if its work space is refused.
    void sort_Znak();
    // Stable partition: persons born in SeekMesac first; k = their count - 1.
    // Raises as sort_Znak.
    void poisk_array(std::int32_t SeekMesac, std::int32_t &k);
    // The same over slots 0 .. min(slots, L) - 1 only; the rest keep their place.
    void sort_Znak(std::int32_t filled);
    void poisk_array(std::int32_t SeekMesac, std::int32_t &k, std::int32_t filled);

    // Bytes one slot costs at most: its reference, its own person and the
    // work space of a reordering. createMas judges the memory by it.
    static std::size_t bytesPerSlot() noexcept;

protected:
    // A slot is a 32-bit handle: 0 is the shared default person, 1 to L the
    // array's own persons, anything above a person stored by setZnak. A new
    // array's slots are memory the system hands out zeroed, so making an
    // array writes none of them, and the handles take half the room of
    // pointers in the slots and in a reordering's work space.
    using Handle = std::uint32_t;
    using Slots = rtl::LargeArray<Handle>;
    Slots mas;
    Slots adm;  // never filled

    const Tznak *person(Handle h) const noexcept
    {
        return h <= ownLast_ ? own_.persons + h : stored_[h - ownLast_ - 1].get();
    }
    const Tznak *slot(std::int32_t i) const noexcept
    {
        return i >= 0 && std::size_t(i) < mas.size() ? person(mas[std::size_t(i)]) : nullptr;
    }

    // Most distinct signs the sort deals out through a table of them; 0 for
    // the figure that suits the array's length. Tests lower it to take the
    // other route on small arrays.
    std::size_t maxDistinctSigns_ = 0;

    // The person in slot kl - 1, made the slot's own if it is still the
    // default; kl then goes down by one. Only while kl > 0.
    Tznak *takeSlotToFill() noexcept;

private:
    // Room for the default person and one own person per slot, reserved by
    // createMas and filled on demand: place 0 holds the default, place j + 1
    // the copy that add_to_mas makes for slot j.
    struct Block {
        Tznak *persons = nullptr;
        std::size_t bytes = 0;
        ~Block() { rtl::freeLarge(persons, bytes); }  // Tznak needs no destructor
    };
    Block own_;
    Handle ownLast_ = 0;  // L: the highest handle of an own person
    // Persons stored by setZnak, one entry per slot that holds one, so that
    // each lives for as long as some slot refers to it: handle ownLast_ + 1 + e
    // stands for entry e. A slot keeps its entry once it has one, and setZnak
    // on it only changes the entry's person, so there are at most L entries.
    std::vector<PersonRef> stored_;

    Tznak *ownedOrStored(Handle h) noexcept
    {
        return h <= ownLast_ ? own_.persons + h : stored_[h - ownLast_ - 1].get();
    }
    // The two routes of sort_Znak: false when there are too many distinct
    // signs for the first, with nothing changed.
    bool orderByDistinctSigns();
    // Deals the slots out by their sign ids, the signs in byte order.
    template <typename Ids, typename Signs>
    bool dealBySign(const Ids &ids, const Signs &signs, std::vector<std::uint32_t> &count, std::size_t defaults);
    void orderBySignBytes();
};
