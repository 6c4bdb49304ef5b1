// The strict integer conversion against a plain model of its rules.
#include "rtl/errors.h"
#include "rtl/strtoint.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHex(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Written from the rules, not from the parser: strip, classify, then let
// the C library do the arithmetic on a short ASCII copy.
std::optional<std::int32_t> model(const std::u16string &text)
{
    std::size_t i = text.find_first_not_of(u' ');
    if (i == std::u16string::npos)
        return std::nullopt;
    std::u16string s = text.substr(i);
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        s.erase(0, 1);
    }
    bool hex = false;
    if (!s.empty() && (s[0] == u'$' || s[0] == u'x' || s[0] == u'X')) {
        hex = true;
        s.erase(0, 1);
    } else if (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        hex = true;
        s.erase(0, 2);
    }
    if (s.empty())
        return std::nullopt;
    for (char16_t c : s)
        if (!(hex ? isHex(c) : isDigit(c)))
            return std::nullopt;
    const std::size_t nz = s.find_first_not_of(u'0');
    std::string digits = nz == std::u16string::npos ? "0" : std::string(s.begin() + long(nz), s.end());
    if (digits.size() > (hex ? 8u : 10u))
        return std::nullopt;
    const long long v = std::strtoll(digits.c_str(), nullptr, hex ? 16 : 10);
    if (hex) {
        std::uint32_t bits = std::uint32_t(v);
        return std::int32_t(negative ? 0u - bits : bits);
    }
    const long long signedValue = negative ? -v : v;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return std::int32_t(signedValue);
}

void check(const QString &text)
{
    const std::optional<std::int32_t> expected = model(text.toStdU16String());
    const std::optional<std::int32_t> got = rtl::tryStrToInt(text);
    if (expected != got)
        std::abort();
    try {
        const std::int32_t v = rtl::strToInt(text);
        if (!expected || *expected != v)
            std::abort();
    } catch (const rtl::ConvertError &e) {
        if (expected || e.message() != QStringLiteral("''") + text + QStringLiteral("'' is not a valid integer value"))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Each byte as one unit: most inputs stay close to the grammar.
    check(QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size)));
    // And as UTF-16, for units far outside ASCII.
    check(QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2)));
    return 0;
}
