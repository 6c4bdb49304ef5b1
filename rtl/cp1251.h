#pragma once
// Windows-1251 text: one byte per UTF-16 unit each way, so lengths are kept.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>

namespace rtl {

// A unit that Windows-1251 lacks (a surrogate half included) becomes '?'.
char toCp1251(char16_t unit) noexcept;
char16_t fromCp1251(unsigned char byte) noexcept;

QByteArray toCp1251(QStringView text);
QString fromCp1251(const char *bytes, std::size_t size);
inline QString fromCp1251(const QByteArray &bytes) { return fromCp1251(bytes.constData(), std::size_t(bytes.size())); }

// Simple per-unit case mapping: one unit in, one unit out.
inline QChar toUpperUnit(QChar c) noexcept { return c.toUpper(); }
inline QChar toLowerUnit(QChar c) noexcept { return c.toLower(); }

}  // namespace rtl
