// The HUD as the draw list of its "##HUD" window shows it: scale, arcs,
// needle, gradients, nitrous dashes, speed texts, and the frames it draws
// nothing. Expected angles are the gauge's own figures: engine speeds 0 to
// 9000 map onto 135 to 365 degrees.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

#include "game_memory.h"
#include "game_options.h"
#include "hud_fixture.h"

namespace {

using namespace hudtest;
using simgame::dashboard::EngineLink;
using simgame::dashboard::NitrousLink;

constexpr float idle = 900.0f, redline = 7000.0f;

struct AngleRange {
  float low = 1e9f, high = -1e9f;
  int count = 0;
};

AngleRange anglesOf(const std::vector<ProbeVertex>& vertices, std::uint32_t rgb, Point centre) {
  AngleRange range;
  for (const ProbeVertex& v : withRgb(vertices, rgb)) {
    const float a = degreesAbout(centre, {v.x, v.y});
    range.low = std::min(range.low, a), range.high = std::max(range.high, a);
    ++range.count;
  }
  return range;
}

// The dashes of the nitrous bar that hold vertices of `rgb`: dash k covers
// steps 2k to 2k + 1 of 1.0039 degrees from 136.2 degrees.
std::set<int> dashesOf(const std::vector<ProbeVertex>& vertices, std::uint32_t rgb, Point centre) {
  const float first = 2.3771384f * 57.29578f, step = 0.017521888f * 57.29578f;
  std::set<int> dashes;
  for (const ProbeVertex& v : withRgb(vertices, rgb))
    dashes.insert(int(std::floor((degreesAbout(centre, {v.x, v.y}) - first + 0.5f * step) / (2.0f * step))));
  return dashes;
}

std::set<int> dashRange(int first, int last) {
  std::set<int> dashes;
  for (int k = first; k <= last; ++k) dashes.insert(k);
  return dashes;
}

std::uint32_t rgbOfColour(const ProbeHud& hud, Colour which) {
  const float* c = hud.colours[which];
  return rgbOf(Rgba{int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f), 255});
}

// [SECTION] Scale

struct ScaleCase {
  int clientWidth;
  float hudScale, radius;
};

class HudScale : public HudTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(HudScale, RadiusAndFontsFollowTheClientWidth) {
  const ScaleCase c = GetParam();
  startHud(c.clientWidth);
  setHud(distinctHud());
  setEngine(5000, idle, redline);  // 3500, needle at 224.444 degrees
  setNitrous(0.5f);
  const auto vertices = hudVertices();
  ASSERT_TRUE(vertices) << "no HUD drawn";

  const ProbeState s = state();
  EXPECT_FLOAT_EQ(s.fontScales[3], 0.8f * c.hudScale);
  EXPECT_FLOAT_EQ(s.fontScales[4], 0.8f * c.hudScale);
  // The atlas holds the HUD's faces at the size they are drawn at.
  EXPECT_NEAR(s.fontBakedSizes[3], 22.0f * 0.8f * c.hudScale, 0.01f);
  EXPECT_NEAR(s.fontBakedSizes[4], 100.0f * 0.8f * c.hudScale, 0.01f);

