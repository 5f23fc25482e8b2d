// UExtendedReal: the few reals that the simulator works out in the 80-bit extended type (a power, the
// growth of an entity table), worked out to the same bits where the machine has no such type: there
// long double is either double itself or a quadruple whose library functions (WebAssembly's) work in
// double precision only, so that 2^3 would come out below 8. The quadruple type carries the arithmetic,
// and every step is rounded to the extended type's 64-bit significand as the extended unit rounds it.
#pragma once

#include <cfloat>
#include <cstdint>

#if LDBL_MANT_DIG == 113
using TQuadReal = long double;
#else
using TQuadReal = __float128;
#endif

/// x rounded to 64 significant bits, halves to even: the extended type's rounding.
TQuadReal RoundToExtended(TQuadReal x);

/// exp(exponent * ln base) for base > 0, with the logarithm, the product and the exponential each
/// rounded as the extended unit rounds them, then rounded to double.
double EmulatedExtendedPower(double base, double exponent);

/// factor * n in the extended type, rounded to an integer with halves to even; factor is first
/// rounded to the extended type, as a long double constant of the program is.
std::int64_t EmulatedExtendedProductRounded(TQuadReal factor, std::int32_t n);

/// Whether long double is the extended type itself, whose own arithmetic is then the one used.
inline constexpr bool kNativeExtended = LDBL_MANT_DIG == 64;
