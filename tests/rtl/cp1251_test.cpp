#include "rtl/cp1251.h"

#include <gtest/gtest.h>

namespace {

// Bytes 0x80..0xFF of Windows-1251 as published by the code page's owner;
// 0x98, unassigned there, stands for U+0098 so that every byte is one unit.
const char16_t kWindows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

char16_t expectedUnit(int byte)
{
    return byte < 0x80 ? char16_t(byte) : kWindows1251High[byte - 0x80];
}

}  // namespace

TEST(Cp1251, EveryByteReadsAsOneUnitAndWritesBack)
{
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString text = rtl::fromCp1251(&byte, 1);
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(text[0].unicode(), expectedUnit(b)) << std::hex << b;
        EXPECT_EQ(rtl::fromCp1251(static_cast<unsigned char>(b)), expectedUnit(b)) << std::hex << b;
        EXPECT_EQ(rtl::toCp1251(text), QByteArray(1, byte)) << b;
    }
}

TEST(Cp1251, WellKnownLetters)
{
    struct {
        unsigned char byte;
        char16_t unit;
    } const cases[] = {
        {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xC0, u'А'}, {0xDF, u'Я'}, {0xE0, u'а'}, {0xFF, u'я'},
        {0x88, u'€'}, {0xB9, u'№'}, {0xA0, u'\u00A0'}, {0x98, u'\u0098'}, {0x3F, u'?'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rtl::fromCp1251(c.byte), c.unit) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(rtl::toCp1251(c.unit)), c.byte) << int(c.byte);
    }
}

TEST(Cp1251, WholeTextsBothWays)
{
    const QString text = QStringLiteral("Иванов Ёлкин №5 €");
    const QByteArray bytes = rtl::toCp1251(text);
    EXPECT_EQ(bytes, QByteArray("\xC8\xE2\xE0\xED\xEE\xE2 \xA8\xEB\xEA\xE8\xED \xB9" "5 \x88"));
    EXPECT_EQ(rtl::fromCp1251(bytes), text);
    EXPECT_EQ(rtl::fromCp1251(QByteArray()), QString());
    // A NUL is a character like any other.
    EXPECT_EQ(rtl::toCp1251(QStringView(u"a\0b", 3)), QByteArray("a\0b", 3));
}

TEST(Cp1251, MissingUnitsBecomeQuestionMarks)
{
    // CJK, Latin letters outside the code page, both surrogate halves of one
    // character (each half is one unit), a lone half, and the replacement mark.
    const QString text = QStringLiteral("中é\U0001F600") + QChar(0xD800) + QChar(0xFFFD) + QChar(0x0100);
    EXPECT_EQ(text.size(), 7);
    EXPECT_EQ(rtl::toCp1251(text), QByteArray("???????"));
    EXPECT_EQ(rtl::toCp1251(char16_t(0xDC00)), '?');
    EXPECT_EQ(rtl::toCp1251(char16_t(0xFFFF)), '?');
    // Units whose low byte is a Windows-1251 byte must not alias to it.
    EXPECT_EQ(rtl::toCp1251(char16_t(0x01C0)), '?');
    EXPECT_EQ(rtl::toCp1251(char16_t(0x0141)), '?');
}

TEST(CaseMapping, OneUnitInOneUnitOut)
{
    EXPECT_EQ(rtl::toUpperUnit(QChar(u'ё')), QChar(u'Ё'));
    EXPECT_EQ(rtl::toLowerUnit(QChar(u'Я')), QChar(u'я'));
    EXPECT_EQ(rtl::toUpperUnit(QChar(u'ß')), QChar(u'ß'));       // full mapping would give "SS"
    EXPECT_EQ(rtl::toUpperUnit(QChar(u'ſ')), QChar(u'S'));
    EXPECT_EQ(rtl::toLowerUnit(QChar(u'\u0130')), QChar(u'i'));  // no Turkish rule
    EXPECT_EQ(rtl::toUpperUnit(QChar(u'\u01C5')), QChar(u'\u01C4'));
    EXPECT_EQ(rtl::toUpperUnit(QChar(0xD801)), QChar(0xD801));   // a surrogate half stays
    EXPECT_EQ(rtl::toUpperUnit(QChar(u'5')), QChar(u'5'));
}

// Where the full mapping takes more than one unit, the simple one still
// applies: exactly the units whose simple mapping is not themselves.
TEST(CaseMapping, SimpleMappingWhereTheFullOneIsLonger)
{
    struct {
        char16_t in, upper, lower;
    } const cases[] = {
        {0x0130, 0x0130, 0x0069}, {0x00DF, 0x00DF, 0x00DF}, {0x0149, 0x0149, 0x0149},
        {0x1F80, 0x1F88, 0x1F80}, {0x1F87, 0x1F8F, 0x1F87}, {0x1F88, 0x1F88, 0x1F80},
        {0x1F97, 0x1F9F, 0x1F97}, {0x1FA3, 0x1FAB, 0x1FA3}, {0x1FB3, 0x1FBC, 0x1FB3},
        {0x1FBC, 0x1FBC, 0x1FB3}, {0x1FC3, 0x1FCC, 0x1FC3}, {0x1FF3, 0x1FFC, 0x1FF3},
        {0x1FB2, 0x1FB2, 0x1FB2}, {0x1FB6, 0x1FB6, 0x1FB6}, {0xFB01, 0xFB01, 0xFB01},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rtl::toUpperUnit(QChar(c.in)).unicode(), c.upper) << std::hex << int(c.in);
        EXPECT_EQ(rtl::toLowerUnit(QChar(c.in)).unicode(), c.lower) << std::hex << int(c.in);
    }
}
