// The steps the tour takes through every page, shared by the tour itself
// (make demo) and by the checks that its pictures respond (tour_regions_test):
// each fixture opens a page and plays one edit as a player would.
#pragma once

#include <string>

#include "camera_page.h"
#include "hud_fixture.h"
#include "lighting_page.h"
#include "picture.h"

namespace tour {

// Writes the next frame to the PNG at `path` and reads it back; fails the
// test (and returns nothing) when it cannot.
std::optional<Picture> shoot(const std::string& path);

// Regions of a 1280 x 720 picture from the game's first camera, right of the
// menu window and clear of road and car: the sky at the top, the haze above
// the horizon, and the field just below it.
constexpr Region skyRegion = {1000, 8, 1270, 90};
constexpr Region hazeRegion = {1000, 340, 1270, 385};
constexpr Region fieldRegion = {1150, 400, 1275, 440};

// The camera edit: the camera in use swung round to the car's side, further
// back, higher and wider. Values as typed into the page's sliders.
struct CameraEdit {
  float angle, distance, height, fov;
};
constexpr CameraEdit swungCamera = {30.0f, -11.0f, 3.5f, 80.0f};

// The camera editor's page on the camera the game renders with.
class CameraTour : public camerapage::CameraPageTest {
 protected:
  // Types swungCamera into the page's sliders.
  void swingTheCamera();
};

// Night's colours as typed into the lighting page's colour rows (counted
// from 0, lightingpage::colourFields): sky, haze, ambient and sun.
struct TypedColour {
  int row, red, green, blue;
};
constexpr TypedColour nightColours[] = {{4, 6, 10, 34}, {3, 34, 40, 78}, {2, 26, 30, 60}, {1, 40, 46, 90}};

// The time of day and lighting page on the record the game renders with.
class LightingTour : public lightingpage::LightingPageTest {
 protected:
  // Night falls: nightColours typed into the page's colour rows.
  void letNightFall();
};

// The HUD's colours in the tour: gradients along the arcs, and a needle and
// nitrous bar in colours the game's picture does not have.
ProbeHud tourHud();
constexpr Rgb needleColour = {255, 0, 255};
constexpr Rgb nitrousColour = {0, 255, 255};

// Two moments of the lap: just after the shift into second with the tank
// full, and late in third with half the nitrous burnt.
constexpr float earlyLapTime = 3.2f;
constexpr float lateLapTime = 11.0f;

class HudTour : public hudtest::HudTest {
 protected:
  // Starts the car on its lap, opens the HUD's page, switches the HUD on,
  // drags it to the lower right and loads the tour's preset "Tour" through
  // the presets panel.
  void startOnLap();
  // Goes back from the HUD's page to the lighting page and types
  // nightColours into it.
  void letNightFall();
  // Moves the lap to `lapTime` and waits for the HUD to show it.
  void moveLapTo(float lapTime);
  // The HUD window's rectangle as the last frame drew it.
  Region hudRegion();
};

}  // namespace tour
