/*
 * Builds settings files that hold car presets, reads presets back out of such files, and drives
 * the configurator page through its widgets. The file helpers are plain string work on the
 * CarConfigurationPresets element, so a test can seed presets before the game starts and check
 * what was stored afterwards. The fixture's methods need openPage first, since the others look for
 * items that are drawn on that page.
 */
#include "car_page.h"

#include <cmath>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

namespace carpage {
namespace {

// The XML element names of the seven tuning values, in the sliders' order.
constexpr const char* tuningElements[7] = {"Steering", "Handling", "Brakes", "RideHeight",
                                           "Aerodynamics", "NOS", "Turbo"};

std::string carPresetsElement(const std::string& file) {
  return e2e::textBetween(file, "<CarConfigurationPresets>", "</CarConfigurationPresets>");
}

}  // namespace

std::string settingsWithPresets(const std::initializer_list<StoredPreset>& presets) {
  std::string block = "\t\t<CarConfigurationPresets>\n";
  for (const StoredPreset& preset : presets) {
    // The name goes into the tags unescaped, so "A###Same" becomes <A###Same>; presetInFile
    // searches for the same raw form.
    block += "\t\t\t<" + preset.name + ">\n";
    block += "\t\t\t\t<Mass>" + e2e::settingsNumber(preset.mass) + "</Mass>\n";
    block += "\t\t\t\t<OOMass>" + e2e::settingsNumber(preset.ooMass) + "</OOMass>\n";
    block += "\t\t\t\t<PhysicsTuning>\n";
    for (int i = 0; i < 7; ++i)
      block += std::string("\t\t\t\t\t<") + tuningElements[i] + ">" + e2e::settingsNumber(preset.tuning[i]) + "</" +
               tuningElements[i] + ">\n";
    block += "\t\t\t\t</PhysicsTuning>\n";
    block += "\t\t\t</" + preset.name + ">\n";
  }
  block += "\t\t</CarConfigurationPresets>\n";

  std::string document = e2e::settingsDocument(false);
  const std::string empty = "\t\t<CarConfigurationPresets/>\n";
  // The empty element must occur in the document with exactly these tabs and newline: if find
  // returned npos, replace would throw std::out_of_range.
  document.replace(document.find(empty), empty.size(), block);
  return document;
}

std::optional<std::string> presetInFile(const std::string& file, const std::string& name) {
  const std::string presets = carPresetsElement(file);
  const std::string open = "<" + name + ">";
  // Checked separately so that a preset with an empty body yields an empty string, while an absent
  // one yields nullopt.
  if (presets.find(open) == std::string::npos) return std::nullopt;
  return e2e::textBetween(presets, open, "</" + name + ">");
}

float elementValue(const std::string& text, const std::string& element) {
  const std::string value = e2e::textBetween(text, "<" + element + ">", "</" + element + ">");
  // NaN equals nothing, itself included, so an equality check on a missing element fails instead
  // of passing as 0.
  if (value.empty()) return NAN;
  return std::strtof(value.c_str(), nullptr);
}

int presetCount(const std::string& file) {
  // Every preset holds exactly one Mass.
  const std::string presets = carPresetsElement(file);
  int count = 0;
  for (std::size_t at = presets.find("<Mass>"); at != std::string::npos; at = presets.find("<Mass>", at + 1)) ++count;
  return count;
}

void CarPageTest::openPage(const std::optional<std::string>& settings) {
  startGame(settings ? *settings : e2e::settingsDocument(false));
  waitForAddOn();
  simgame::car::startRace();
  click(pageButton);
  // A failed ASSERT returns from openPage only; the calling test carries on unless it checks for
  // the failure.
  ASSERT_TRUE(waitForItem("Mass")) << "the car configurator's page did not open";
}

void CarPageTest::createPreset(const std::string& typedName) {
  click("Create preset");
  click("##PresetName");
  typeText(typedName);
  click("Save");
}

std::optional<ProbeItem> CarPageTest::chooser() {
  // The combo box shows its preview, not its label: it is the one item of the
  // panel's child region without a label.
  std::optional<ProbeItem> found;
  for (const ProbeItem& item : items()) {
    if (item.label[0] == 0 && std::string(item.window).find("/##Presets_") != std::string::npos) found = item;
  }
  return found;
}

void CarPageTest::choosePreset(const std::string& name) {
  const std::optional<ProbeItem> combo = chooser();
  ASSERT_TRUE(combo) << "the chooser is not drawn";
  clickAt(*combo);
  click(name);
}

// Returns -1 when an item, the screenshot or the decoded image is missing, which keeps those
// failures apart from a true count of 0.
int CarPageTest::redPixelsInPanel() {
  const std::optional<ProbeItem> top = findItem("Create preset");
  const std::optional<ProbeItem> bottom = findItem("Mass");
  if (!top || !bottom) return -1;
  const std::string path = workingDirectory + "\\panel.png";
  if (!simgame::screenshot(path)) return -1;
  int width = 0, height = 0, channels = 0;
  // The final 3 forces RGB output whatever the PNG holds, which is why pixels are addressed in
  // steps of three bytes.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!pixels) return -1;
  int red = 0;
  // Scans only the gap between the two items: a button ending at 100 and a slider starting at 130
  // give rows 100 to 129, cut off at the image's height.
  for (int y = int(top->maxY); y < int(bottom->minY) && y < height; ++y) {
    for (int x = int(top->minX); x < int(bottom->maxX) && x < width; ++x) {
      const unsigned char* p = pixels + 3 * (y * width + x);
      if (p[0] >= 200 && p[1] <= 40 && p[2] <= 40) ++red;
    }
  }
  stbi_image_free(pixels);
  return red;
}

}  // namespace carpage
