// The scene (scene.h): the geometry is built anew each frame into three
// vertex lists (the sky in screen space, the flat layers of the ground and the
// solid boxes) and drawn with the fixed-function pipeline.
//
// [SECTION] Inputs brought into range
// [SECTION] Camera and projection
// [SECTION] Geometry
// [SECTION] Device states
// [SECTION] Drawing
#include "scene.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <d3d9.h>

#include "daylight.h"
#include "dashboard.h"

namespace simgame::scene {
namespace {

constexpr float pi = 3.14159265f;
float radians(float degrees) { return degrees * (pi / 180.0f); }

// --- [SECTION] Inputs brought into range -------------------------------------

constexpr float minimumEyeHeight = 0.05f;  // keeps the camera above the road
constexpr float farthestCamera = 1000.0f;  // distance and height stay within the far plane

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
float clampTo(float value, float low, float high) { return value < low ? low : value > high ? high : value; }
// An angle as the same angle from -180 up to 180 degrees.
float wrappedDegrees(float degrees) { return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f); }

View usableView(const View& in) {
  View view;
  view.fovDegrees = clampTo(finiteOr(in.fovDegrees, defaultView.fovDegrees), 1.0f, 170.0f);
  view.distance = clampTo(finiteOr(in.distance, defaultView.distance), -farthestCamera, farthestCamera);
  view.height = clampTo(finiteOr(in.height, defaultView.height), minimumEyeHeight, farthestCamera);
  view.angleDegrees = wrappedDegrees(finiteOr(in.angleDegrees, defaultView.angleDegrees));
  view.tiltDegrees = wrappedDegrees(finiteOr(in.tiltDegrees, defaultView.tiltDegrees));
  view.aspect = std::isfinite(in.aspect) && in.aspect >= 0.01f && in.aspect <= 100.0f ? in.aspect : designAspect;
  return view;
}

// A colour channel as a byte: clamped to 0..1, not-a-number as 0.
DWORD channel(float value) { return DWORD(clampTo(finiteOr(value, 0.0f), 0.0f, 1.0f) * 255.0f + 0.5f); }
D3DCOLOR packed(const Colour& c) { return D3DCOLOR_ARGB(channel(c.a), channel(c.r), channel(c.g), channel(c.b)); }
D3DCOLOR opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }
D3DCOLORVALUE colourValue(const Colour& c) {
  return {clampTo(finiteOr(c.r, 0.0f), 0.0f, 1.0f), clampTo(finiteOr(c.g, 0.0f), 0.0f, 1.0f),
          clampTo(finiteOr(c.b, 0.0f), 0.0f, 1.0f), 1.0f};
}
D3DCOLOR mix(D3DCOLOR from, D3DCOLOR to, float t) {
  D3DCOLOR result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const float a = float(from >> shift & 0xFF), b = float(to >> shift & 0xFF);
    result |= DWORD(a + (b - a) * t + 0.5f) << shift;
  }
  return result;
}

// --- [SECTION] Camera and projection -----------------------------------------

// The camera aims at a point this far ahead of the car's centre and this high
// above the road, so the car sits in the lower part of the picture.
constexpr float aimAhead = 6.0f;
constexpr float aimHeight = 0.7f;
constexpr float nearPlane = 0.3f;
constexpr float farPlane = 3000.0f;
constexpr float steepestLook = 89.0f;  // degrees up or down

struct Camera {
  float eye[3];
  float yaw, elevation;  // radians; elevation positive looks up
  float xScale, yScale;  // the projection's focal lengths
};

Camera placeCamera(const View& view) {
  Camera camera;
  const float yaw = radians(view.angleDegrees);
  camera.eye[0] = -view.distance * std::sin(yaw);
  camera.eye[1] = view.height;
  camera.eye[2] = -view.distance * std::cos(yaw);
  camera.yaw = yaw;
  const float aimDown = std::atan2(view.height - aimHeight, std::fabs(view.distance) + aimAhead);
  camera.elevation = clampTo(radians(view.tiltDegrees) - aimDown, radians(-steepestLook), radians(steepestLook));
  // The field of view is horizontal at 4:3; the vertical one follows from it.
  const float halfVertical = std::atan(std::tan(radians(view.fovDegrees) * 0.5f) / designAspect);
  camera.yScale = 1.0f / std::tan(halfVertical);
  camera.xScale = camera.yScale / view.aspect;
  return camera;
}

