#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "hud/speed_text.h"

namespace {

using Extensions::InGameMenu::formatSpeed;
using Extensions::InGameMenu::speedTextCapacity;

// The texts as printf writes them.
void expectAsPrintf(float speed) {
  char padded[speedTextCapacity], value[speedTextCapacity];
  formatSpeed(speed, padded, value);
  char expectedPadded[64], expectedValue[64];
  std::snprintf(expectedPadded, sizeof expectedPadded, "%03.0f", speed);
  std::snprintf(expectedValue, sizeof expectedValue, "%.0f", speed);
  ASSERT_STREQ(padded, expectedPadded) << "speed " << speed;
  ASSERT_STREQ(value, expectedValue) << "speed " << speed;
}

TEST(SpeedTextTest, WritesWhatPrintfWrites) {
  struct Case {
    float speed;
    const char *padded, *value;
  };
  // Halves go to the even number, as printf rounds them.
  const Case cases[] = {
      {0.0f, "000", "0"},         {0.49999997f, "000", "0"}, {0.5f, "000", "0"},     {1.5f, "002", "2"},
      {2.5f, "002", "2"},         {7.4f, "007", "7"},        {99.5f, "100", "100"},  {100.5f, "100", "100"},
      {999.5f, "1000", "1000"},   {12345.6f, "12346", "12346"},
      {16777215.0f, "16777215", "16777215"},
  };
  for (const Case& c : cases) {
    char padded[speedTextCapacity], value[speedTextCapacity];
    formatSpeed(c.speed, padded, value);
    EXPECT_STREQ(padded, c.padded) << "speed " << c.speed;
    EXPECT_STREQ(value, c.value) << "speed " << c.speed;
    expectAsPrintf(c.speed);
  }
  // Every quarter up to 2,000 (every half among them), then steps of every
  // size up to where floats hold only whole numbers, and the values printf
  // writes on its own: negative, huge, infinite, no number.
  for (int quarter = 0; quarter <= 8000; ++quarter) expectAsPrintf(float(quarter) * 0.25f);
  for (float speed = 1.0f; speed < 3.0e7f; speed = speed * 1.37f + 0.3f) {
    expectAsPrintf(speed);
    expectAsPrintf(std::nextafter(speed, 0.0f));
  }
  for (float speed : {-0.0f, -7.4f, 16777216.0f, 1.0e20f, std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
    expectAsPrintf(speed);
}

}  // namespace
