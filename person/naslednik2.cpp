#include "person/naslednik2.h"

#include "rtl/strtoint.h"

namespace {

// "Не определено" in Windows-1251, spelled out so that the default texts are
// constants: a new person is then a plain copy, which keeps making millions
// of default persons cheap, and no start-up order matters.
constexpr char kUndefinedBytes[] = "\xCD\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xEE";

template <unsigned C>
constexpr rtl::ShortString<C> undefinedText()
{
    rtl::ShortString<C> s;
    s.length = sizeof kUndefinedBytes - 1;
    for (unsigned i = 0; i < s.length; ++i)
        s.bytes[i] = kUndefinedBytes[i];
    return s;
}

constexpr rtl::ShortString<40> kUndefined40 = undefinedText<40>();
constexpr rtl::ShortString<30> kUndefined30 = undefinedText<30>();
constexpr rtl::ShortString<50> kUndefined50 = undefinedText<50>();

// A text setter's rule: an empty text is refused, any other is normalised
// and cut to the field's capacity.
template <unsigned C>
void setText(rtl::ShortString<C> &field, const QString &text)
{
    if (text.isEmpty())
        return;
    field.assign(Tznak::corstring(text));
}

// A number setter's rule: 0 and below are refused, the low 16 bits are kept.
void setNumber(std::uint16_t &field, std::int32_t value) noexcept
{
    if (value > 0)
        field = static_cast<std::uint16_t>(value);
}

}  // namespace

Tznak::Tznak() noexcept : famil(kUndefined40), name(kUndefined30), znak(kUndefined50) {}

void Tznak::Destroy(QString &msg) const
{
    msg = QStringLiteral("Объект был удален");
}

void Tznak::setFamil(const QString &Famil_inp) { setText(famil, Famil_inp); }
void Tznak::setName(const QString &Name_inp) { setText(name, Name_inp); }
void Tznak::setZnak(const QString &Znak_inp) { setText(znak, Znak_inp); }

void Tznak::setGod(std::int32_t God_inp) noexcept { setNumber(god, God_inp); }
void Tznak::setMesac(std::int32_t Mesac_inp) noexcept { setNumber(mesac, Mesac_inp); }
void Tznak::setDate(std::int32_t Date_inp) noexcept { setNumber(date, Date_inp); }

QString Tznak::corstring(const QString &s)
{
    // Per UTF-16 unit, never QString::toUpper: the full mapping may change the
    // length ("ß" -> "SS"). The tail is lowered from its upper-case form, so a
    // letter like "ſ" goes through "S" to "s".
    QString out(s.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar upper = rtl::toUpperUnit(s[i]);
        dst[i] = i == 0 ? upper : rtl::toLowerUnit(upper);
    }
    return out;
}

QString Tznak::output() const
{
    return QStringLiteral("Фамилия: ") + getFamil() + QStringLiteral(" имя: ") + getName()
        + QStringLiteral(" год ") + rtl::intToStr(god) + QStringLiteral(" месяц ")
        + rtl::intToStr(mesac) + QStringLiteral(" число ") + rtl::intToStr(date);
}
