#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "hud/hud_draw_list.h"
#include "imgui_internal.h"

namespace {

using Extensions::InGameMenu::addDashedArc;

// The dashes a dashed arc drew, by number: dash k runs from step 2k to step
// 2k + 1 of about 1.0039 degrees from about 136.2 degrees. Without
// anti-aliasing every dash is one quad of four vertices, whose middle lies
// halfway between its two steps.
std::set<int> dashesDrawn(int firstStep, int stepCount) {
  ImDrawListSharedData data;
  data.ClipRectFullscreen = ImVec4(0, 0, 4096, 4096);
  data.InitialFlags = ImDrawListFlags_None;
  ImDrawList list(&data);
  list._ResetForNewFrame();
  list.PushClipRectFullScreen();
  list.PushTextureID(ImTextureID(nullptr));

  const ImVec2 centre(400, 300);
  addDashedArc(&list, centre, 100, IM_COL32(0, 200, 255, 255), 6, firstStep, stepCount);
  EXPECT_EQ(list._Path.Size, 0) << "the path is left empty";
  EXPECT_EQ(list.VtxBuffer.Size % 4, 0) << "dashes of one quad each";
  std::set<int> dashes;
  for (int first = 0; first + 4 <= list.VtxBuffer.Size; first += 4) {
    float x = 0, y = 0;
    for (int i = first; i < first + 4; ++i) {
      x += list.VtxBuffer[i].pos.x / 4;
      y += list.VtxBuffer[i].pos.y / 4;
    }
    float angle = std::atan2(y - centre.y, x - centre.x);
    if (angle < 2.0f) angle += 6.2831855f;
    const float step = (angle - 2.3771384f) / 0.017521888f;
    dashes.insert(int(std::lround((step - 0.5f) / 2)));
  }
  EXPECT_EQ(int(dashes.size()) * 4, list.VtxBuffer.Size) << "every dash once";
  return dashes;
}

std::set<int> dashRange(int first, int last) {
  std::set<int> dashes;
  for (int k = first; k <= last; ++k) dashes.insert(k);
  return dashes;
}

// Dash k is drawn when 2k + 1 < stepCount and 2k + 1 >= firstStep; -1 steps
// are 229, and the arc ends at step 230 however many steps are asked for.
TEST(DashedArcTest, DrawsTheDashesBetweenItsFirstStepAndItsStepCount) {
  struct Case {
    const char* what;
    int firstStep, stepCount;
    std::set<int> dashes;
  };
  const Case cases[] = {
      {"the whole bar", 0, 229, dashRange(0, 113)},
      {"-1 steps: the whole bar", 0, -1, dashRange(0, 113)},
      {"a full bar's background", 229, 229, {}},
      {"half full: the foreground", 0, 115, dashRange(0, 56)},
      {"half full: the background", 115, 229, dashRange(57, 113)},
      {"a dash's second step first", 3, 229, dashRange(1, 113)},
      {"no steps", 0, 0, {}},
      {"one step: a single point", 0, 1, {}},
      {"two steps: one dash", 0, 2, {0}},
      {"more steps than the arc has", 0, 1000, dashRange(0, 114)},
  };
  for (const Case& c : cases) EXPECT_EQ(dashesDrawn(c.firstStep, c.stepCount), c.dashes) << c.what;
}

}  // namespace
