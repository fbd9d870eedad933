#include "core/maths_commands.h"

#include <cmath>
#include <cstdint>

#include "core/basic_number.h"
#include "core/isaac_random.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The low 32 bits of n truncated toward zero; values beyond the 64-bit
// range and NaN count as -2^63 (low bits 0), as the processor's own
// conversion gives them.
uint32_t LowWordOfTruncation(double n) {
  if (!(n > -9223372036854775808.0 && n < 9223372036854775808.0)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(n)));
}

}  // namespace

double RANDOMINT(double n) {
  if (n <= 0) return 0.0;
  const uint32_t range = LowWordOfTruncation(n) + 1u;
  const uint32_t value = IsaacNext();
  // A range of 2^32 wraps to 0: every value is already in it.
  return range == 0 ? value : value % range;
}

double SINDEG(double degrees) { return std::sin(degrees * kRadiansPerDegree); }

double COSDEG(double degrees) { return std::cos(degrees * kRadiansPerDegree); }

double TANDEG(double degrees) { return std::tan(degrees * kRadiansPerDegree); }

double ATANDEG(double y, double x) { return std::atan2(y, x) * kDegreesPerRadian; }

double ASINDEG(double v) {
  if (v >= 1) return 90.0;
  if (v <= -1) return -90.0;
  return std::asin(v) * kDegreesPerRadian;
}

double ACOSDEG(double v) {
  if (v >= 1) return 0.0;
  if (v <= -1) return 180.0;
  return std::acos(v) * kDegreesPerRadian;
}

double POWER(double base, double exponent) { return std::pow(base, exponent); }

double INTREMAINDER(double a, double b) {
  if (b == 0.0) return 0.0;
  const int32_t dividend = ToInt32(a);
  const int32_t divisor = ToInt32(b);
  // A divisor that truncates to 0 would trap, and INT_MIN % -1 overflows;
  // x % -1 is 0 for every x anyway.
  if (divisor == 0 || divisor == -1) return 0.0;
  return dividend % divisor;
}

double REALREMAINDER(double a, double b) {
  if (b == 0.0) return 0.0;
  return std::fmod(a, b);
}

double SQUAREROOT(double v) { return std::sqrt(v); }

double ABSOLUTE(double v) { return std::fabs(v); }
