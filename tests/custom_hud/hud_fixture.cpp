/*
 * Builds HUD presets and settings documents for the tests, and drives and inspects the custom HUD
 * of a running game. Colours start as 8-bit channels, are stored as floats in a ProbeHud, and come
 * back packed in vertices, where their RGB tells the parts of the drawing apart. HudTest needs
 * startHud, or startHudProbes once the game and add-on are up, before anything that reads or sets
 * the HUD, since those calls go through function pointers looked up there. Writes to the HUD and
 * the game's memory are handed to the game to run between its frames, and the readers then work on
 * the vertices of a finished frame.
 */
#include "hud_fixture.h"

#include <cmath>

#include "game_memory.h"

namespace hudtest {

void setColour(ProbeHud& hud, Colour which, Rgba colour) {
  const float byte = 1.0f / 255.0f;
  const float values[4] = {colour.r * byte, colour.g * byte, colour.b * byte, colour.a * byte};
  for (int i = 0; i < 4; ++i) hud.colours[which][i] = values[i];
}

// Red sits in the lowest byte: 0x80FF0A14 gives r 20, g 10, b 255, a 128. The top byte needs no
// mask because the shift of an unsigned value fills with zeros.
Rgba channels(std::uint32_t packed) {
  return {int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF), int(packed >> 24)};
}

// Alpha is left out, so colours that differ only in opacity compare equal. Channels must lie in 0
// to 255, as a larger one would spill into its neighbour. {200, 10, 10, 255} gives 0x0A0AC8.
std::uint32_t rgbOf(Rgba colour) { return std::uint32_t(colour.r) | std::uint32_t(colour.g) << 8 | std::uint32_t(colour.b) << 16; }

ProbeHud defaultHud() {
  ProbeHud hud = {};
  hud.isHUDEnabled = false;
  hud.drawGradients = false;
  hud.clearBackgroundColours = true;
  setColour(hud, backColour, {0, 0, 0, 0});
  setColour(hud, normalBackground, {150, 150, 150, 100});
  setColour(hud, normalBackgroundEnd, {150, 150, 150, 100});
  setColour(hud, normalForeground, {255, 255, 255, 200});
  setColour(hud, normalForegroundEnd, {255, 255, 255, 200});
  setColour(hud, redBackground, {182, 22, 54, 100});
  setColour(hud, redBackgroundEnd, {182, 22, 54, 100});
  setColour(hud, redForeground, {217, 26, 64, 200});
  setColour(hud, redForegroundEnd, {217, 26, 64, 200});
  setColour(hud, needle, {255, 255, 255, 255});
  // These two are written as floats because setColour takes whole 8-bit channels, and 0.7 * 255 is
  // 178.5.
  const float filler[4] = {0.7f, 0.7f, 0.7f, 0.6f}, value[4] = {1.0f, 1.0f, 1.0f, 0.8f};
  for (int i = 0; i < 4; ++i) hud.colours[fillerText][i] = filler[i], hud.colours[valueText][i] = value[i];
  setColour(hud, unitText, {255, 255, 255, 255});
  setColour(hud, nitrousBackColour, {0, 0, 0, 0});
  setColour(hud, nitrousBackground, {22, 27, 10, 255});
  setColour(hud, nitrousForeground, {161, 193, 79, 255});
  return hud;
}

// A warm preset with gradients along every arc.
ProbeHud sunsetHud() {
  // Whatever is not set below keeps its default: the HUD stays off, and the back colours and the
  // three text colours are unchanged.
  ProbeHud hud = defaultHud();
  hud.drawGradients = true;
  hud.clearBackgroundColours = true;
  setColour(hud, normalBackground, {40, 40, 60, 120});
  setColour(hud, normalBackgroundEnd, {90, 60, 120, 120});
  setColour(hud, normalForeground, {255, 220, 90, 230});
  setColour(hud, normalForegroundEnd, {255, 120, 40, 230});
  setColour(hud, redBackground, {120, 20, 40, 110});
  setColour(hud, redBackgroundEnd, {200, 30, 60, 110});
  setColour(hud, redForeground, {255, 60, 60, 230});
  setColour(hud, redForegroundEnd, {255, 0, 120, 230});
  setColour(hud, needle, {255, 240, 200, 255});
  setColour(hud, nitrousBackground, {40, 20, 50, 255});
  setColour(hud, nitrousForeground, {90, 200, 255, 255});
  return hud;
}

