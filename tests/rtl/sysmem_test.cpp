#include "rtl/sysmem.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

TEST(AvailableMemory, RealFigureIsPositiveAndWithinTheMachine)
{
    const std::uint64_t bytes = rtl::availableMemory();
    EXPECT_GT(bytes, 0u);
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    EXPECT_LE(bytes, std::uint64_t(info.totalram) * info.mem_unit);
}

TEST(AvailableMemory, OverrideStandsInUntilCleared)
{
    rtl::setAvailableMemoryOverride(12345);
    EXPECT_EQ(rtl::availableMemory(), 12345u);
    rtl::setAvailableMemoryOverride(0);
    // The real figure moves with the machine; it is not the stand-in.
    EXPECT_NE(rtl::availableMemory(), 12345u);
}