D3DMATRIX viewMatrix(const Camera& camera) {
  const float sy = std::sin(camera.yaw), cy = std::cos(camera.yaw);
  const float se = std::sin(camera.elevation), ce = std::cos(camera.elevation);
  const float forward[3] = {sy * ce, se, cy * ce};
  const float right[3] = {cy, 0.0f, -sy};
  const float up[3] = {-se * sy, ce, -se * cy};
  auto dot = [&](const float* axis) {
    return axis[0] * camera.eye[0] + axis[1] * camera.eye[1] + axis[2] * camera.eye[2];
  };
  D3DMATRIX m = {};
  for (int row = 0; row < 3; ++row) {
    m.m[row][0] = right[row];
    m.m[row][1] = up[row];
    m.m[row][2] = forward[row];
  }
  m.m[3][0] = -dot(right);
  m.m[3][1] = -dot(up);
  m.m[3][2] = -dot(forward);
  m.m[3][3] = 1.0f;
  return m;
}

// Left-handed perspective; w is the eye-space depth, which the fog uses.
D3DMATRIX projectionMatrix(const Camera& camera) {
  D3DMATRIX m = {};
  m.m[0][0] = camera.xScale;
  m.m[1][1] = camera.yScale;
  m.m[2][2] = farPlane / (farPlane - nearPlane);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
  return m;
}

D3DMATRIX identityMatrix() {
  D3DMATRIX m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Screen row of the horizon (may lie above or below the picture).
float horizonRow(const Camera& camera, float height) {
  return 0.5f * height * (1.0f + std::tan(camera.elevation) * camera.yScale);
}

// --- [SECTION] Geometry ------------------------------------------------------

struct SkyVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
constexpr DWORD skyFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
};
constexpr DWORD litFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Layout of the road, across it (x) and along it (z), in metres.
constexpr float roadHalfWidth = 5.6f;
constexpr float edgeLineX = 5.2f;
constexpr float laneLineX = 1.85f;  // three lanes, the car in the middle one
constexpr float lineHalfWidth = 0.08f;
constexpr float dashLength = 3.0f;
constexpr float dashPeriod = 9.0f;
constexpr float postX = 7.0f;
constexpr float postPeriod = 25.0f;
constexpr float postHalfWidth = 0.08f;
constexpr float postHeight = 1.0f;
constexpr float postBand = 0.22f;  // the dark band at the top
constexpr float roadBehind = 300.0f, roadAhead = 2500.0f;  // both edges of groundRows
// The edges of the ground's cells along the road and across it; the middle
// column is the road.
constexpr float groundRows[] = {-2500, -300, -100, -30, -10, 0, 10, 25, 50, 100, 200, 400, 800, 1500, 2500};
constexpr float groundColumns[] = {-2500, -800, -200, -50, -15, -roadHalfWidth,
                                   roadHalfWidth, 15, 50, 200, 800, 2500};
constexpr float itemsBehind = 60.0f, itemsAhead = 320.0f;  // markings and posts drawn

// Where the first of a repeating item lies, behind the car, after `travel`.
float firstOf(float period, float travel) {
  const float phase = travel - period * std::floor(travel / period);
  return -itemsBehind - phase + period * std::ceil(itemsBehind / period);
}

struct Geometry {
  std::vector<SkyVertex> sky;
  std::vector<LitVertex> flat;   // ground layers, drawn in order without depth
  std::vector<LitVertex> solid;  // boxes, drawn with depth

  void clear() {
    sky.clear();
    flat.clear();
    solid.clear();
  }

  // The sky from the top of the picture down to the horizon: the sky colour,
  // then a band that fades into the haze at the horizon.
  void addSky(float width, float height, float horizon, D3DCOLOR skyTop, D3DCOLOR haze) {
    const float band = 0.3f * height;
    auto colourAt = [&](float row) { return mix(skyTop, haze, clampTo((row - (horizon - band)) / band, 0.0f, 1.0f)); };
    const float rows[] = {0.0f, clampTo(horizon - band, 0.0f, height), clampTo(horizon, 0.0f, height)};
    for (int i = 0; i < 2; ++i) {
      if (rows[i + 1] <= rows[i]) continue;
      const D3DCOLOR top = colourAt(rows[i]), bottom = colourAt(rows[i + 1]);
      const SkyVertex a = {0.0f, rows[i], 0.0f, 1.0f, top}, b = {width, rows[i], 0.0f, 1.0f, top};
      const SkyVertex c = {width, rows[i + 1], 0.0f, 1.0f, bottom}, d = {0.0f, rows[i + 1], 0.0f, 1.0f, bottom};
      sky.insert(sky.end(), {a, b, c, a, c, d});
    }
  }

