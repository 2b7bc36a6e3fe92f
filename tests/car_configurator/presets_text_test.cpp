// Text in the presets panel: names from a hand-edited settings file that hold
// "##" or "###", and the composition window of an input method over the name
// box.
#include <string>

#include <windows.h>
#include <imm.h>

#include "car_page.h"

namespace {

using carpage::CarPageTest;
using carpage::StoredPreset;

float widthOf(const ProbeItem& item) { return item.maxX - item.minX; }

TEST_F(CarPageTest, NamesHoldingHashesAreShownWholeAndNeverTakenAsIds) {
  // "###Same" would give both entries one identifier; "B" is the plain name
  // whose Update button the hashed one is measured against.
  const StoredPreset first = {"A###Same", 1000.0f, 1.0f / 1000.0f, {1, 1, 1, 1, 1, 1, 1}};
  const StoredPreset plain = {"B", 1100.0f, 1.0f / 1100.0f, {2, 2, 2, 2, 2, 2, 2}};
  const StoredPreset second = {"B###Same", 1200.0f, 1.0f / 1200.0f, {3, 3, 3, 3, 3, 3, 3}};
  openPage(carpage::settingsWithPresets({first, plain, second}));

  choosePreset(second.name);
  click("Load");
  EXPECT_EQ(car().mass, second.mass) << "clicking the second \"###Same\" entry chose another";
  const std::optional<ProbeItem> hashed = waitForItem("Update 'B###Same'");
  ASSERT_TRUE(hashed) << "no Update button for the loaded preset";

  choosePreset(plain.name);
  click("Load");
  EXPECT_EQ(car().mass, plain.mass);
  const std::optional<ProbeItem> plainButton = waitForItem("Update 'B'");
  ASSERT_TRUE(plainButton);
  // "Update 'B###Same'" shown whole is far wider than "Update 'B'"; cut at
  // the hashes it would be narrower.
  EXPECT_GT(widthOf(*hashed), widthOf(*plainButton) + 20) << "the Update button hides part of the name";
}

TEST_F(CarPageTest, TheInputMethodsCompositionWindowSitsAtTheNameBox) {
  openPage();
  click("Create preset");
  click("##PresetName");
  typeText("ab");
  const std::optional<ProbeItem> box = waitForItem("##PresetName");
  ASSERT_TRUE(box);

  COMPOSITIONFORM form = {};
  BOOL read = FALSE;
  simgame::runOnGameThread([&] {
    HWND window = simgame::window();
    if (HIMC context = ImmGetContext(window)) {
      read = ImmGetCompositionWindow(context, &form);
      ImmReleaseContext(window, context);
    }
  });
  ASSERT_TRUE(read) << "the game window has no input context";
  EXPECT_EQ(form.dwStyle, DWORD(CFS_FORCE_POSITION));
  EXPECT_GE(form.ptCurrentPos.x, box->minX - 1) << "left of the name box";
  EXPECT_LE(form.ptCurrentPos.x, box->maxX) << "right of the name box";
  EXPECT_GE(form.ptCurrentPos.y, box->minY - 1) << "above the name box";
  EXPECT_LE(form.ptCurrentPos.y, box->maxY) << "below the name box";
  EXPECT_GT(form.ptCurrentPos.x, box->minX + 2) << "the composition does not follow the typed text";
}

}  // namespace
