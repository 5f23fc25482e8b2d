// The emulated extended reals against the extended type itself, on a machine that has it: a power
// and a table's growth must come out to the same bits.
#include "UExtendedReal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {
double NativePower(double base, double exponent)
{
    return static_cast<double>(std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base))));
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}
}  // namespace

TEST(ExtendedReal, PowersComeOutAsTheExtendedTypeComputesThem)
{
    if (!kNativeExtended)
        GTEST_SKIP() << "long double is not the extended type here";
    // exact results that a double computation misses (2^3 as 7.999...), halves, roots, the ends
    const double cases[][2] = {{2, 3},    {2, 10},   {10, 2},     {3, 4},      {9, 0.5},  {2, 0.5},  {2, -1},
                               {1.5, 2},  {0.1, 3},  {7, 1},      {1e10, 0.1}, {2, 1023}, {2, 1024}, {2, -1074},
                               {2, -1080}, {0.5, 0}, {1e-300, 3}, {123.456, -7.25}, {2, 0.0001}};
    for (const auto& c : cases)
        EXPECT_TRUE(SameBits(EmulatedExtendedPower(c[0], c[1]), NativePower(c[0], c[1])))
            << c[0] << "^" << c[1] << ": " << EmulatedExtendedPower(c[0], c[1]) << " against "
            << NativePower(c[0], c[1]);
    EXPECT_EQ(EmulatedExtendedPower(2, 3), 8.0);
    EXPECT_EQ(EmulatedExtendedPower(2, INFINITY), INFINITY);
    EXPECT_EQ(EmulatedExtendedPower(2, -INFINITY), 0.0);

    // Whole numbers to whole powers come out exactly, as they must; other powers differ only where the
    // extended unit's logarithm, which is not correctly rounded (it is off by up to three quarters of its
    // last place, ours by less than half), shows through in the double: about one in a thousand.
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> bases(0.01, 1000.0);
    std::uniform_real_distribution<double> fractions(-3.0, 3.0);
    std::uniform_int_distribution<int> whole(0, 9);
    const int draws = 100'000;
    int differ = 0;
    for (int i = 0; i < draws; ++i) {
        const double wholeBase = whole(random) + 1, wholeExponent = whole(random);
        ASSERT_TRUE(SameBits(EmulatedExtendedPower(wholeBase, wholeExponent), NativePower(wholeBase, wholeExponent)))
            << wholeBase << "^" << wholeExponent;
        const double base = bases(random), exponent = i % 2 ? fractions(random) : whole(random);
        differ += !SameBits(EmulatedExtendedPower(base, exponent), NativePower(base, exponent));
    }
    EXPECT_LT(differ, draws / 200) << "powers that differ in their last bit";
}

TEST(ExtendedReal, TableGrowthRoundsAsTheExtendedType)
{
    if (!kNativeExtended)
        GTEST_SKIP() << "long double is not the extended type here";
    auto expectSame = [](std::int32_t n) {
        ASSERT_EQ(EmulatedExtendedProductRounded(1.1L, n), static_cast<std::int64_t>(std::nearbyintl(1.1L * n))) << n;
        ASSERT_EQ(EmulatedExtendedProductRounded(0.9L, n), static_cast<std::int64_t>(std::nearbyintl(0.9L * n))) << n;
    };
    for (std::int32_t n = 0; n <= 200'000; ++n)
        expectSame(n);
    // every capacity that a table reaches from the sizes it starts with, up to the largest
    for (std::int32_t start = 1; start <= 3000; ++start)
        for (std::int32_t n = start; n <= 10'000'000; n = static_cast<std::int32_t>(std::nearbyintl(1.1L * n)) + (n < 10))
            expectSame(n);
    EXPECT_EQ(EmulatedExtendedProductRounded(1.1L, 195), 214);   // 214.5 lies just below in the extended type
}
