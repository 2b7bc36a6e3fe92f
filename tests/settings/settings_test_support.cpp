/*
 * Supplies the settings tests with a recorder for error boxes, a sample settings object with its
 * expected XML, and two small text helpers. Once captureBoxes has installed the recorder, each box
 * shown is appended to the shared list, which tests empty between steps. The helpers work on plain
 * text without parsing XML, so they rely on tags being written exactly as in the sample document.
 */
#include "settings_test_support.h"

#include "default_settings.h"

#include <gtest/gtest.h>

namespace SettingsTest {

std::vector<Box> boxes;

namespace {
void recordBox(const char* text, const char* caption) { boxes.push_back({text, caption}); }
}  // namespace

void captureBoxes() {
  Settings::showMessageBox = recordBox;
  boxes.clear();
}

void clearBoxes() { boxes.clear(); }

Settings::SettingsType gripExampleSettings() {
  Settings::SettingsType settings;
  settings.isFirstTimeUser = false;
  settings.GameModificationPreferences.WindowedModePreferences.DisableWindowsMouse = false;
  Settings::CarConfigurationPreset& grip = settings.CarConfigurationPresets["Grip"];
  grip.Mass = 1500.0f;
  // As a float this is slightly below 1/1500. Written with 17 significant digits it reads
  // 0.00066666665952652693, the text the example document expects.
  grip.OOMass = 1.0f / 1500.0f;
  grip.PhysicsTuning.Handling = 2.5f;
  grip.PhysicsTuning.RideHeight = -2.0f;
  return settings;
}

const char* const gripExampleDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<VellmarEd>\n"
    "\t<Settings>\n"
    "\t\t<isFirstTimeUser>false</isFirstTimeUser>\n"
    "\t\t<Colours>\n"
    "\t\t\t<HUDColourPresets/>\n"
    "\t\t</Colours>\n"
    "\t\t<GameModificationPreferences>\n"
    "\t\t\t<PauseGameplayOnFocusLoss>true</PauseGameplayOnFocusLoss>\n"
    "\t\t\t<WindowedModePreferences>\n"
    "\t\t\t\t<EnableWindowedModeImprovements>true</EnableWindowedModeImprovements>\n"
    "\t\t\t\t<DisableAltMenu>true</DisableAltMenu>\n"
    "\t\t\t\t<DisableWindowsMouse>false</DisableWindowsMouse>\n"
    "\t\t\t</WindowedModePreferences>\n"
    "\t\t</GameModificationPreferences>\n"
    "\t\t<CameraPresets/>\n"
    "\t\t<CarConfigurationPresets>\n"
    "\t\t\t<Grip>\n"
    "\t\t\t\t<Mass>1500</Mass>\n"
    "\t\t\t\t<OOMass>0.00066666665952652693</OOMass>\n"
    "\t\t\t\t<PhysicsTuning>\n"
    "\t\t\t\t\t<Steering>0</Steering>\n"
    "\t\t\t\t\t<Handling>2.5</Handling>\n"
    "\t\t\t\t\t<Brakes>0</Brakes>\n"
    "\t\t\t\t\t<RideHeight>-2</RideHeight>\n"
    "\t\t\t\t\t<Aerodynamics>0</Aerodynamics>\n"
    "\t\t\t\t\t<NOS>0</NOS>\n"
    "\t\t\t\t\t<Turbo>0</Turbo>\n"
    "\t\t\t\t</PhysicsTuning>\n"
    "\t\t\t</Grip>\n"
    "\t\t</CarConfigurationPresets>\n"
    "\t\t<TimeOfDayLightingPresets/>\n"
    "\t</Settings>\n"
    "</VellmarEd>\n";

const char* const defaultDocument = defaultSettingsDocument;

std::string elementText(const std::string& document, const std::string& name) {
  // The brackets are part of the search, so "Mass" does not match <OOMass>. An empty element
  // written as <CameraPresets/> counts as missing; "Handling" in the grip example gives "2.5".
  const std::string open = "<" + name + ">";
  const std::size_t start = document.find(open);
  if (start == std::string::npos)
    return "<missing>";
  const std::size_t end = document.find("</" + name + ">", start);
  return document.substr(start + open.size(), end - start - open.size());
}

std::string replaced(std::string document, const std::string& from, const std::string& to) {
  const std::size_t at = document.find(from);
  // A missing text is recorded as a test failure without stopping the test, and the document comes
  // back unchanged.
  if (at == std::string::npos) {
    ADD_FAILURE() << "the document holds no " << from;
    return document;
  }
  document.replace(at, from.size(), to);
  return document;
}

}  // namespace SettingsTest
