#pragma once
// A text of fixed capacity held as Windows-1251 bytes with a one-byte length.

#include "rtl/cp1251.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstring>

namespace rtl {

template <unsigned Capacity>
struct ShortString {
    static_assert(Capacity <= 255, "the length is one byte");
    static constexpr unsigned capacity = Capacity;

    std::uint8_t length = 0;
    char bytes[Capacity] = {};

    // Keeps the first Capacity bytes; the rest is dropped without notice.
    void assignBytes(const char *data, std::size_t size) noexcept
    {
        length = static_cast<std::uint8_t>(size < Capacity ? size : Capacity);
        std::memcpy(bytes, data, length);
    }
    void assign(QStringView text)
    {
        const QStringView head = text.first(qMin<qsizetype>(text.size(), Capacity));
        length = static_cast<std::uint8_t>(head.size());
        for (qsizetype i = 0; i < head.size(); ++i)
            bytes[i] = toCp1251(head[i].unicode());
    }
    QString toString() const { return fromCp1251(bytes, length); }
    QByteArrayView view() const noexcept { return QByteArrayView(bytes, length); }
};

}  // namespace rtl
