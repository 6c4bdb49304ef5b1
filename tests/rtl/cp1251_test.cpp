#include "rtl/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteReadsAsOneUnitAndWritesBack)
{
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString text = rtl::fromCp1251(&byte, 1);
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(rtl::toCp1251(text), QByteArray(1, byte)) << b;
    }
}