  const float R = c.radius;
  const Point C = gaugeCentre(R);
  const ProbeHud colours = distinctHud();
  const struct {
    const char* name;
    Colour colour;
    float radius, halfWidth;
  } rings[] = {{"normal range background", normalBackground, R, 0.05f * R},
               {"normal range foreground", normalForeground, R, 0.05f * R},
               {"red range background", redBackground, R, 0.05f * R},
               {"nitrous background", nitrousBackground, 1.125f * R, 0.04f * R},
               {"nitrous foreground", nitrousForeground, 1.125f * R, 0.05f * R}};
  for (const auto& ring : rings) {
    const auto part = withRgb(*vertices, rgbOfColour(colours, ring.colour));
    ASSERT_FALSE(part.empty()) << ring.name;
    for (const ProbeVertex& v : part)
      ASSERT_NEAR(distance(C, {v.x, v.y}), ring.radius, ring.halfWidth + 1.5f) << ring.name;
  }
  // The needle's corners average to half the radius along the needle.
  const auto needleVertices = withRgb(*vertices, rgbOfColour(colours, needle));
  ASSERT_EQ(needleVertices.size(), 6u) << "a filled triangle and its fringe";
  Point mean = {0, 0};
  for (const ProbeVertex& v : needleVertices) mean.x += v.x / 6, mean.y += v.y / 6;
  EXPECT_NEAR(distance(C, mean), 0.5f * R, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Widths, HudScale,
                         ::testing::Values(ScaleCase{1280, 1.0f, 90.0f}, ScaleCase{700, 0.6f, 54.0f},
                                           ScaleCase{1920, 1.0f, 90.0f}),  // 1920 x 720: the height bounds it
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return "ClientWidth" + std::to_string(info.param.clientWidth);
                         });

// [SECTION] Arcs and needle

using HudDrawing = HudTest;

TEST_F(HudDrawing, ArcsSpanTheirAnglesAndTheNeedleTurnsAboutTheCentre) {
  startHud(1280);
  const float R = 90.0f;
  struct Arc {
    float from, to;
  };
  struct Case {
    const char* name;
    float ratio, idle, redline;
    bool clearBackgrounds;
    float needle;
    Arc arcs[4];  // normal background, normal foreground, red background, red foreground
    bool gauge = true;  // false: no arc and no needle, only the texts and the nitrous bar
  };
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"below the redline", 5000, idle, redline, true, 224.4444f,
       {{224.4444f, 313.8889f}, {135, 224.4444f}, {313.8889f, 365}, {313.8889f, 313.8889f}}},
      {"below the redline, full backgrounds", 5000, idle, redline, false, 224.4444f,
       {{135, 313.8889f}, {135, 224.4444f}, {313.8889f, 365}, {313.8889f, 313.8889f}}},
      {"idling", 500, idle, redline, true, 158.0f,
       {{158.0f, 313.8889f}, {135, 158.0f}, {313.8889f, 365}, {313.8889f, 313.8889f}}},
      {"above the redline", 11000, idle, redline, true, 331.7778f,
       {{313.8889f, 313.8889f}, {135, 313.8889f}, {331.7778f, 365}, {313.8889f, 331.7778f}}},
      {"above the redline, full backgrounds", 11000, idle, redline, false, 331.7778f,
       {{135, 313.8889f}, {135, 313.8889f}, {313.8889f, 365}, {313.8889f, 331.7778f}}},
      // Engine speeds and redlines off the scale point at its ends.
      {"past the end of the scale", 14000, idle, redline, true, 365,
       {{313.8889f, 313.8889f}, {135, 313.8889f}, {365, 365}, {313.8889f, 365}}},
      {"redline at the end of the scale", 11000, idle, 9000, true, 365,
       {{365, 365}, {135, 365}, {365, 365}, {365, 365}}},
      {"redline past the end of the scale", 10500, idle, 9500, true, 365,
       {{365, 365}, {135, 365}, {365, 365}, {365, 365}}},
      {"redline far past the end, engine below the end", 5000, idle, 12000, true, 288.3333f,
       {{288.3333f, 365}, {135, 288.3333f}, {365, 365}, {365, 365}}},
      {"a negative engine speed", -1000, -500, redline, true, 135,
       {{135, 313.8889f}, {135, 135}, {313.8889f, 365}, {313.8889f, 313.8889f}}},
      // Nothing on the scale for values that are no numbers.
      {"engine speed not a number", nan, idle, redline, true, 0, {}, false},
      {"infinite engine speed", infinity, idle, redline, true, 0, {}, false},
      {"infinite idle speed", 5000, infinity, redline, true, 0, {}, false},
      {"redline not a number", 5000, idle, nan, true, 0, {}, false},
      {"infinite redline", 5000, idle, infinity, true, 0, {}, false},
  };
  const Colour arcColours[4] = {normalBackground, normalForeground, redBackground, redForeground};
  for (const Case& c : cases) {
    ProbeHud colours = distinctHud();
    colours.clearBackgroundColours = c.clearBackgrounds;
    setHud(colours);
    setEngine(c.ratio, c.idle, c.redline);
    const auto vertices = hudVertices();
    ASSERT_TRUE(vertices) << c.name;
    const Point C = gaugeCentre(R);
    for (const ProbeVertex& v : *vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.name;
    if (!c.gauge) {
      for (Colour part : {normalBackground, normalForeground, redBackground, redForeground, needle})
        EXPECT_TRUE(withRgb(*vertices, rgbOfColour(colours, part)).empty()) << c.name << ", colour " << part;
      EXPECT_FALSE(withRgb(*vertices, rgbOfColour(colours, valueText)).empty()) << c.name << ": the speed";
      continue;
    }

    for (int i = 0; i < 4; ++i) {
      const AngleRange range = anglesOf(*vertices, rgbOfColour(colours, arcColours[i]), C);
      ASSERT_GT(range.count, 0) << c.name << ", arc " << i + 1;
      EXPECT_NEAR(range.low, std::min(c.arcs[i].from, c.arcs[i].to), 0.6f) << c.name << ", arc " << i + 1;
      EXPECT_NEAR(range.high, std::max(c.arcs[i].from, c.arcs[i].to), 0.6f) << c.name << ", arc " << i + 1;
    }

    // The needle: the triangle C + (0.25 R, -0.05 R), C + (R, 0),
    // C + (0.25 R, 0.05 R) turned by the needle angle about C. Its fill and
    // fringe vertices come in pairs about each corner, so their mean is the
    // corners' mean, half the radius out along the needle; the tip is the
    // vertex farthest out.
    const auto needleVertices = withRgb(*vertices, rgbOfColour(colours, needle));
    ASSERT_EQ(needleVertices.size(), 6u) << c.name;
    Point mean = {0, 0};
    const ProbeVertex* tip = &needleVertices[0];
    for (const ProbeVertex& v : needleVertices) {
      mean.x += v.x / 6, mean.y += v.y / 6;
      if (distance(C, {v.x, v.y}) > distance(C, {tip->x, tip->y})) tip = &v;
    }
    const float theta = c.needle * 0.01745329f;
    EXPECT_NEAR(mean.x, C.x + 0.5f * R * std::cos(theta), 0.05f) << c.name;
    EXPECT_NEAR(mean.y, C.y + 0.5f * R * std::sin(theta), 0.05f) << c.name;
    EXPECT_NEAR(degreesAbout(C, {tip->x, tip->y}), c.needle, 0.6f) << c.name;
  }
}

