/*
 * Pins the texts that the error types carry: how a numeric code becomes a message, what the errors
 * built without arguments say, and that what() gives the same text as message(), in UTF-8. Some
 * errors are built directly, others thrown and caught as rtl::Error, so the tests also hold the
 * types to that common base.
 */
#include "rtl/errors.h"

#include <gtest/gtest.h>

TEST(IoError, MessageForEachCode)
{
    struct {
        int code;
        const char *message;
    } const cases[] = {
        {2, "The specified file was not found"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {103, "I/O error 103"},
        {32, "I/O error 32"},
        {0, "I/O error 0"},
    };
    for (const auto &c : cases) {
        const rtl::InOutError e(c.code);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.code;
        EXPECT_STREQ(e.what(), c.message);
    }
}

TEST(Errors, FixedMessagesAndOneBaseClass)
{
    // The catch takes rtl::Error by reference, so a type outside that base would escape the lambda
    // and fail the test rather than yield a text.
    const auto messageOf = [](auto &&raise) -> QString {
        try {
            raise();
        } catch (const rtl::Error &e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    };
    EXPECT_EQ(messageOf([] { throw rtl::OutOfMemory(); }), u"Out of memory");
    EXPECT_EQ(messageOf([] { throw rtl::RangeError(); }), u"Range check error");
    EXPECT_EQ(messageOf([] { throw rtl::InOutError(rtl::io::FileNotOpen); }), u"I/O error 103");
}

TEST(Errors, UnicodeTextSurvivesInMessageAndWhat)
{
    // The emoji takes a surrogate pair in UTF-16 and four bytes in UTF-8, so a conversion that
    // works unit by unit would break it.
    const QString text = QStringLiteral("''Ёжик 中 \U0001F600'' is not a valid integer value");
    const rtl::ConvertError e(text);
    EXPECT_EQ(e.message(), text);
    EXPECT_EQ(QString::fromUtf8(e.what()), text);
}
