#pragma once
// Division without a division instruction in the drawing loops: 16.16
// reciprocals from a seed table and two Newton steps, and floor division
// with a non-negative remainder for the exact edge steppers.

#include <array>
#include <cstdint>

namespace swr {

// 2^15 divided by the mantissa 1 + i/8: floor(262144 / (8 + i)).
inline constexpr std::array<uint16_t, 8> ReciprocalSeedTable = {
    32768, 29127, 26214, 23831, 21845, 20164, 18724, 17476};

// About 2^32 / a for a 16.16 value a; 0 gives 0x7FFFFFFF. Meant for |a| of
// 8 and more: below that the seed has no mantissa bits to use.
int32_t FixedReciprocal(int32_t a);

// The same with the Newton error term kept in 8.24; the triangle set-up takes
// the reciprocal of its doubled area this way.
int32_t FixedReciprocalPrecise(int32_t a);

// Floor division for d > 0: quotient = floor(n / d), remainder = n - quotient
// * d, 0 <= remainder < d for every sign of n; returns the quotient. A d of 0
// or below gives quotient and remainder 0 rather than a trap.
int32_t DivMod(int32_t n, int32_t d, int32_t* quotient, int32_t* remainder);

}  // namespace swr
