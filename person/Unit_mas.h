#pragma once
// The person array: a fixed number of slots, each referring to a person.

#include "person/naslednik2.h"

#include <cstdint>
#include <memory>
#include <vector>

class ChZnak : public Tznak {
public:
    using PersonRef = std::shared_ptr<Tznak>;

    // Raises rtl::OutOfMemory when the slots and persons do not fit in the
    // memory available, before allocating anything, and rtl::RangeError when
    // their size cannot be computed.
    explicit ChZnak(std::int32_t n);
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

    // Slot i refers to p from now on; an index outside 0..L-1 does nothing.
    // Hides the person's setZnak(text): on an array the name means a store.
    void setZnak(const PersonRef &p, std::int32_t i);

    // Stable ascending order by the sign's stored bytes.
    void sort_Znak();
    // Stable partition: persons born in SeekMesac first; k = their count - 1.
    void poisk_array(std::int32_t SeekMesac, std::int32_t &k);

    // Bytes one slot costs (slot plus its default person), for the memory check.
    static std::size_t bytesPerSlot() noexcept;

protected:
    std::vector<PersonRef> mas;
    std::vector<PersonRef> adm;  // never filled
};