// [SECTION] Gradients

TEST_F(HudDrawing, GradientsRunAlongTheirPointsAndKeepTheFringeClear) {
  // At 700 pixels the arcs are 5.4 pixels wide: a core of 4.4 and a one-pixel
  // fringe on each side, whose vertices are transparent.
  startHud(700);
  const float R = 54.0f, coreHalf = 2.2f;
  struct Case {
    const char* name;
    float ratio, idle;
    bool clearBackgrounds;
    float normalEnd, redStart, redEnd;  // degrees
  };
  const Case cases[] = {
      {"below the redline: the red foreground has equal points", 5000, idle, true, 224.4444f, 313.8889f, 313.8889f},
      {"above the redline, full backgrounds", 11000, idle, false, 313.8889f, 313.8889f, 331.7778f},
      {"no engine speed: the normal foreground has equal points", 0, 0, true, 135, 313.8889f, 313.8889f},
  };
  for (const Case& c : cases) {
    // Arc k runs from (10k, 0, 40, 100) to (10k, 250, 200, 200): red names
    // the arc, green, blue and alpha tell where along its gradient a vertex is.
    ProbeHud colours = distinctHud();
    colours.drawGradients = true;
    colours.clearBackgroundColours = c.clearBackgrounds;
    const Colour bases[4] = {normalBackground, normalForeground, redBackground, redForeground};
    const Colour ends[4] = {normalBackgroundEnd, normalForegroundEnd, redBackgroundEnd, redForegroundEnd};
    for (int k = 1; k <= 4; ++k) {
      setColour(colours, bases[k - 1], {10 * k, 0, 40, 100});
      setColour(colours, ends[k - 1], {10 * k, 250, 200, 200});
    }
    // Nothing else in the window has a red of 10 to 40.
    setColour(colours, fillerText, {250, 200, 200, 255});
    setColour(colours, valueText, {251, 200, 200, 255});
    setColour(colours, unitText, {252, 200, 200, 255});
    setHud(colours);
    setEngine(c.ratio, c.idle, redline);
    const auto vertices = hudVertices();
    ASSERT_TRUE(vertices) << c.name;
    const Point C = gaugeCentre(R);
    const auto at = [&](float degrees) {
      const float a = degrees * 0.01745329f;
      return Point{C.x + R * std::cos(a), C.y + R * std::sin(a)};
    };
    const Point scaleStart = {C.x - 0.70710677f * R, C.y + 0.70710677f * R};
    const Point scaleEnd = {C.x + 0.99619466f * R, C.y + 0.0871559f * R};
    const Point from[4] = {scaleStart, scaleStart, at(c.redStart), at(c.redStart)};
    const Point to[4] = {at(c.redStart), at(c.normalEnd), scaleEnd, at(c.redEnd)};

    for (int k = 1; k <= 4; ++k) {
      int fringe = 0, core = 0;
      const Point p0 = from[k - 1], p1 = to[k - 1];
      const float dx = p1.x - p0.x, dy = p1.y - p0.y, length2 = dx * dx + dy * dy;
      const bool equalPoints = length2 < 0.01f;
      for (const ProbeVertex& v : *vertices) {
        const Rgba got = channels(v.colour);
        if (got.r != 10 * k || distance(C, {v.x, v.y}) > 1.5f * R) continue;
        const float t = equalPoints ? 0.0f : std::clamp(((v.x - p0.x) * dx + (v.y - p0.y) * dy) / length2, 0.0f, 1.0f);
        EXPECT_NEAR(got.g, 250.0f * t, 1.01f) << c.name << ", arc " << k;
        EXPECT_NEAR(got.b, 40.0f + 160.0f * t, 1.01f) << c.name << ", arc " << k;
        // A zero-length stroke lays fringe and core on one point: tell them
        // apart by alpha alone there.
        const bool isFringe = equalPoints ? got.a == 0 : std::fabs(distance(C, {v.x, v.y}) - R) > coreHalf + 0.5f;
        if (isFringe) {
          EXPECT_EQ(got.a, 0) << c.name << ", arc " << k << ": a fringe vertex";
          ++fringe;
        } else {
          EXPECT_NEAR(got.a, 100.0f + 100.0f * t, 1.01f) << c.name << ", arc " << k;
          ++core;
        }
      }
      EXPECT_GT(core, 0) << c.name << ", arc " << k;
      EXPECT_EQ(fringe, core) << c.name << ", arc " << k << ": two fringe vertices for two core vertices";
    }
  }
}

