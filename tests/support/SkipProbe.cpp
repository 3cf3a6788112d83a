// The program the skip-code test (tests/support/skip-code) declares CTest
// entries for: one suite whose every case passes, one whose every case
// skips.
#include <gtest/gtest.h>

TEST(PassingProbe, Passes)
{
    SUCCEED();
}

TEST(SkippingProbe, Skips)
{
    GTEST_SKIP() << "skipped by design";
}

TEST(SkippingProbe, SkipsToo)
{
    GTEST_SKIP() << "skipped by design";
}
