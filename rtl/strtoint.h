#pragma once
// Strict conversion of a text to a signed 32-bit integer.
//
// Grammar: an optional sign, then decimal digits within the signed 32-bit
// range, or a prefix $, x, X, 0x, 0X and hexadecimal digits up to FFFFFFFF
// taken as a 32-bit pattern (a leading '-' negates it). Nothing may follow.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rtl {

// The number grammar alone, no blanks skipped. Shared by the text fields
// of the window and the number fields of the person text file.
std::optional<std::int32_t> parseInt32(QStringView text) noexcept;
std::optional<std::int32_t> parseInt32(std::string_view text) noexcept;

// Skips leading U+0020 only, then parseInt32. Never raises.
std::optional<std::int32_t> tryStrToInt(QStringView text) noexcept;

// As tryStrToInt, raising ConvertError "''%s'' is not a valid integer value".
std::int32_t strToInt(const QString &text);

// Decimal text of an integer: no leading zeros, "0" for zero, '-' when negative.
inline QString intToStr(std::int64_t value) { return QString::number(value); }

}  // namespace rtl
