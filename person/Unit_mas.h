#pragma once
// The person array: a fixed number of slots, each referring to a person.

#include "person/naslednik2.h"
#include "rtl/sysmem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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

    // Bytes one slot costs at most: its reference, its own person and the
    // work space of a reordering. createMas judges the memory by it.
    static std::size_t bytesPerSlot() noexcept;

protected:
    // A slot is a plain pointer: to a person the array owns, or to a person
    // stored by setZnak, which `stored_` keeps alive for as long as some slot
    // refers to it. The array's own persons start as one shared, never written
    // default person; add_to_mas gives a slot its own copy in `persons_` before
    // writing, in the place kept for it there. So making an array touches the
    // slots only, not the memory of millions of persons nobody has filled yet.
    using Slots = std::vector<Tznak *, rtl::LargeAllocator<Tznak *>>;
    Slots mas;
    Slots adm;  // never filled

    const Tznak *slot(std::int32_t i) const noexcept
    {
        return i >= 0 && std::size_t(i) < mas.size() ? mas[std::size_t(i)] : nullptr;
    }

    // The person in slot kl - 1, made the slot's own if it is still the
    // default; kl then goes down by one. Only while kl > 0.
    Tznak *takeSlotToFill() noexcept;

private:
    struct Stored {
        PersonRef person;
        std::size_t refs = 0;  // how many slots refer to it
    };
    // Room for one person per slot, reserved by createMas, filled on demand.
    struct Block {
        Tznak *persons = nullptr;
        std::size_t bytes = 0;
        ~Block() { rtl::freeLarge(persons, bytes); }  // Tznak needs no destructor
    };
    Block persons_;
    std::unordered_map<const Tznak *, Stored> stored_;
};