// [SECTION] Nitrous bar

TEST_F(HudDrawing, NitrousBarSplitsItsDashesAtTheLevel) {
  startHud(1280);
  const ProbeHud colours = distinctHud();
  setHud(colours);
  setEngine(5000, idle, redline);
  const std::uint32_t foreground = rgbOfColour(colours, nitrousForeground);
  const std::uint32_t background = rgbOfColour(colours, nitrousBackground);
  struct Case {
    const char* name;
    float level;
    NitrousLink link;
    std::set<int> foreground, background;
  };
  const Case cases[] = {
      {"full", 1.0f, NitrousLink::linked, dashRange(0, 113), {}},
      {"empty", 0.0f, NitrousLink::linked, {}, dashRange(0, 113)},
      {"half: 114.5 steps round to 115", 0.5f, NitrousLink::linked, dashRange(0, 56), dashRange(57, 113)},
      // Levels out of range are held to 0..1; one that is no number shows no bar.
      {"below empty", -0.5f, NitrousLink::linked, {}, dashRange(0, 113)},
      {"above full", 1.7f, NitrousLink::linked, dashRange(0, 113), {}},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), NitrousLink::linked, {}, {}},
      {"no nitrous system", 0.5f, NitrousLink::rootNull, {}, {}},
      {"no tank holder", 0.5f, NitrousLink::holderNull, {}, {}},
      {"no tank", 0.5f, NitrousLink::tankNull, {}, {}},
  };
  for (const Case& c : cases) {
    setNitrous(c.level);
    simgame::runOnGameThread([&] { simgame::dashboard::setNitrousLink(c.link); });
    const auto vertices = hudVertices();
    ASSERT_TRUE(vertices) << c.name;
    const Point C = gaugeCentre(90.0f);
    EXPECT_EQ(dashesOf(*vertices, foreground, C), c.foreground) << c.name;
    EXPECT_EQ(dashesOf(*vertices, background, C), c.background) << c.name;
    EXPECT_FALSE(withRgb(*vertices, rgbOfColour(colours, normalForeground)).empty()) << c.name << ": the gauge";
    if (c.level == 1.0f && c.link == NitrousLink::linked) {
      // The last dash ends at about 364.1 degrees.
      EXPECT_NEAR(anglesOf(*vertices, foreground, C).high, 364.09f, 0.3f);
    }
  }
}

