// How the editor pages turn the values their sliders show into the game's.
#include <gtest/gtest.h>

#include <float.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "editors/time_of_day_editor.h"
#include "menu/value_widgets.h"

namespace {

using Extensions::InGameMenu::orbitRadians;
using Extensions::InGameMenu::truncatedTo;

// The degrees times 6.2831855, rounded to float, times 0.0027777778, whatever
// precision the x87 unit is set to: the game's device sets it to 24 bits,
// other code may leave it at 53 or 64. Unrounded, 21 and -353 degrees land
// one step away.
TEST(OrbitRadians, RoundsTheFirstProductToFloatAtEveryPrecision) {
  struct Case {
    float degrees;
    float radians;
  };
  const Case cases[] = {{90.0f, 1.5707964f}, {21.0f, 0.366519183f}, {-353.0f, -6.16101217f}, {360.0f, 6.2831855f}};
  const unsigned saved = _controlfp(0, 0);
  for (const unsigned precision : {_PC_24, _PC_53, _PC_64}) {
    _controlfp(precision, _MCW_PC);
    for (const Case& c : cases) {
      // Stored, as the page stores it: a float kept in an x87 register is
      // compared at the unit's precision.
      const volatile float radians = orbitRadians(c.degrees);
      EXPECT_EQ(float(radians), c.radians) << c.degrees << " degrees, precision control " << precision;
    }
  }
  _controlfp(saved, _MCW_PC);
}

// A slider's float as a whole number of the game: toward zero, held to the
// integer's range; NaN gives 0.
TEST(TruncatedTo, GoesTowardZeroAndHoldsToTheIntegersRange) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    std::int32_t as32;
    std::int16_t as16;
  };
  const Case cases[] = {
      {2.7f, 2, 2},
      {-2.7f, -2, -2},
      {3e9f, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int16_t>::max()},
      {-3e9f, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int16_t>::min()},
      {40000.5f, 40000, std::numeric_limits<std::int16_t>::max()},
      {nan, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncatedTo<std::int32_t>(c.value), c.as32) << c.value;
    EXPECT_EQ(truncatedTo<std::int16_t>(c.value), c.as16) << c.value;
  }
}

}  // namespace
