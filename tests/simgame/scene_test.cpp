// The simulated game's picture: what each of the scene's inputs does to it,
// seen in screenshots of the running game with the inputs put in place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <d3d9.h>
#include <gtest/gtest.h>
#include <windows.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "scene_inputs.h"
#include "simgame.h"

namespace {

namespace scene = simgame::scene;

// [SECTION] Fixture

constexpr int pictureWidth = 640, pictureHeight = 360;

std::string testFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string executable = path;
  return executable.substr(0, executable.find_last_of('\\'));
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* at(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

// A part of the picture, in fractions of its width and height.
struct Region {
  const char* name;
  float left, top, right, bottom;
};

// Mean difference of the channels of two pictures over a region, 0 to 255.
double difference(const Picture& a, const Picture& b, const Region& r) {
  const int x0 = int(r.left * a.width), x1 = int(r.right * a.width);
  const int y0 = int(r.top * a.height), y1 = int(r.bottom * a.height);
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
  return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// Bounding box of the pixels where red clearly dominates: the car's body
// and tail lights.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
Box carBox(const Picture& p) {
  Box box;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c = p.at(x, y);
      if (c[0] < 100 || c[0] < 2 * c[1] || c[0] < 2 * c[2]) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string plugins = testFolder() + "\\scene-plugins";  // no plug-ins: the bare picture
    CreateDirectoryA(plugins.c_str(), nullptr);
    simgame::Options options;
    options.clientWidth = pictureWidth;
    options.clientHeight = pictureHeight;
    options.pluginFolder = plugins;
    ASSERT_TRUE(simgame::start(options));
  }
  void TearDown() override {
    scene::stopOverridingInputs();
    simgame::stop();
  }

  // The picture of a frame that began after `inputs` were put in place.
  Picture shoot(const scene::Inputs& inputs) {
    simgame::runBeforeNextFrame([&] { scene::overrideInputs(inputs); });
    const std::string path = testFolder() + "\\scene-" + std::to_string(shots++) + ".png";
    Picture picture;
    EXPECT_TRUE(simgame::screenshot(path)) << path;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!pixels) {
      ADD_FAILURE() << "cannot read " << path;
      return picture;
    }
    picture.rgb.assign(pixels, pixels + std::size_t(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    DeleteFileA(path.c_str());
    return picture;
  }

  int shots = 0;
};

// The inputs of the tests' base picture: the default camera, undistorted in
// the 16:9 window, and the default lighting.
scene::Inputs baseInputs() {
  scene::Inputs inputs = scene::defaultInputs;
  inputs.view.aspect = float(pictureWidth) / float(pictureHeight);
  return inputs;
}

// [SECTION] Each input changes the picture where it should

TEST_F(SceneTest, EachInputChangesItsPartOfThePicture) {
  const Picture base = shoot(baseInputs());
  ASSERT_EQ(base.width, pictureWidth);
  ASSERT_EQ(base.height, pictureHeight);

  // Where things are in the base picture: the horizon lies at about 0.39 of
  // the height, the car's body spans 0.4 to 0.6 of the width.
  const Region topOfSky = {"top of the sky", 0.0f, 0.0f, 1.0f, 0.08f};
  const Region nearRoad = {"road in front of the camera", 0.3f, 0.9f, 0.7f, 1.0f};
  const Region car = {"middle of the car", 0.43f, 0.52f, 0.57f, 0.76f};
  const Region besideCar = {"left side of the car and the lane line there", 0.3f, 0.6f, 0.42f, 0.8f};
  const Region horizon = {"band around the horizon", 0.0f, 0.3f, 1.0f, 0.5f};
  const Region farGround = {"ground just below the horizon", 0.0f, 0.39f, 1.0f, 0.43f};
  const Region middleGround = {"grass half-way to the horizon", 0.0f, 0.45f, 0.2f, 0.6f};
  const Region whole = {"whole picture", 0.0f, 0.0f, 1.0f, 1.0f};

  struct Case {
    const char* name;
    std::function<void(scene::Inputs&)> change;
    Region changes;
    std::vector<Region> staysAsItWas;
  };
  const Case cases[] = {
      {"wider field of view", [](scene::Inputs& in) { in.view.fovDegrees = 100.0f; }, car, {topOfSky, nearRoad}},
      {"camera farther behind", [](scene::Inputs& in) { in.view.distance = 14.0f; }, car, {topOfSky, nearRoad}},
      {"camera higher", [](scene::Inputs& in) { in.view.height = 8.0f; }, horizon, {}},
      {"camera swung round", [](scene::Inputs& in) { in.view.angleDegrees = 30.0f; }, car, {topOfSky}},
      {"view tilted up", [](scene::Inputs& in) { in.view.tiltDegrees = 12.0f; }, horizon, {topOfSky}},
      {"projection for 4:3", [](scene::Inputs& in) { in.view.aspect = 4.0f / 3.0f; }, besideCar, {topOfSky}},
      {"sky colour", [](scene::Inputs& in) { in.lighting.sky = {0.9f, 0.2f, 0.6f, 1.0f}; }, topOfSky,
       {nearRoad, car, farGround}},
      {"ambient colour", [](scene::Inputs& in) { in.lighting.ambient = {0.0f, 0.0f, 0.6f, 1.0f}; }, nearRoad,
       {topOfSky}},
      {"diffuse colour", [](scene::Inputs& in) { in.lighting.diffuse = {0.1f, 0.9f, 0.1f, 1.0f}; }, nearRoad,
       {topOfSky}},
      {"fog haze colour", [](scene::Inputs& in) { in.lighting.fogHaze = {0.2f, 0.2f, 0.9f, 1.0f}; }, horizon,
       {topOfSky}},
      {"fog distance", [](scene::Inputs& in) { in.lighting.fogDistance = 120.0f; }, middleGround, {topOfSky}},
      {"no fog", [](scene::Inputs& in) { in.lighting.fogDistance = 0.0f; }, farGround, {topOfSky}},
      {"night", [](scene::Inputs& in) { in.lighting.timeOfDay = 0.9f; }, nearRoad, {topOfSky}},
      {"car travelled half a dash", [](scene::Inputs& in) { in.car.travelMetres += 4.5f; }, besideCar,
       {topOfSky}},
  };
  for (const Case& c : cases) {
    scene::Inputs inputs = baseInputs();
    c.change(inputs);
    const Picture changed = shoot(inputs);
    ASSERT_EQ(changed.rgb.size(), base.rgb.size()) << c.name;
    EXPECT_GT(difference(base, changed, c.changes), 6.0) << c.name << ": " << c.changes.name;
    for (const Region& r : c.staysAsItWas) EXPECT_LT(difference(base, changed, r), 1.0) << c.name << ": " << r.name;
  }
  // And the same inputs give the same picture.
  EXPECT_LT(difference(base, shoot(baseInputs()), whole), 0.5);
}

// [SECTION] Camera straight behind the car, and the projection

// How far the left half of the picture is from the mirrored right half: the
// largest mean difference over a block of 16 x 16 pixels, 0 to 255. Each
// pixel is matched with the closest of its mirror pixel and that one's two
// neighbours in the row, since the rasteriser's fill rule can put a mirrored
// edge one pixel off.
double asymmetry(const Picture& p) {
  constexpr int block = 16;
  auto mismatch = [&](int x, int y) {
    int best = 3 * 255;
    for (int mx = p.width - 2 - x; mx <= p.width - x; ++mx) {
      if (mx < 0 || mx >= p.width) continue;
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(int(p.at(x, y)[c]) - int(p.at(mx, y)[c]));
      best = std::min(best, d);
    }
    return best;
  };
  double worst = 0;
  for (int by = 0; by + block <= p.height; by += block) {
    for (int bx = 0; bx + block <= p.width / 2; bx += block) {
      double sum = 0;
      for (int y = by; y < by + block; ++y)
        for (int x = bx; x < bx + block; ++x) sum += mismatch(x, y);
      worst = std::max(worst, sum / (3.0 * block * block));
    }
  }
  return worst;
}

TEST_F(SceneTest, PictureBehindTheCarIsSymmetricAndDrawnForTheGamesRatio) {
  // Straight behind the car on a straight road, under a sun that stands
  // behind it, the two halves of the picture mirror each other.
  scene::Inputs inputs = baseInputs();
  const Picture straight = shoot(inputs);
  EXPECT_LT(asymmetry(straight), 3.0);

  // Drawn for 4:3 into the 16:9 back buffer the picture is stretched across
  // by 16:9 over 4:3; drawn for 16:9 it is not.
  const Box undistorted = carBox(straight);
  inputs.view.aspect = 4.0f / 3.0f;
  const Box stretched = carBox(shoot(inputs));
  ASSERT_GT(undistorted.width(), 20);
  ASSERT_GT(stretched.width(), 20);
  EXPECT_NEAR(double(stretched.width()) / undistorted.width(), (16.0 / 9.0) / (4.0 / 3.0), 0.05);
  EXPECT_NEAR(stretched.height(), undistorted.height(), 2);
  EXPECT_NEAR((stretched.left + stretched.right) * 0.5, pictureWidth * 0.5, 2.0) << "the car stays centred";

  // The game draws for the ratio r that its picture width r x 480 at
  // 0x8AE8F8 says: 640 as shipped, 853.3333 once fitted to a 1280 x 720
  // client area.
  scene::stopOverridingInputs();
  auto& ratioTimes480 = *reinterpret_cast<volatile float*>(0x8AE8F8);
  EXPECT_NEAR(scene::inputsForFrame(0.0f).view.aspect, 4.0f / 3.0f, 1e-6f);
  ratioTimes480 = 853.3333f;
  EXPECT_NEAR(scene::inputsForFrame(0.0f).view.aspect, 16.0f / 9.0f, 1e-6f);
}

// [SECTION] Inputs out of range

TEST_F(SceneTest, InputsOutOfRangeStillGiveAPicture) {
  const float notANumber = std::nanf("");
  struct Case {
    const char* name;
    std::function<void(scene::Inputs&)> change;
  };
  const Case cases[] = {
      {"field of view 0", [](scene::Inputs& in) { in.view.fovDegrees = 0.0f; }},
      {"field of view 200", [](scene::Inputs& in) { in.view.fovDegrees = 200.0f; }},
      {"camera under the road", [](scene::Inputs& in) { in.view.height = -5.0f; }},
      {"camera on the car", [](scene::Inputs& in) { in.view.distance = 0.0f, in.view.height = 0.7f; }},
      {"tilted past straight up", [](scene::Inputs& in) { in.view.tiltDegrees = 120.0f; }},
      {"aspect 0", [](scene::Inputs& in) { in.view.aspect = 0.0f; }},
      {"not a number everywhere",
       [=](scene::Inputs& in) {
         in.view = {notANumber, notANumber, notANumber, notANumber, notANumber, notANumber};
         in.lighting.fogDistance = notANumber;
         in.lighting.timeOfDay = notANumber;
         in.car.travelMetres = notANumber;
       }},
  };
  for (const Case& c : cases) {
    scene::Inputs inputs = baseInputs();
    c.change(inputs);
    const Picture picture = shoot(inputs);
    ASSERT_EQ(picture.width, pictureWidth) << c.name;
    // Something is drawn over the cleared haze: sky, ground or road.
    int notHaze = 0;
    for (int y = 0; y < picture.height; y += 4) {
      for (int x = 0; x < picture.width; x += 4) {
        const std::uint8_t* p = picture.at(x, y);
        const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        if (rgb != scene::hazeColour) ++notHaze;
      }
    }
    EXPECT_GT(notHaze, 100) << c.name;
    EXPECT_TRUE(simgame::running()) << c.name;
  }
  // A whole turn more or less is the same angle.
  scene::Inputs turned = baseInputs(), turnedBack = baseInputs();
  turned.view.angleDegrees = 20.0f, turned.view.tiltDegrees = -10.0f;
  turnedBack.view.angleDegrees = -340.0f, turnedBack.view.tiltDegrees = 350.0f;
  EXPECT_LT(difference(shoot(turned), shoot(turnedBack), {"whole picture", 0.0f, 0.0f, 1.0f, 1.0f}), 0.5);
}

// [SECTION] Device states

// The scene sets the states it needs and leaves the device as it found it,
// so what draws after it (a plug-in's overlay) sees its own states.
TEST_F(SceneTest, DeviceStatesAreAsTheSceneFoundThem) {
  struct State {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const State states[] = {
      {D3DRS_LIGHTING, TRUE},          {D3DRS_AMBIENT, 0x00ABCDEF},      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_FOGCOLOR, 0x00123456},    {D3DRS_ZENABLE, D3DZB_FALSE},     {D3DRS_ZWRITEENABLE, FALSE},
      {D3DRS_CULLMODE, D3DCULL_CW},    {D3DRS_ALPHABLENDENABLE, TRUE},   {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
      {D3DRS_COLORVERTEX, FALSE},
  };
  D3DMATRIX marked = {};
  for (int i = 0; i < 4; ++i) marked.m[i][i] = 2.0f;
  const DWORD markedFvf = D3DFVF_XYZ | D3DFVF_TEX1;
  simgame::runOnGameThread([&] {
    IDirect3DDevice9* device = simgame::device();
    for (const State& s : states) device->SetRenderState(s.state, s.value);
    device->SetTransform(D3DTS_VIEW, &marked);
    device->SetTransform(D3DTS_PROJECTION, &marked);
    device->SetFVF(markedFvf);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  });
  const std::uint64_t before = simgame::frameCount();
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= before + 3; })) << "the scene was not drawn in between";
  simgame::runOnGameThread([&] {
    IDirect3DDevice9* device = simgame::device();
    for (const State& s : states) {
      DWORD value = 0;
      device->GetRenderState(s.state, &value);
      EXPECT_EQ(value, s.value) << "render state " << s.state;
    }
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_VIEW, D3DTS_PROJECTION}) {
      D3DMATRIX m;
      device->GetTransform(t, &m);
      EXPECT_EQ(m.m[0][0], 2.0f) << "transform " << t;
      EXPECT_EQ(m.m[3][3], 2.0f) << "transform " << t;
    }
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, markedFvf);
    DWORD colourOp = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
    EXPECT_EQ(colourOp, DWORD(D3DTOP_MODULATE));
  });
}

}  // namespace
