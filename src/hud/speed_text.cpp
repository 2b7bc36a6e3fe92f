#include "hud/speed_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Extensions::InGameMenu {
namespace {

// From 2^24 on a float holds only whole numbers, and not every one of them.
constexpr float exactWholeLimit = 16777216.0f;

// Rounds to the nearest whole number, halves to the even one, whatever
// rounding the processor has been set to (printf rounds so).
std::uint32_t roundHalfToEven(float value) {
  const double whole = std::floor(double(value));
  const double fraction = double(value) - whole;
  auto rounded = std::uint32_t(whole);
  if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 == 1)) ++rounded;
  return rounded;
}

}  // namespace

void formatSpeed(float speed, char (&padded)[speedTextCapacity], char (&value)[speedTextCapacity]) {
  if (std::signbit(speed) || !(speed < exactWholeLimit)) {
    std::snprintf(padded, sizeof padded, "%03.0f", speed);
    std::snprintf(value, sizeof value, "%.0f", speed);
    return;
  }
  std::uint32_t whole = roundHalfToEven(speed);
  char digits[10];
  int count = 0;
  do {
    digits[count++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  int p = 0;
  for (int zeros = 3 - count; zeros > 0; --zeros) padded[p++] = '0';
  for (int i = 0; i < count; ++i) padded[p + i] = value[i] = digits[count - 1 - i];
  padded[p + count] = '\0';
  value[count] = '\0';
}

}  // namespace Extensions::InGameMenu
