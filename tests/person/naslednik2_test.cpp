/*
 * Checks the person record Tznak field by field: text goes in as UTF-16, has its case evened out
 * by corstring, is turned into Windows-1251 bytes, cut to the field's capacity, and comes back
 * through the getters as UTF-16. Numbers are taken as 32-bit values and kept in 16 bits. The tests
 * look at both ends of that path, the raw bytes in the public fields and the text the getters
 * return. The last ones cover the output line, the Destroy message and the same setters reached
 * through Qt's property system. Each test builds its own persons, so none depends on another
 * having run.
 */
#include "person/naslednik2.h"

#include <QMetaProperty>
#include <QVariant>
#include <gtest/gtest.h>

#include <type_traits>

namespace {

// The default text "Не определено" spelled as Windows-1251 bytes, so that the stored form is
// checked without going through the conversion the getters use.
const QByteArray kUndefinedBytes("\xCD\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xEE");

// Makes an owned copy of the viewed bytes, to be compared as a QByteArray.
QByteArray bytesOf(QByteArrayView v) { return v.toByteArray(); }

TEST(Tznak, CreateGivesDefaults)
{
    const Tznak p;
    EXPECT_EQ(bytesOf(p.famil.view()), kUndefinedBytes);
    EXPECT_EQ(bytesOf(p.name.view()), kUndefinedBytes);
    EXPECT_EQ(bytesOf(p.znak.view()), kUndefinedBytes);
    EXPECT_EQ(p.getFamil(), u"Не определено");
    EXPECT_EQ(p.getName(), u"Не определено");
    EXPECT_EQ(p.getZnak(), u"Не определено");
    EXPECT_EQ(p.getGod(), 0);
    EXPECT_EQ(p.getMesac(), 0);
    EXPECT_EQ(p.getDate(), 0);
    EXPECT_EQ(p.output(), u"Фамилия: Не определено имя: Не определено год 0 месяц 0 число 0");
}

// The capacities are the limits at which the long-text test expects cuts, and the 16-bit fields
// are why the number setters wrap at 65536. A changed number type stops the build; a changed
// capacity only fails the test.
TEST(Tznak, FieldTypes)
{
    EXPECT_EQ(decltype(Tznak::famil)::capacity, 40u);
    EXPECT_EQ(decltype(Tznak::name)::capacity, 30u);
    EXPECT_EQ(decltype(Tznak::znak)::capacity, 50u);
    static_assert(std::is_same_v<decltype(Tznak::god), std::uint16_t>);
    static_assert(std::is_same_v<decltype(Tznak::mesac), std::uint16_t>);
    static_assert(std::is_same_v<decltype(Tznak::date), std::uint16_t>);
}

// Case is settled before the conversion to the code page: "aſ" ends as "As" because ſ goes to S
// and then to s, while ſ itself would become a question mark. Only the first unit is raised, so a
// leading space, hyphen or digit uses up that place and the letter after it is lowered.
TEST(Tznak, TextSettersNormalise)
{
    struct {
        const char16_t *in;
        const char16_t *stored;
    } const cases[] = {
        {u"иВАНОВ", u"Иванов"},
        {u"анна-мария", u"Анна-мария"},
        {u"ёлкин", u"Ёлкин"},
        {u"ПЕТР ИВАНОВИЧ", u"Петр иванович"},
        {u" иванов", u" иванов"},
        {u"-ПЕТРОВ", u"-петров"},
        {u"1ИВАН", u"1иван"},
        {u" ", u" "},
        {u"я", u"Я"},
        {u"中文", u"??"},
        {u"ßa", u"?a"},           // no single upper-case unit, none in the code page
        {u"aſ", u"As"},           // the tail is lowered from its upper-case form
        {u"\u01C6A", u"?a"},      // dž: upper Ǆ, not in the code page
        {u"ґІЇ", u"Ґії"},
        {u"a\u0130", u"Ai"},     // İ lowers to i by the simple mapping
    };
    for (const auto &c : cases) {
        // A new person for every case: a setter that wrongly refused its text would show the
        // default, not the previous case's result.
        Tznak p;
        const QString in = QString::fromUtf16(c.in);
        p.setFamil(in);
        p.setName(in);
        p.setZnak(in);
        const QString want = QString::fromUtf16(c.stored);
        EXPECT_EQ(p.getFamil(), want) << in.toStdString();
        EXPECT_EQ(p.getName(), want) << in.toStdString();
        EXPECT_EQ(p.getZnak(), want) << in.toStdString();
    }
}

TEST(Tznak, StoredBytesAreWindows1251)
{
    Tznak p;
    p.setFamil(QStringLiteral("иванов"));
    EXPECT_EQ(bytesOf(p.famil.view()), QByteArray("\xC8\xE2\xE0\xED\xEE\xE2"));
    p.setZnak(QStringLiteral("№5 €"));
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 5
    // would be read as part of \xB9.
    EXPECT_EQ(bytesOf(p.znak.view()), QByteArray("\xB9" "5 \x88"));
}

TEST(Tznak, EmptyTextIsRefusedAndKeepsTheOldValue)
{
    Tznak p;
    p.setFamil(QString());
    // An empty string that is not null, unlike the QString() beside it; both kinds must be
    // refused.
    p.setName(QStringLiteral(""));
    p.setZnak(QString());
    EXPECT_EQ(p.getFamil(), u"Не определено");
    EXPECT_EQ(p.getName(), u"Не определено");
    EXPECT_EQ(p.getZnak(), u"Не определено");
    // With a real name stored first, a refusal that reset the field to its default would be told
    // apart from one that leaves it alone.
    p.setFamil(QStringLiteral("Петров"));
    p.setFamil(QString());
    EXPECT_EQ(p.getFamil(), u"Петров");
}

TEST(Tznak, LongTextsAreCutToCapacity)
{
    struct {
        void (Tznak::*set)(const QString &);
        QString (Tznak::*get)() const;
        int capacity;
    } const fields[] = {
        {&Tznak::setFamil, &Tznak::getFamil, 40},
        {&Tznak::setName, &Tznak::getName, 30},
        {&Tznak::setZnak, &Tznak::getZnak, 50},
    };
    for (const auto &f : fields) {
        // Lengths from one below the capacity to far above it; for a name that is 29, 30, 31, 35,
        // 40 and 230 units.
        for (int extra : {-1, 0, 1, 5, 10, 200}) {
            // A distinct letter at every place, so that a wrong cut shows.
            QString in;
            for (int i = 0; i < f.capacity + extra; ++i)
                in += QChar(u'а' + i % 32);
            Tznak p;
            (p.*f.set)(in);
            const QString got = (p.*f.get)();
            // Since corstring maps unit for unit, the cut gives the same text whether it comes
            // before or after the case change.
            const QString want = Tznak::corstring(in).left(f.capacity);
            EXPECT_EQ(got, want) << f.capacity << "+" << extra;
        }
    }
}

// The sign is tested on the full 32-bit value, and only then are the low 16 bits kept: 70000 -
// 65536 = 4464 and 131073 - 2 * 65536 = 1. So 0 is refused while 65536 passes the test and stores
// 0.
TEST(Tznak, NumberSetters)
{
    struct {
        std::int32_t in;
        std::int32_t stored;  // -1: refused, the earlier 7 stays
    } const cases[] = {
        {0, -1}, {-5, -1}, {INT32_MIN, -1}, {1, 1}, {1990, 1990}, {65535, 65535},
        {65536, 0}, {70000, 4464}, {INT32_MAX, 65535}, {131073, 1},
    };
    for (const auto &c : cases) {
        Tznak p;
        p.setGod(7);
        p.setMesac(7);
        p.setDate(7);
        p.setGod(c.in);
        p.setMesac(c.in);
        p.setDate(c.in);
        const std::int32_t want = c.stored < 0 ? 7 : c.stored;
        EXPECT_EQ(p.getGod(), want) << c.in;
        EXPECT_EQ(p.getMesac(), want) << c.in;
        EXPECT_EQ(p.getDate(), want) << c.in;
    }
}

TEST(Tznak, CorstringPerUnit)
{
    struct {
        const char16_t *in;
        const char16_t *out;
    } const cases[] = {
        {u"", u""},
        {u"а", u"А"},
        {u"Z", u"Z"},
        {u" иванов", u" иванов"},
        {u"иВАН пЕТРОВ-вОДКИН", u"Иван петров-водкин"},
        {u"ß", u"ß"},          // one unit stays one unit
        {u"ßSS", u"ßss"},
        {u"\u01C5", u"\u01C4"},
        {u"a\u01C5", u"A\u01C6"},
        {u"i\u0130", u"Ii"},   // no Turkish rule
        {u"ΣΑΣ", u"Σασ"},      // no final-sigma rule
    };
    for (const auto &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        const QString out = Tznak::corstring(in);
        EXPECT_EQ(out, QString::fromUtf16(c.out)) << in.toStdString();
        EXPECT_EQ(out.size(), in.size());
    }
    // A surrogate pair is two units; neither half changes, none is dropped.
    const QString pair = QStringLiteral("\U00010428x");
    // The pair fills units 0 and 1, so x is in the tail and stays small. As a whole character
    // U+10428 does have a capital, U+10400, which mapping by halves does not reach.
    EXPECT_EQ(Tznak::corstring(pair), QString(pair.left(2) + QLatin1Char('x')));
}

TEST(Tznak, OutputHoldsWholeNamesAndNoSign)
{
    Tznak p;
    // Both texts fill their fields to capacity, and 65535 is the largest year the field can hold,
    // so a short buffer or a signed print would show here.
    const QString famil(40, QChar(u'ж'));
    const QString name(30, QChar(u'ы'));
    p.setFamil(famil);
    p.setName(name);
    p.setZnak(QStringLiteral("Овен"));
    p.setGod(65535);
    p.setMesac(3);
    p.setDate(21);
    EXPECT_EQ(p.output(), QStringLiteral("Фамилия: Ж") + famil.mid(1) + QStringLiteral(" имя: Ы") + name.mid(1)
                              + QStringLiteral(" год 65535 месяц 3 число 21"));
    EXPECT_FALSE(p.output().contains(u"Овен"));
}

TEST(Tznak, DestroyHandsBackItsMessage)
{
    Tznak p;
    QString msg = QStringLiteral("old");
    p.Destroy(msg);
    EXPECT_EQ(msg, u"Объект был удален");
}

TEST(Tznak, PublishedProperties)
{
    const QMetaObject &mo = Tznak::staticMetaObject;
    // EXPECT_GE rather than ASSERT_GE, because gtest's fatal assertions need a function returning
    // void. For an unknown name the property returned is invalid, and writing through it reports
    // false.
    const auto prop = [&](const char *name) {
        const int index = mo.indexOfProperty(name);
        EXPECT_GE(index, 0) << name;
        return mo.property(index);
    };
    Tznak p;
    ASSERT_TRUE(prop("PFamil").writeOnGadget(&p, QStringLiteral("иВАНОВ")));
    EXPECT_EQ(p.getFamil(), u"Иванов");
    EXPECT_EQ(prop("PFamil").readOnGadget(&p).toString(), u"Иванов");
    ASSERT_TRUE(prop("PName").writeOnGadget(&p, QStringLiteral("анна")));
    EXPECT_EQ(prop("PName").readOnGadget(&p).toString(), u"Анна");
    ASSERT_TRUE(prop("PZnak").writeOnGadget(&p, QStringLiteral("овен")));
    EXPECT_EQ(prop("PZnak").readOnGadget(&p).toString(), u"Овен");
    ASSERT_TRUE(prop("PGod").writeOnGadget(&p, 70000));
    EXPECT_EQ(prop("PGod").readOnGadget(&p).toInt(), 4464);
    // A successful write means that the setter was called, not that it took the value: -5 is
    // refused inside it, and the month keeps its initial 0.
    ASSERT_TRUE(prop("PMesac").writeOnGadget(&p, -5));
    EXPECT_EQ(prop("PMesac").readOnGadget(&p).toInt(), 0);
    ASSERT_TRUE(prop("PDate").writeOnGadget(&p, 65535));
    EXPECT_EQ(prop("PDate").readOnGadget(&p).toInt(), 65535);
    // The property has the setter's 32-bit type, not the field's 16-bit one, so 70000 reaches
    // setGod whole and is wrapped there.
    EXPECT_EQ(prop("PGod").metaType(), QMetaType::fromType<std::int32_t>());
}

}  // namespace
