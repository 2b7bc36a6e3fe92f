#include <gtest/gtest.h>

#include <float.h>

#include <limits>

#include "hud/speed_text.h"

namespace {

using Extensions::InGameMenu::formatSpeed;
using Extensions::InGameMenu::speedTextCapacity;

// The speed to a whole number, halves to the even one, with leading zeros to
// three digits in the padded text, whatever precision the x87 unit is set to:
// the game's device sets it to 24 bits, other code leaves it at 53 or 64.
TEST(SpeedTextTest, RoundsHalvesToEvenAndPadsToThreeDigitsAtEveryPrecision) {
  struct Case {
    float speed;
    const char *padded, *value;
  };
  const Case cases[] = {
      {0.0f, "000", "0"},
      {0.49999997f, "000", "0"},
      {0.5f, "000", "0"},
      {1.5f, "002", "2"},
      {2.5f, "002", "2"},
      {7.4f, "007", "7"},
      {42.5f, "042", "42"},
      {99.5f, "100", "100"},
      {100.5f, "100", "100"},
      {254.50002f, "255", "255"},
      {999.5f, "1000", "1000"},
      {12345.6f, "12346", "12346"},
      {16777215.0f, "16777215", "16777215"},
      {1.0e20f, "100000002004087734272", "100000002004087734272"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440",
       "340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::infinity(), "inf", "inf"},
  };
  const unsigned saved = _controlfp(0, 0);
  for (const unsigned precision : {_PC_24, _PC_53, _PC_64}) {
    _controlfp(precision, _MCW_PC);
    for (const Case& c : cases) {
      char padded[speedTextCapacity], value[speedTextCapacity];
      formatSpeed(c.speed, padded, value);
      EXPECT_STREQ(padded, c.padded) << "speed " << c.speed << ", precision control " << precision;
      EXPECT_STREQ(value, c.value) << "speed " << c.speed << ", precision control " << precision;
    }
  }
  _controlfp(saved, _MCW_PC);
}

}  // namespace
