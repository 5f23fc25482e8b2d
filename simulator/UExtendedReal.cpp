// UExtendedReal: the power and the logarithm of the 80-bit extended type, worked out where it is missing.
#include "UExtendedReal.h"

#include <cmath>

namespace {

/// 2^n exactly, over the quadruple type's range.
TQuadReal Pow2(int n)
{
    TQuadReal p = 1;
    while (n > 1000) {
        p *= static_cast<TQuadReal>(std::ldexp(1.0, 1000));
        n -= 1000;
    }
    while (n < -1000) {
        p *= static_cast<TQuadReal>(std::ldexp(1.0, -1000));
        n += 1000;
    }
    return p * static_cast<TQuadReal>(std::ldexp(1.0, n));
}

/// ln 2 to the quadruple type's precision, as the sum of three doubles.
TQuadReal Ln2()
{
    return static_cast<TQuadReal>(0x1.62e42fefa39efp-1) + static_cast<TQuadReal>(0x1.abc9e3b39803fp-56) +
           static_cast<TQuadReal>(5.7077084384162121e-34);
}

// Terms of the two series, enough for the quadruple type's precision over the ranges used below.
constexpr int kLogTerms = 24;   // |t| <= 0.172: t^48 < 2^-120
constexpr int kExpTerms = 30;   // |r| <= 0.347: r^30 / 30! < 2^-150

/// 1 / (2k + 1) and 1 / k!, worked out once: a multiplication costs less than a division.
struct TSeriesCoefficients {
    TQuadReal OddReciprocal[kLogTerms];
    TQuadReal Factorial[kExpTerms + 1];
    TSeriesCoefficients()
    {
        for (int k = 0; k < kLogTerms; ++k)
            OddReciprocal[k] = 1 / static_cast<TQuadReal>(2 * k + 1);
        Factorial[0] = 1;
        for (int i = 1; i <= kExpTerms; ++i)
            Factorial[i] = Factorial[i - 1] / i;
    }
};

const TSeriesCoefficients& Coefficients()
{
    static const TSeriesCoefficients coefficients;
    return coefficients;
}

/// ln x for a positive double, to the quadruple type's precision: x = m 2^e with m near 1, and
/// ln m = 2 atanh((m - 1) / (m + 1)) by its series.
TQuadReal LogQuad(double x)
{
    if (std::isinf(x))
        return static_cast<TQuadReal>(x);
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752) {
        m *= 2;
        --e;
    }
    const TQuadReal t = (static_cast<TQuadReal>(m) - 1) / (static_cast<TQuadReal>(m) + 1);
    const TQuadReal t2 = t * t;
    const TSeriesCoefficients& c = Coefficients();
    TQuadReal sum = c.OddReciprocal[kLogTerms - 1];
    for (int k = kLogTerms - 2; k >= 0; --k)
        sum = sum * t2 + c.OddReciprocal[k];
    return 2 * t * sum + static_cast<TQuadReal>(e) * Ln2();
}

/// e^z for |z| <= 12000, rounded as the extended unit rounds it: z = k ln 2 + r, e^r by its series.
TQuadReal ExpExtended(TQuadReal z)
{
    const double k = std::nearbyint(static_cast<double>(z / Ln2()));
    const TQuadReal r = z - static_cast<TQuadReal>(k) * Ln2();
    const TSeriesCoefficients& c = Coefficients();
    TQuadReal sum = c.Factorial[kExpTerms];
    for (int i = kExpTerms - 1; i >= 0; --i)
        sum = sum * r + c.Factorial[i];
    return RoundToExtended(sum) * Pow2(static_cast<int>(k));   // a power of two keeps the significand
}

}  // namespace

TQuadReal RoundToExtended(TQuadReal x)
{
    if (x != x || x == 0)
        return x;
    const TQuadReal a = x < 0 ? -x : x;
    const double near = static_cast<double>(a);
    if (std::isinf(near))
        return x;
    int e = 0;
    std::frexp(near, &e);
    TQuadReal lead = Pow2(e - 1);   // the leading bit's place; the double may have rounded up to it
    if (a < lead)
        lead /= 2;
    // In [2^49 lead, 2^50 lead) the quadruple type's last place is lead 2^-63: adding and taking away
    // such a number leaves 64 significant bits, rounded halves to even.
    const TQuadReal shift = lead * Pow2(49) * static_cast<TQuadReal>(1.5);
    const TQuadReal rounded = (a + shift) - shift;
    return x < 0 ? -rounded : rounded;
}

double EmulatedExtendedPower(double base, double exponent)
{
    const TQuadReal logarithm = RoundToExtended(LogQuad(base));
    const TQuadReal product = RoundToExtended(static_cast<TQuadReal>(exponent) * logarithm);
    if (product != product)
        return std::nan("");
    if (product > 12000)
        return HUGE_VAL;
    if (product < -12000)
        return 0;
    return static_cast<double>(ExpExtended(product));
}

std::int64_t EmulatedExtendedProductRounded(TQuadReal factor, std::int32_t n)
{
    const TQuadReal product = RoundToExtended(RoundToExtended(factor) * n);
    // 1.5 2^112 has the last place 1: adding and taking it away rounds to an integer, halves to even
    const TQuadReal shift = Pow2(112) * static_cast<TQuadReal>(1.5);
    const TQuadReal rounded = product < 0 ? -((-product + shift) - shift) : (product + shift) - shift;
    return static_cast<std::int64_t>(rounded);
}
