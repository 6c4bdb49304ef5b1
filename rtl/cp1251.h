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

// Simple per-unit case mapping: one unit in, one unit out. QChar gives the
// simple mapping except for the few units whose full mapping is longer than
// one unit: there it leaves the unit as it is, so their simple mappings are
// filled in here.
inline QChar toUpperUnit(QChar c) noexcept
{
    const char16_t u = c.unicode();
    if (u >= 0x1F80 && u <= 0x1FF3) {
        if ((u >= 0x1F80 && u <= 0x1F87) || (u >= 0x1F90 && u <= 0x1F97) || (u >= 0x1FA0 && u <= 0x1FA7))
            return QChar(char16_t(u + 8));  // alpha, eta, omega with ypogegrammeni
        if (u == 0x1FB3 || u == 0x1FC3 || u == 0x1FF3)
            return QChar(char16_t(u + 9));
    }
    return c.toUpper();
}
inline QChar toLowerUnit(QChar c) noexcept
{
    if (c.unicode() == 0x0130)  // capital I with dot above
        return QChar(u'i');
    return c.toLower();
}

}  // namespace rtl