// The nitrous bar, drawn anew or as the frame before left it, follows every
// change of what it shows: its level, its colours and the HUD's place.
TEST_F(HudDrawing, NitrousBarFollowsItsLevelColoursAndPlaceFromFrameToFrame) {
  startHud(1280);
  ProbeHud colours = distinctHud();
  setHud(colours);
  setEngine(5000, idle, redline);
  const auto recolour = [&](Rgba foreground, Rgba background) {
    setColour(colours, nitrousForeground, foreground);
    setColour(colours, nitrousBackground, background);
    setHud(colours);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::set<int> foreground, background;
  };
  const Step steps[] = {
      {"half full", [&] { setNitrous(0.5f); }, dashRange(0, 56), dashRange(57, 113)},
      {"both colours edited", [&] { recolour({250, 140, 20, 255}, {20, 140, 250, 255}); }, dashRange(0, 56),
       dashRange(57, 113)},
      {"the HUD dragged elsewhere", [&] { moveHudWindow(200, 150); }, dashRange(0, 56), dashRange(57, 113)},
      {"full", [&] { setNitrous(1.0f); }, dashRange(0, 113), {}},
      {"colours back", [&] { recolour({120, 30, 60, 255}, {60, 120, 30, 255}); }, dashRange(0, 113), {}},
      {"half full again", [&] { setNitrous(0.5f); }, dashRange(0, 56), dashRange(57, 113)},
  };
  for (const Step& step : steps) {
    step.act();
    const std::uint32_t foreground = rgbOfColour(colours, nitrousForeground);
    const std::uint32_t background = rgbOfColour(colours, nitrousBackground);
    std::set<int> seenForeground, seenBackground;
    const bool reached = simgame::waitUntil([&] {
      const auto vertices = lastHudVertices();
      if (!vertices) return false;
      const Point C = gaugeCentre(90.0f);
      seenForeground = dashesOf(*vertices, foreground, C);
      seenBackground = dashesOf(*vertices, background, C);
      return seenForeground == step.foreground && seenBackground == step.background;
    }, 5000);
    EXPECT_TRUE(reached) << step.what << ": " << seenForeground.size() << " dashes in the foreground colour, "
                         << seenBackground.size() << " in the background colour";
  }
}

// [SECTION] Frames like the frame before

bool sameVertices(const std::vector<ProbeVertex>& a, const std::vector<ProbeVertex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ProbeVertex)) == 0;
}

