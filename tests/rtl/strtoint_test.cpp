/*
 * Checks the strict conversion of text to a 32-bit integer, mostly through one table of accepted
 * and refused texts. Each row goes through both the form that returns an optional and the form
 * that throws, so the two cannot drift apart unnoticed. Separate tests cover what the table cannot
 * hold or does not compare: an embedded NUL, the exact error text, the byte-string parser and the
 * conversion back to digits.
 */
#include "rtl/errors.h"
#include "rtl/strtoint.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    // Read up to its terminating NUL, so a text with a NUL inside it cannot be a row here.
    const char16_t *text;
    std::optional<std::int32_t> value;  // nullopt: not an integer
};

// Decimal is bound by the signed range, so 2147483648 is refused, while hexadecimal may fill all
// 32 bits and is taken as a bit pattern: $FFFFFFFF gives -1. Leading zeros do not count towards
// the width: $000000001 and $100000000 both have nine digits, yet the first is 1 and the second is
// refused. Blanks are skipped before the sign and nowhere else.
const Case kCases[] = {
    {u"0", 0},
    {u"5", 5},
    {u" 5", 5},
    {u"    99", 99},
    {u"+5", 5},
    {u"-5", -5},
    {u"-0", 0},
    {u"007", 7},
    {u"2147483647", 2147483647},
    {u"-2147483648", INT32_MIN},
    {u"00000000002147483647", 2147483647},
    {u"$5", 5},
    {u"$7C1", 1985},
    {u"x1F", 31},
    {u"X1f", 31},
    {u"0x1f", 31},
    {u"0X1F", 31},
    {u"$FFFFFFFF", -1},
    {u"$80000000", INT32_MIN},
    {u"$000000001", 1},
    {u"-$1", -1},
    {u"+$10", 16},
    {u" -x10", -16},
    // failures
    {u"", std::nullopt},
    {u"   ", std::nullopt},
    {u"5 ", std::nullopt},
    {u"99  ", std::nullopt},
    {u"1 2", std::nullopt},
    {u"-", std::nullopt},
    {u"+", std::nullopt},
    {u"+-5", std::nullopt},
    {u"- 5", std::nullopt},
    {u"$", std::nullopt},
    {u"x", std::nullopt},
    {u"0x", std::nullopt},
    {u"-$", std::nullopt},
    {u"$$1", std::nullopt},
    {u"0x0x1", std::nullopt},
    {u"$100000000", std::nullopt},
    {u"$1G", std::nullopt},
    {u"2147483648", std::nullopt},
    {u"-2147483649", std::nullopt},
    {u"99999999999999999999", std::nullopt},
    {u"19x5", std::nullopt},
    {u"1985 г.", std::nullopt},
    {u"1e3", std::nullopt},
    {u"1.0", std::nullopt},
    {u"\t5", std::nullopt},
    {u"\n5", std::nullopt},
    {u"\u00A05", std::nullopt},         // no-break space is not skipped
    {u"\u3000" u"5", std::nullopt},     // nor an ideographic space
    {u"\uFF15", std::nullopt},          // full-width digit five
    {u"\u0665", std::nullopt},          // Arabic-Indic digit five
};

class StrToIntTable : public testing::TestWithParam<Case> {};

TEST_P(StrToIntTable, ConvertsOrRefuses)
{
    const Case &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(rtl::tryStrToInt(text), c.value) << text.toStdString();
    if (c.value) {
        EXPECT_EQ(rtl::strToInt(text), *c.value) << text.toStdString();
    } else {
        // ADD_FAILURE is reached when the call returns instead of throwing; without it an accepted
        // text would pass unnoticed.
        try {
            rtl::strToInt(text);
            ADD_FAILURE() << "accepted: " << text.toStdString();
        } catch (const rtl::ConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("''%1'' is not a valid integer value").arg(text));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTable, testing::ValuesIn(kCases));

TEST(StrToInt, EmbeddedNulIsNotTheEnd)
{
    // The explicit length of 2 keeps the NUL in the view. Built from the pointer alone, the
    // std::string_view would end after the 5 and be a valid number.
    EXPECT_FALSE(rtl::tryStrToInt(QStringView(u"5\0", 2)));
    EXPECT_FALSE(rtl::parseInt32(std::string_view("5\0", 2)));
}

TEST(StrToInt, MessageKeepsTheTextAsTyped)
{
    // The null string must still give a pair of empty quotes, and the %1 inside a text must come
    // out as typed, not be taken for a placeholder.
    struct {
        QString text;
        const char16_t *message;
    } const cases[] = {
        {QStringLiteral("    "), u"''    '' is not a valid integer value"},
        {QStringLiteral("99  "), u"''99  '' is not a valid integer value"},
        {QString(), u"'''' is not a valid integer value"},
        {QStringLiteral("Ёлка%1"), u"''Ёлка%1'' is not a valid integer value"},
        {QStringLiteral("中"), u"''中'' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        try {
            rtl::strToInt(c.text);
            ADD_FAILURE() << c.text.toStdString();
        } catch (const rtl::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
            EXPECT_STREQ(e.what(), QString::fromUtf16(c.message).toUtf8().constData());
        }
    }
}

// The number fields of the text file use the same grammar on bytes, with no
// blanks skipped: the caller has already cut the field at a blank.
TEST(ParseInt32, BytesFollowTheSameGrammar)
{
    EXPECT_EQ(rtl::parseInt32(std::string_view("1985")), 1985);
    EXPECT_EQ(rtl::parseInt32(std::string_view("+12")), 12);
    EXPECT_EQ(rtl::parseInt32(std::string_view("$7C1")), 1985);
    EXPECT_EQ(rtl::parseInt32(std::string_view("-2147483648")), INT32_MIN);
    EXPECT_EQ(rtl::parseInt32(std::string_view("0xFFFFFFFF")), -1);
    // The literal is split after \xB9 because a hex escape takes in every hex digit that follows,
    // so the 5 would become part of it. Unlike the table above, " 5" is refused here.
    for (const char *bad : {"", " 5", "19x5", "-", "2147483648", "\xB9" "5", "5\xA0"})
        EXPECT_FALSE(rtl::parseInt32(std::string_view(bad))) << bad;
}

TEST(IntToStr, PlainDigits)
{
    EXPECT_EQ(rtl::intToStr(0), u"0");
    EXPECT_EQ(rtl::intToStr(65535), u"65535");
    EXPECT_EQ(rtl::intToStr(-7), u"-7");
    // The minimum has no positive counterpart in 32 bits, so code that negates first and then
    // writes digits would overflow on it.
    EXPECT_EQ(rtl::intToStr(INT32_MIN), u"-2147483648");
}

}  // namespace