ProbeHud distinctHud() {
  // The two back colours keep the transparent black of defaultHud. The others must stay distinct
  // in RGB, not just in alpha, because withRgb finds a part of the HUD by RGB alone.
  ProbeHud hud = defaultHud();
  hud.isHUDEnabled = true;
  const struct {
    Colour base, end;
    Rgba colour;
  } arcs[] = {{normalBackground, normalBackgroundEnd, {200, 10, 10, 255}},
              {normalForeground, normalForegroundEnd, {10, 200, 10, 255}},
              {redBackground, redBackgroundEnd, {10, 10, 200, 255}},
              {redForeground, redForegroundEnd, {200, 200, 10, 255}}};
  // Equal ends keep each arc to a single RGB, so one withRgb call collects all of its vertices.
  for (const auto& arc : arcs) setColour(hud, arc.base, arc.colour), setColour(hud, arc.end, arc.colour);
  setColour(hud, needle, {200, 10, 200, 255});
  setColour(hud, fillerText, {10, 200, 200, 255});
  setColour(hud, valueText, {120, 60, 30, 255});
  setColour(hud, unitText, {30, 60, 120, 255});
  setColour(hud, nitrousBackground, {60, 120, 30, 255});
  setColour(hud, nitrousForeground, {120, 30, 60, 255});
  return hud;
}

// Each name becomes an XML element name as it stands, without escaping, so it must be a valid one.
// Presets appear in the order given.
std::string settingsWithHudPresets(const std::vector<std::pair<std::string, ProbeHud>>& presets) {
  // The preset's elements in the file's order; the redline foreground's
  // gradient end follows the redline foreground.
  const struct {
    const char* element;
    Colour colour;
  } elements[] = {{"RPMGauge_BackColour", backColour},
                  {"RPMGauge_NormalRange_Background_Colour", normalBackground},
                  {"RPMGauge_NormalRange_Background_Colour_GradientEnd", normalBackgroundEnd},
                  {"RPMGauge_NormalRange_Foreground_Colour", normalForeground},
                  {"RPMGauge_NormalRange_Foreground_Colour_GradientEnd", normalForegroundEnd},
                  {"RPMGauge_Redline_Background_Colour", redBackground},
                  {"RPMGauge_Redline_Background_Colour_GradientEnd", redBackgroundEnd},
                  {"RPMGauge_Redline_Foreground_Colour", redForeground},
                  {"RPMGauge_Redline_Foreground_Colour_GradientEnd", redForegroundEnd},
                  {"RPMGauge_Needle_Foreground_Colour", needle},
                  {"SpeedDisplay_FillerText_Colour", fillerText},
                  {"SpeedDisplay_ValueText_Colour", valueText},
                  {"SpeedDisplay_UnitTypeText_Colour", unitText},
                  {"NOSBar_Background_Colour", nitrousBackColour},
                  {"NOSBar_Value_Background_Colour", nitrousBackground},
                  {"NOSBar_Value_Foreground_Colour", nitrousForeground}};
  std::string block = "\t\t\t<HUDColourPresets>\n";
  for (const auto& [name, hud] : presets) {
    block += "\t\t\t\t<" + name + ">\n";
    block += std::string("\t\t\t\t\t<DrawGradients>") + (hud.drawGradients ? "true" : "false") + "</DrawGradients>\n";
    block += std::string("\t\t\t\t\t<ClearBackgroundColours>") + (hud.clearBackgroundColours ? "true" : "false") +
             "</ClearBackgroundColours>\n";
    for (const auto& e : elements) {
      std::uint32_t packed = 0;
      // Adding 0.5 rounds to the nearest step; plain truncation could turn a channel that comes
      // back just under 22 into 21. Red goes to the lowest byte, so {150, 150, 150, 100} becomes
      // 0x64969696, written as 1687590550. Values must lie in 0 to 1, or a channel runs into the
      // next.
      for (int i = 0; i < 4; ++i) packed |= std::uint32_t(hud.colours[e.colour][i] * 255.0f + 0.5f) << (8 * i);
      block += std::string("\t\t\t\t\t<") + e.element + ">" + std::to_string(packed) + "</" + e.element + ">\n";
    }
    block += "\t\t\t\t</" + name + ">\n";
  }
  block += "\t\t\t</HUDColourPresets>\n";
  std::string document = e2e::settingsDocument(false);
  const std::string empty = "\t\t\t<HUDColourPresets/>\n";
  // The base document must hold the empty element with exactly these tabs and line end. If it does
  // not, find returns npos and replace throws std::out_of_range.
  document.replace(document.find(empty), empty.size(), block);
  return document;
}

