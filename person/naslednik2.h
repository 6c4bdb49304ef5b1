#pragma once
// One person: surname, first name, zodiac sign and date of birth.

#include "rtl/shortstring.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <cstdint>

class Tznak {
    Q_GADGET
    Q_PROPERTY(QString PFamil READ getFamil WRITE setFamil)
    Q_PROPERTY(QString PName READ getName WRITE setName)
    Q_PROPERTY(QString PZnak READ getZnak WRITE setZnak)
    Q_PROPERTY(std::int32_t PGod READ getGod WRITE setGod)
    Q_PROPERTY(std::int32_t PMesac READ getMesac WRITE setMesac)
    Q_PROPERTY(std::int32_t PDate READ getDate WRITE setDate)

public:
    rtl::ShortString<40> famil;
    rtl::ShortString<30> name;
    rtl::ShortString<50> znak;
    std::uint16_t god = 0;
    std::uint16_t mesac = 0;
    std::uint16_t date = 0;

    // Create: every text "Не определено", every number 0.
    Tznak() noexcept;

    // Hands back "Объект был удален"; the caller then lets go of the person.
    void Destroy(QString &msg) const;

    // An empty text is refused; the text is normalised by corstring and cut.
    void setFamil(const QString &Famil_inp);
    void setName(const QString &Name_inp);
    void setZnak(const QString &Znak_inp);
    // 0 or below is refused; the low 16 bits are kept.
    void setGod(std::int32_t God_inp) noexcept;
    void setMesac(std::int32_t Mesac_inp) noexcept;
    void setDate(std::int32_t Date_inp) noexcept;

    QString getFamil() const { return famil.toString(); }
    QString getName() const { return name.toString(); }
    QString getZnak() const { return znak.toString(); }
    std::int32_t getGod() const noexcept { return god; }
    std::int32_t getMesac() const noexcept { return mesac; }
    std::int32_t getDate() const noexcept { return date; }

    // First unit upper case, all others lower case, per UTF-16 unit.
    static QString corstring(const QString &s);

    QString output() const;
};
