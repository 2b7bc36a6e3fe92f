// The custom HUD in the running game: a fixture that starts the game with the
// test build of the add-on, sets the HUD's switches and colours, reads the
// "##HUD" window's vertices and takes them apart as the tests need (angles
// about the gauge's centre, glyphs read back as text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dashboard.h"
#include "game_test.h"

namespace hudtest {

// The HUD's colours by their place in ProbeHud::colours.
enum Colour : int {
  backColour,
  normalBackground,
  normalBackgroundEnd,
  normalForeground,
  normalForegroundEnd,
  redBackground,
  redBackgroundEnd,
  redForeground,
  redForegroundEnd,
  needle,
  fillerText,
  valueText,
  unitText,
  nitrousBackColour,
  nitrousBackground,
  nitrousForeground,
};

struct Point {
  float x, y;
};

// An 8-bit colour; the HUD's floats are these times 1/255.
struct Rgba {
  int r, g, b, a;
};
void setColour(ProbeHud& hud, Colour which, Rgba colour);
Rgba channels(std::uint32_t packed);
std::uint32_t rgbOf(Rgba colour);  // R | G << 8 | B << 16
inline std::uint32_t rgbOf(std::uint32_t packed) { return packed & 0xFFFFFF; }

// The HUD as it starts: off, with the default colours of a HUD colour preset.
ProbeHud defaultHud();
// A warm preset with gradients along every arc.
ProbeHud sunsetHud();
// The HUD switched on with every colour a different opaque RGB, gradient
// ends equal to their bases, no gradients, cleared backgrounds.
ProbeHud distinctHud();

// A settings file of a later run (no user guide) holding HUD colour presets.
std::string settingsWithHudPresets(const std::vector<std::pair<std::string, ProbeHud>>& presets);

// Degrees of `p` about `centre` in the widget library's screen convention,
// taken into [90, 450) so that the scale (135 to 365 and a little past) is
// one unbroken range.
float degreesAbout(Point centre, Point p);
float distance(Point a, Point b);

class HudTest : public e2e::GameTest {
 protected:
  // Starts the game at `clientWidth` x 720 (the car on its lap with
  // `driveLap`), with `settings` or a later-run file, and waits for the
  // add-on.
  void startHud(int clientWidth = 1280, bool driveLap = false,
                const std::optional<std::string>& settings = std::nullopt);

  // Finds the test build's HUD probes and waits for the HUD's button (after
  // the game was started and the add-on was found).
  void startHudProbes();

  ProbeHud hud();
  void setHud(const ProbeHud& hud);
  // Engine speeds as the game holds them; between frames.
  void setEngine(float ratio, float idle, float redline);
  void setSpeed(float metresPerSecond);
  void setNitrous(float fill);

  // Drags the "##HUD" window by its top left corner to (x, y).
  void moveHudWindow(float x, float y);
  // Drags `window` by the point (grabX, grabY) from its top left corner, a
  // point that holds no item, until its top left is at (x, y).
  void moveWindow(const std::string& window, float x, float y, float grabX = 3, float grabY = 3);

  // The "##HUD" window's vertices two frames from now, or nothing when that
  // frame began no such window.
  std::optional<std::vector<ProbeVertex>> hudVertices();
  // The same as the last completed frame left them.
  std::optional<std::vector<ProbeVertex>> lastHudVertices();
  // The top left of the window's content: its position plus the padding of
  // the overlay's style (10, 10).
  Point contentOrigin();
  // The gauge's centre for a radius: content origin + 1.2 R in both axes.
  Point gaugeCentre(float radius);

  // The text drawn in `font` by the glyph quads of `vertices` whose RGB is
  // `rgb`, in drawing order ('?' for a glyph the font does not know).
  std::string textIn(const std::vector<ProbeVertex>& vertices, std::uint32_t rgb, int font);

 private:
  ProbeHudVerticesFunction probeHudVertices = nullptr;
  ProbeHudFunction probeHud = nullptr;
  ProbeGlyphFunction probeGlyph = nullptr;
};

// The vertices of `vertices` whose RGB is `rgb`.
std::vector<ProbeVertex> withRgb(const std::vector<ProbeVertex>& vertices, std::uint32_t rgb);

}  // namespace hudtest