  // A flat rectangle on the ground, facing up.
  void addFlat(float x0, float x1, float z0, float z1, std::uint32_t rgb) {
    const D3DCOLOR c = opaque(rgb);
    const LitVertex a = {x0, 0, z0, 0, 1, 0, c}, b = {x0, 0, z1, 0, 1, 0, c};
    const LitVertex d = {x1, 0, z1, 0, 1, 0, c}, e = {x1, 0, z0, 0, 1, 0, c};
    flat.insert(flat.end(), {a, b, d, a, d, e});
  }

  // An axis-aligned box; its bottom only when it stands above the road.
  void addBox(float x0, float x1, float y0, float y1, float z0, float z1, std::uint32_t rgb) {
    if (x0 > x1) std::swap(x0, x1);  // the faces below are wound for the lower corner first
    if (y0 > y1) std::swap(y0, y1);
    if (z0 > z1) std::swap(z0, z1);
    const D3DCOLOR c = opaque(rgb);
    auto face = [&](const float (&p)[4][3], float nx, float ny, float nz) {
      LitVertex v[4];
      for (int i = 0; i < 4; ++i) v[i] = {p[i][0], p[i][1], p[i][2], nx, ny, nz, c};
      solid.insert(solid.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    };
    face({{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, 0, 0, -1);  // rear
    face({{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}, 0, 0, 1);   // front
    face({{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}, -1, 0, 0);  // left
    face({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, 1, 0, 0);   // right
    face({{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, 0, 1, 0);   // top
    if (y0 > 0.0f) face({{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, 0, -1, 0);  // bottom
  }

  // The grass and the road are cut into cells that grow with the distance,
  // so that the haze, worked out at the corners, changes smoothly across them.
  void addGround(float travel) {
    for (std::size_t i = 0; i + 1 < std::size(groundRows); ++i) {
      const float z0 = groundRows[i], z1 = groundRows[i + 1];
      const bool road = z0 >= -roadBehind && z1 <= roadAhead;
      for (std::size_t j = 0; j + 1 < std::size(groundColumns); ++j) {
        const bool underRoad = groundColumns[j] == -roadHalfWidth;
        addFlat(groundColumns[j], groundColumns[j + 1], z0, z1, road && underRoad ? roadColour : grassColour);
      }
      if (!road) continue;
      for (float side : {-1.0f, 1.0f})
        addFlat(side * edgeLineX - lineHalfWidth, side * edgeLineX + lineHalfWidth, z0, z1, markingColour);
    }
    for (float z = firstOf(dashPeriod, travel); z < itemsAhead; z += dashPeriod) {
      for (float side : {-1.0f, 1.0f}) {
        addFlat(side * laneLineX - lineHalfWidth, side * laneLineX + lineHalfWidth, z, z + dashLength,
                markingColour);
      }
    }
  }

  void addPosts(float travel) {
    for (float z = firstOf(postPeriod, travel); z < itemsAhead; z += postPeriod) {
      for (float side : {-1.0f, 1.0f}) {
        const float x0 = side * postX - postHalfWidth, x1 = side * postX + postHalfWidth;
        addBox(x0, x1, 0.0f, postHeight - postBand, z - postHalfWidth, z + postHalfWidth, postColour);
        addBox(x0, x1, postHeight - postBand, postHeight, z - postHalfWidth, z + postHalfWidth, postBandColour);
      }
    }
  }

  // The car: body, glasshouse, four wheels and two tail lights.
  void addCar() {
    addBox(-0.9f, 0.9f, 0.3f, 0.85f, -2.2f, 2.2f, carBodyColour);
    addBox(-0.75f, 0.75f, 0.85f, 1.3f, -1.3f, 0.9f, carGlassColour);
    for (float side : {-1.0f, 1.0f}) {
      for (float axle : {-1.35f, 1.35f}) {
        addBox(side * 0.7f, side * 0.96f, 0.0f, 0.62f, axle - 0.32f, axle + 0.32f, wheelColour);
      }
      addBox(side * 0.55f, side * 0.85f, 0.62f, 0.76f, -2.23f, -2.2f, tailLightColour);
    }
  }
};

// The direction towards the sun; y below zero when it is down.
void sunDirection(float timeOfDay, float (&toSun)[3]) {
  const float phase = 2.0f * pi * (finiteOr(timeOfDay, defaultLighting.timeOfDay) - 0.25f);
  toSun[0] = std::cos(phase);
  toSun[1] = std::sin(phase) * 0.8660254f;  // 60 degrees high at noon
  toSun[2] = -std::sin(phase) * 0.5f;
}

// --- [SECTION] Device states -------------------------------------------------

DWORD floatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

struct RenderState {
  D3DRENDERSTATETYPE state;
  DWORD value;  // what the scene starts from; some change per layer
};
const RenderState sceneRenderStates[] = {
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_CULLMODE, D3DCULL_CCW},  // every face is wound clockwise seen from outside
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, 0},
    {D3DRS_FOGEND, 0x3F800000},  // 1.0f
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_SRGBWRITEENABLE, FALSE},
};
constexpr std::size_t renderStateCount = sizeof(sceneRenderStates) / sizeof(sceneRenderStates[0]);

struct StageState {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE state;
  DWORD value;
};
const StageState sceneStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},   {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},   {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},      {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
constexpr std::size_t stageStateCount = sizeof(sceneStageStates) / sizeof(sceneStageStates[0]);

constexpr D3DTRANSFORMSTATETYPE sceneTransforms[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};

// What the device had before the scene, put back after it.
class SavedStates {
 public:
  explicit SavedStates(IDirect3DDevice9* device) : device_(device) {
    for (std::size_t i = 0; i < renderStateCount; ++i)
      device->GetRenderState(sceneRenderStates[i].state, &renderStates_[i]);
    for (std::size_t i = 0; i < stageStateCount; ++i)
      device->GetTextureStageState(sceneStageStates[i].stage, sceneStageStates[i].state, &stageStates_[i]);
    for (int i = 0; i < 3; ++i) device->GetTransform(sceneTransforms[i], &transforms_[i]);
    device->GetViewport(&viewport_);
    device->GetMaterial(&material_);
    hadLight_ = SUCCEEDED(device->GetLight(0, &light_)) && SUCCEEDED(device->GetLightEnable(0, &lightEnabled_));
    device->GetFVF(&fvf_);
    device->GetVertexDeclaration(&declaration_);
    device->GetVertexShader(&vertexShader_);
    device->GetPixelShader(&pixelShader_);
    device->GetTexture(0, &texture_);
    device->GetStreamSource(0, &stream_, &streamOffset_, &streamStride_);
  }
  ~SavedStates() {
    for (std::size_t i = 0; i < renderStateCount; ++i) device_->SetRenderState(sceneRenderStates[i].state, renderStates_[i]);
    for (std::size_t i = 0; i < stageStateCount; ++i)
      device_->SetTextureStageState(sceneStageStates[i].stage, sceneStageStates[i].state, stageStates_[i]);
    for (int i = 0; i < 3; ++i) device_->SetTransform(sceneTransforms[i], &transforms_[i]);
    device_->SetViewport(&viewport_);
    device_->SetMaterial(&material_);
    if (hadLight_) {
      device_->SetLight(0, &light_);
      device_->LightEnable(0, lightEnabled_);
    } else {
      device_->LightEnable(0, FALSE);
    }
    if (declaration_ && fvf_ == 0) device_->SetVertexDeclaration(declaration_);
    else device_->SetFVF(fvf_);
    device_->SetVertexShader(vertexShader_);
    device_->SetPixelShader(pixelShader_);
    device_->SetTexture(0, texture_);
    device_->SetStreamSource(0, stream_, streamOffset_, streamStride_);
    for (IUnknown* held : {static_cast<IUnknown*>(declaration_), static_cast<IUnknown*>(vertexShader_),
                           static_cast<IUnknown*>(pixelShader_), static_cast<IUnknown*>(texture_),
                           static_cast<IUnknown*>(stream_)}) {
      if (held) held->Release();
    }
  }
  SavedStates(const SavedStates&) = delete;
  SavedStates& operator=(const SavedStates&) = delete;

 private:
  IDirect3DDevice9* device_;
  DWORD renderStates_[renderStateCount] = {};
  DWORD stageStates_[stageStateCount] = {};
  D3DMATRIX transforms_[3] = {};
  D3DVIEWPORT9 viewport_ = {};
  D3DMATERIAL9 material_ = {};
  D3DLIGHT9 light_ = {};
  BOOL lightEnabled_ = FALSE;
  bool hadLight_ = false;
  DWORD fvf_ = 0;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  IDirect3DVertexShader9* vertexShader_ = nullptr;
  IDirect3DPixelShader9* pixelShader_ = nullptr;
  IDirect3DBaseTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* stream_ = nullptr;
  UINT streamOffset_ = 0, streamStride_ = 0;
};

void setSceneStates(IDirect3DDevice9* device) {
  for (const RenderState& s : sceneRenderStates) device->SetRenderState(s.state, s.value);
  for (const StageState& s : sceneStageStates) device->SetTextureStageState(s.stage, s.state, s.value);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetTexture(0, nullptr);
  D3DMATERIAL9 material = {};
  material.Diffuse = material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  device->SetMaterial(&material);
}

void setLightingStates(IDirect3DDevice9* device, const Lighting& lighting) {
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, packed(lighting.ambient));
  float toSun[3];
  sunDirection(lighting.timeOfDay, toSun);
  D3DLIGHT9 sun = {};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = colourValue(lighting.diffuse);
  sun.Direction = {-toSun[0], -toSun[1], -toSun[2]};
  device->SetLight(0, &sun);
  device->LightEnable(0, toSun[1] > 0.0f);
  const bool haze = std::isfinite(lighting.fogDistance) && lighting.fogDistance > 0.0f;
  device->SetRenderState(D3DRS_FOGENABLE, haze);
  device->SetRenderState(D3DRS_FOGCOLOR, packed(lighting.fogHaze));
  device->SetRenderState(D3DRS_FOGSTART, floatBits(0.0f));
  device->SetRenderState(D3DRS_FOGEND, floatBits(haze ? lighting.fogDistance : 1.0f));
}

bool hasDepthBuffer(IDirect3DDevice9* device) {
  IDirect3DSurface9* depth = nullptr;
  if (FAILED(device->GetDepthStencilSurface(&depth)) || !depth) return false;
  depth->Release();
  return true;
}

template <typename Vertex>
void drawTriangles(IDirect3DDevice9* device, DWORD format, const std::vector<Vertex>& vertices) {
  if (vertices.empty()) return;
  device->SetFVF(format);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(), sizeof(Vertex));
}

}  // namespace

// --- [SECTION] Drawing -------------------------------------------------------

void draw(IDirect3DDevice9* device, int width, int height, const View& requestedView, const Lighting& lighting,
          const Car& car) {
  if (!device || width <= 0 || height <= 0) return;
  const View view = usableView(requestedView);
  const Camera camera = placeCamera(view);
  const float w = float(width), h = float(height);
  const D3DCOLOR haze = packed(lighting.fogHaze) | 0xFF000000u;

  static Geometry geometry;  // the game thread's; its lists keep their capacity
  geometry.clear();
  geometry.addSky(w, h, horizonRow(camera, h), packed(lighting.sky) | 0xFF000000u, haze);
  const float travel = finiteOr(car.travelMetres, 0.0f);
  geometry.addGround(travel);
  geometry.addPosts(travel);
  geometry.addCar();

  const SavedStates saved(device);
  const D3DVIEWPORT9 viewport = {0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  const bool depth = hasDepthBuffer(device);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), haze, 1.0f, 0);
  setSceneStates(device);
  drawTriangles(device, skyFormat, geometry.sky);

  const D3DMATRIX world = identityMatrix(), viewTransform = viewMatrix(camera), projection = projectionMatrix(camera);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &viewTransform);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  setLightingStates(device, lighting);
  drawTriangles(device, litFormat, geometry.flat);
  device->SetRenderState(D3DRS_ZENABLE, depth ? D3DZB_TRUE : D3DZB_FALSE);
  drawTriangles(device, litFormat, geometry.solid);

  // The game's own gauges lie flat over the picture.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetFVF(skyFormat);
  dashboard::drawOwnGauges(device, width, height);
}

}  // namespace simgame::scene