// The HUD is drawn anew every frame. After each change of what it shows, the
// HUD shows the change, and the frames after it, which draw the same and so
// are drawn from the buffers the frame of the change filled, hold every byte
// of that frame; going back to an earlier state draws that state again.
TEST_F(HudDrawing, EveryChangeShowsAndTheFramesAfterItDrawTheSameFromTheFilledBuffers) {
  startHud(1280);
  ProbeHud colours = distinctHud();
  setHud(colours);
  setEngine(5000, idle, redline);
  setSpeed(20.0f);
  setNitrous(0.5f);
  const auto recolour = [&](Colour which, Rgba colour) {
    setColour(colours, which, colour);
    setHud(colours);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"the speed", [&] { setSpeed(30.0f); }},
      {"the engine speed", [&] { setEngine(6000, idle, redline); }},
      {"past the redline", [&] { setEngine(9000, idle, redline); }},
      {"the nitrous level", [&] { setNitrous(0.25f); }},
      {"the engine speed back", [&] { setEngine(5000, idle, redline); }},
      {"the speed unit", [&] { simgame::runOnGameThread([] { simgame::options::record().speedometerUnit = 0; }); }},
      {"the value's colour", [&] { recolour(valueText, {250, 140, 20, 255}); }},
      {"the needle's colour", [&] { recolour(needle, {20, 140, 250, 255}); }},
      {"a gradient along the normal range", [&] {
         colours.drawGradients = true;
         recolour(normalForegroundEnd, {250, 250, 250, 255});
       }},
      {"the HUD dragged elsewhere", [&] { moveHudWindow(200, 150); }},
      {"the nitrous record gone", [&] { simgame::runOnGameThread([] { simgame::dashboard::setNitrousLink(NitrousLink::tankNull); }); }},
  };
  std::optional<std::vector<ProbeVertex>> before = hudVertices();
  ASSERT_TRUE(before);
  for (const Step& step : steps) {
    step.act();
    std::optional<std::vector<ProbeVertex>> drawn;
    const bool changed = simgame::waitUntil([&] {
      drawn = lastHudVertices();
      return drawn && !sameVertices(*drawn, *before);
    }, 5000);
    ASSERT_TRUE(changed) << step.what << ": the HUD shows no change";
    const std::uint64_t filledBefore = state().overlayFramesFromFilledBuffers;
    ASSERT_TRUE(simgame::waitUntil([&] { return state().overlayFramesFromFilledBuffers >= filledBefore + 2; }))
        << step.what << ": no frame after the change was drawn from the buffers it filled";
    const std::optional<std::vector<ProbeVertex>> after = lastHudVertices();
    ASSERT_TRUE(after) << step.what;
    EXPECT_TRUE(sameVertices(*after, *drawn)) << step.what << ": a frame after the change differs from it";
    before = after;
  }
}

// [SECTION] Speed display

