/*
 * Turns text into a signed 32-bit integer, from decimal or hexadecimal digits. Both parseInt32
 * overloads feed one template, which answers malformed or out-of-range text with an empty result.
 * tryStrToInt skips leading spaces first, and strToInt turns the empty result into a ConvertError.
 */
#include "rtl/strtoint.h"

#include "rtl/errors.h"

namespace rtl {
namespace {

int hexDigit(char32_t c) noexcept
{
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// One parser for both character types: S is a view whose elements convert
// to an unsigned code through unit().
template <typename View, typename Unit>
std::optional<std::int32_t> parse(View s, Unit unit) noexcept
{
    std::size_t i = 0;
    const std::size_t n = std::size_t(s.size());
    bool negative = false;
    if (i < n && (unit(s[i]) == '+' || unit(s[i]) == '-')) {
        negative = unit(s[i]) == '-';
        ++i;
    }
    if (i >= n)
        return std::nullopt;

    bool hex = false;
    const char32_t c = unit(s[i]);
    // A bare x is a prefix too: $1F, x1F and 0x1F all give 31.
    if (c == '$' || c == 'x' || c == 'X') {
        hex = true;
        i += 1;
    } else if (c == '0' && i + 1 < n && (unit(s[i + 1]) == 'x' || unit(s[i + 1]) == 'X')) {
        hex = true;
        i += 2;
    }
    // A prefix with no digit after it, such as $ or 0x, is refused.
    if (i >= n)
        return std::nullopt;

    std::uint64_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(unit(s[i]));
            if (d < 0)
                return std::nullopt;
            value = value * 16 + std::uint64_t(d);
            // Checked after each digit, so value fits 32 bits before the next multiplication and
            // cannot wrap, however long the text.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // The digits are a bit pattern, not a magnitude: $FFFFFFFF gives -1, and -$FFFFFFFF gives
        // 1.
        std::uint32_t bits = std::uint32_t(value);
        if (negative)
            bits = 0u - bits;
        return std::int32_t(bits);
    }

    // The negative side reaches one further: -2147483648 passes, 2147483648 does not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    for (; i < n; ++i) {
        const char32_t d = unit(s[i]);
        if (d < '0' || d > '9')
            return std::nullopt;
        value = value * 10 + (d - '0');
        if (value > limit)
            return std::nullopt;
    }
    return negative ? std::int32_t(-std::int64_t(value)) : std::int32_t(value);
}

}  // namespace

std::optional<std::int32_t> parseInt32(QStringView text) noexcept
{
    return parse(text, [](QChar c) { return char32_t(c.unicode()); });
}

std::optional<std::int32_t> parseInt32(std::string_view text) noexcept
{
    return parse(text, [](char c) { return char32_t(static_cast<unsigned char>(c)); });
}

std::optional<std::int32_t> tryStrToInt(QStringView text) noexcept
{
    qsizetype start = 0;
    // Only leading spaces are dropped: " 12" gives 12, but "12 " fails at its last character.
    while (start < text.size() && text[start] == u' ')
        ++start;
    return parseInt32(text.mid(start));
}

std::int32_t strToInt(const QString &text)
{
    if (const auto v = tryStrToInt(text))
        return *v;
    throw ConvertError(QStringLiteral("''%1'' is not a valid integer value").arg(text));
}

}  // namespace rtl
