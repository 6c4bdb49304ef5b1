// Windows-1251 both ways: bytes survive a round trip, units map or become '?'.
#include "rtl/cp1251.h"

#include <QString>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {
// Decodes all 256 bytes and marks the units they give, so the expected set comes from the decoder
// itself.
std::array<bool, 0x10000> representable()
{
    std::array<bool, 0x10000> in{};
    for (int b = 0; b < 256; ++b)
        in[rtl::fromCp1251(static_cast<unsigned char>(b))] = true;
    return in;
}
const std::array<bool, 0x10000> kInCodePage = representable();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const QString text = rtl::fromCp1251(bytes, size);
    if (std::size_t(text.size()) != size)
        std::abort();
    // Holds only if no two bytes decode to the same unit, as one of them would come back changed.
    if (rtl::toCp1251(text) != QByteArray(bytes, qsizetype(size)))
        std::abort();

    // Two bytes make one unit: 5 bytes give 2 units and the last byte is left out.
    const QStringView units(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray encoded = rtl::toCp1251(units);
    if (encoded.size() != units.size())
        std::abort();
    for (qsizetype i = 0; i < units.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(encoded[i]);
        const char16_t unit = units[i].unicode();
        // Decoding the result again accepts '?' for a unit in the table only where '?' is its own
        // byte.
        if (kInCodePage[unit] ? rtl::fromCp1251(b) != unit : b != '?')
            std::abort();
    }
    return 0;
}