TEST_F(HudDrawing, SpeedShowsItsLeadingZerosInTheFillerColourAndItsUnit) {
  startHud(1280);
  const ProbeHud colours = distinctHud();
  setHud(colours);
  setEngine(5000, idle, redline);
  using simgame::options::BrokenLink;
  struct Case {
    const char* name;
    float metresPerSecond;
    int unitByte;
    BrokenLink link;
    const char *padded, *value, *unit;
  };
  const Case cases[] = {
      {"7.4 km/h", 7.4f / 3.6f, 1, BrokenLink::none, "007", "7", "KMH"},
      {"km/h: 3.6 per m/s", 20.0f, 1, BrokenLink::none, "072", "72", "KMH"},
      {"three digits", 30.0f, 1, BrokenLink::none, "108", "108", "KMH"},
      {"mph: 2.23694 per m/s", 20.0f, 0, BrokenLink::none, "045", "45", "MPH"},
      {"mph, rounding down", 10.0f, 0, BrokenLink::none, "022", "22", "MPH"},
      {"m/s", 20.0f, 2, BrokenLink::none, "020", "20", "MPS"},
      {"any other unit byte", 20.0f, 9, BrokenLink::none, "020", "20", "MPS"},
      {"backing up at 7.4 km/h: no sign", -7.4f / 3.6f, 1, BrokenLink::none, "007", "7", "KMH"},
      {"no options record", 20.0f, 1, BrokenLink::record, "020", "20", "MPS"},
      {"no options root", 20.0f, 1, BrokenLink::root, "020", "20", "MPS"},
  };
  const std::uint32_t filler = rgbOfColour(colours, fillerText), value = rgbOfColour(colours, valueText);
  for (const Case& c : cases) {
    setSpeed(c.metresPerSecond);
    simgame::runOnGameThread([&] {
      simgame::options::record().speedometerUnit = std::uint8_t(c.unitByte);
      simgame::options::setBrokenLink(c.link);
    });
    const auto vertices = hudVertices();
    ASSERT_TRUE(vertices) << c.name;
    EXPECT_EQ(textIn(*vertices, filler, 4), c.padded) << c.name;
    EXPECT_EQ(textIn(*vertices, value, 4), c.value) << c.name;
    EXPECT_EQ(textIn(*vertices, rgbOfColour(colours, unitText), 3), c.unit) << c.name;

    // The value ends where the padded text ends, on the same line, so that
    // only the leading zeros show in the filler colour.
    const auto fillerVertices = withRgb(*vertices, filler), valueVertices = withRgb(*vertices, value);
    ASSERT_FALSE(fillerVertices.empty() || valueVertices.empty()) << c.name;
    const ProbeVertex& lastFiller = fillerVertices[fillerVertices.size() - 2];  // the last glyph's bottom right
    const ProbeVertex& lastValue = valueVertices[valueVertices.size() - 2];
    // (Each text is placed by its measured width, which the library rounds
    // up to a whole pixel.)
    EXPECT_NEAR(lastValue.x, lastFiller.x, 1.0f) << c.name;
    EXPECT_FLOAT_EQ(lastValue.y, lastFiller.y) << c.name;
  }
}

// [SECTION] Nothing drawn

TEST_F(HudDrawing, DrawsNothingWhileHiddenWithoutAnEngineOrSwitchedOff) {
  startHud(1280);
  setHud(distinctHud());
  setEngine(5000, idle, redline);
  struct Case {
    const char* name;
    std::function<void()> apply, restore;
  };
  // Each step runs on the game thread between two frames.
  const auto hidden = [](std::uint8_t value) {
    return [=] {
      simgame::runOnGameThread([=] { simgame::memory::at<std::uint8_t>(simgame::memory::gaugesHidden) = value; });
    };
  };
  const auto engineLink = [](EngineLink link) {
    return [=] { simgame::runOnGameThread([=] { simgame::dashboard::setEngineLink(link); }); };
  };
  ProbeHud off = distinctHud();
  off.isHUDEnabled = false;
  const Case cases[] = {
      {"the game hides gauges", hidden(1), hidden(0)},
      {"the game hides gauges with another value", hidden(0x80), hidden(0)},
      {"no racer slot", engineLink(EngineLink::rootNull), engineLink(EngineLink::linked)},
      {"no engine in the slot", engineLink(EngineLink::slotEmpty), engineLink(EngineLink::linked)},
      {"a freed engine in the slot", engineLink(EngineLink::slotFreed), engineLink(EngineLink::linked)},
      {"\"Enabled\" off", [&] { setHud(off); }, [&] { setHud(distinctHud()); }},
  };
  for (const Case& c : cases) {
    const auto drawn = hudVertices();
    ASSERT_TRUE(drawn && !drawn->empty()) << c.name << ": not drawn before";
    c.apply();
    EXPECT_FALSE(hudVertices()) << c.name << ": a \"##HUD\" window was begun";
    c.restore();
  }
  EXPECT_TRUE(hudVertices()) << "drawn again";
}

}  // namespace