float degreesAbout(Point centre, Point p) {
  // Screen y grows downwards, so angles grow clockwise with 90 straight down. A point straight
  // above the centre gives -90 and is lifted to 270; one to the right gives 0 and becomes 360.
  float degrees = std::atan2(p.y - centre.y, p.x - centre.x) * 57.29578f;
  while (degrees < 90.0f) degrees += 360.0f;
  while (degrees >= 450.0f) degrees -= 360.0f;
  return degrees;
}

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Alpha is ignored and drawing order is kept; textIn depends on that order to find whole quads.
std::vector<ProbeVertex> withRgb(const std::vector<ProbeVertex>& vertices, std::uint32_t rgb) {
  std::vector<ProbeVertex> found;
  for (const ProbeVertex& v : vertices) {
    if (rgbOf(v.colour) == rgb) found.push_back(v);
  }
  return found;
}

void HudTest::startHud(int clientWidth, bool driveLap, const std::optional<std::string>& settings) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientWidth = clientWidth;
  options.driveLap = driveLap;
  startGame(options, settings ? *settings : e2e::settingsDocument(false));
  // The probes are looked up in the loaded module, so the add-on must be there first.
  waitForAddOn();
  startHudProbes();
}

void HudTest::startHudProbes() {
  HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
  // The step through void* avoids compiler warnings about casting between unrelated function
  // types.
  probeHudVertices = reinterpret_cast<ProbeHudVerticesFunction>(
      reinterpret_cast<void*>(GetProcAddress(addOn, probeHudVerticesExport)));
  probeHud = reinterpret_cast<ProbeHudFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeHudExport)));
  probeGlyph = reinterpret_cast<ProbeGlyphFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeGlyphExport)));
  ASSERT_TRUE(probeHudVertices && probeHud && probeGlyph) << "the add-on is not the test build";
  // The items are created once the overlay has drawn its first frames.
  ASSERT_TRUE(simgame::waitUntil([&] { return findItem("Custom HUD").has_value(); })) << "no HUD button";
}

ProbeHud HudTest::hud() {
  ProbeHud result = {};
  bool found = false;
  // The second argument picks the direction: false copies the HUD out, true in setHud writes it.
  // If there is no HUD item, the result stays zeroed and the test is marked failed.
  simgame::runOnGameThread([&] { found = probeHud(&result, false); });
  EXPECT_TRUE(found) << "the add-on has no HUD item";
  return result;
}

void HudTest::setHud(const ProbeHud& hud) {
  // The probe takes a pointer to a mutable ProbeHud for both directions, hence the copy of the
  // const argument.
  ProbeHud copy = hud;
  bool found = false;
  simgame::runBeforeNextFrame([&] { found = probeHud(&copy, true); });
  EXPECT_TRUE(found) << "the add-on has no HUD item";
}

void HudTest::setEngine(float ratio, float idle, float redline) {
  // All three values go in with one callback, so no frame sees a mix of old and new. The ratio is
  // not derived from the other two; the caller has to keep them consistent.
  simgame::runBeforeNextFrame([=] {
    simgame::memory::EngineState& engine = simgame::dashboard::engine();
    engine.revsOfRedline = ratio;
    engine.idleRevs = idle;
    engine.redlineRevs = redline;
  });
}

void HudTest::setSpeed(float metresPerSecond) {
  simgame::runBeforeNextFrame([=] { simgame::memory::at<float>(simgame::memory::playerCarSpeed) = metresPerSecond; });
}

void HudTest::setNitrous(float fill) {
  simgame::runBeforeNextFrame([=] { simgame::dashboard::nitrous().fill = fill; });
}

std::optional<std::vector<ProbeVertex>> HudTest::hudVertices() {
  // The vertices of a frame that began after this call.
  simgame::runBeforeNextFrame([] {});
  // Waiting first makes this the one to call after a setter; lastHudVertices alone may return a
  // frame drawn before the change.
  return lastHudVertices();
}

