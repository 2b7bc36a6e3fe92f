#include <gtest/gtest.h>

#include "overlay/overlay.h"

namespace {

TEST(FontScaleTest, FollowsTheClientWidthWithALowerLimit) {
  struct Case {
    LONG width;
    float scale;
  };
  const Case cases[] = {{1920, 1.0f}, {1280, 0.6666667f}, {1000, 0.6f}, {1152, 0.6f}, {1153, 0.6005208f}, {3840, 2.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(fontScaleForWidth(c.width), c.scale) << "width " << c.width;
}

}  // namespace