std::optional<std::vector<ProbeVertex>> HudTest::lastHudVertices() {
  std::vector<ProbeVertex> vertices(8192);
  const int n = probeHudVertices(vertices.data(), int(vertices.size()));
  // A negative count means no window, which differs from a window with zero vertices: that gives
  // an empty vector. A count above the buffer's size fails the test, and the clamp below keeps
  // resize from adding blank vertices.
  if (n < 0) return std::nullopt;
  EXPECT_LE(n, int(vertices.size())) << "more HUD vertices than the fixture reads";
  vertices.resize(n < int(vertices.size()) ? n : vertices.size());
  return vertices;
}

void HudTest::moveHudWindow(float x, float y) { moveWindow("##HUD", x, y); }

void HudTest::moveWindow(const std::string& name, float x, float y, float grabX, float grabY) {
  const std::optional<ProbeItem> window = waitForItem("#WINDOW", 10000, name);
  ASSERT_TRUE(window) << "no \"" << name << "\" window";
  // The grab offset is added to both ends, so the top left corner lands on (x, y). With the window
  // at (50, 60), a target of (200, 100) and the default grab, the pointer goes from (53, 63) to
  // (203, 103), passing x = 90.5, 128 and 165.5.
  const float fromX = window->minX + grabX, fromY = window->minY + grabY;
  const float toX = x + grabX, toY = y + grabY;
  // The pointer must already be over the grab point when the button goes down, or the press would
  // not take hold of this window.
  moveMouseTo(fromX, fromY);
  ASSERT_TRUE(simgame::postMessages({{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(fromX), int(fromY))}}));
  // The overlay takes the pointer from the window's mouse moves.
  for (int step = 1; step <= 4; ++step) moveMouseTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
  ASSERT_TRUE(simgame::postMessages({{WM_LBUTTONUP, 0, MAKELPARAM(int(toX), int(toY))}}));
  std::optional<ProbeItem> moved;
  simgame::waitUntil([&] {
    // Tolerates less than 2 pixels on each axis, since the mouse messages carry whole pixels. The
    // position last seen stays in moved, so the assertion after the wait can test it again.
    moved = findItem("#WINDOW", name);
    return moved && std::fabs(moved->minX - x) < 2 && std::fabs(moved->minY - y) < 2;
  });
  ASSERT_TRUE(moved && std::fabs(moved->minX - x) < 2 && std::fabs(moved->minY - y) < 2)
      << "\"" << name << "\" did not move";
}

Point HudTest::contentOrigin() {
  const std::optional<ProbeItem> window = findItem("#WINDOW", "##HUD");
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void; the
  // origin (0, 0) stands in after the failure.
  EXPECT_TRUE(window) << "no \"##HUD\" window";
  if (!window) return {0, 0};
  return {window->minX + 10.0f, window->minY + 10.0f};
}

Point HudTest::gaugeCentre(float radius) {
  const Point origin = contentOrigin();
  // With the window at (50, 60) and a radius of 100, the content starts at (60, 70) and the centre
  // is (180, 190).
  return {origin.x + 1.2f * radius, origin.y + 1.2f * radius};
}

std::string HudTest::textIn(const std::vector<ProbeVertex>& vertices, std::uint32_t rgb, int font) {
  const std::string known = "0123456789KMHPS";
  // One row for each character of known, which has 15; the array must grow if more than one is
  // added.
  float uv[16][4] = {};
  simgame::runOnGameThread([&] {
    for (std::size_t i = 0; i < known.size(); ++i) probeGlyph(font, unsigned(known[i]), uv[i]);
  });
  const std::vector<ProbeVertex> glyphs = withRgb(vertices, rgb);
  std::string text;
  // A glyph is a quad of four vertices, the first at its texture's top left.
  for (std::size_t q = 0; q + 3 < glyphs.size(); q += 4) {
    char c = '?';
    for (std::size_t i = 0; i < known.size(); ++i) {
      // The top left texture coordinate alone identifies the character; the small tolerance
      // absorbs float rounding.
      if (std::fabs(glyphs[q].u - uv[i][0]) < 1e-6f && std::fabs(glyphs[q].v - uv[i][1]) < 1e-6f) c = known[i];
    }
    text += c;
  }
  return text;
}

}  // namespace hudtest
