// The scene, as pre-transformed coloured triangles (scene.h).
#include "scene.h"

#include <cmath>
#include <vector>

#include <d3d9.h>

#include "daylight.h"
#include "dashboard.h"

namespace simgame::scene {
namespace {

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
constexpr DWORD vertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

D3DCOLOR opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

class Triangles {
 public:
  // A quad from its four corners, clockwise from the top left.
  void quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
            std::uint32_t topColour, std::uint32_t bottomColour) {
    const D3DCOLOR top = opaque(topColour), bottom = opaque(bottomColour);
    add(x0, y0, top), add(x1, y1, top), add(x2, y2, bottom);
    add(x0, y0, top), add(x2, y2, bottom), add(x3, y3, bottom);
  }
  void rect(float left, float top, float right, float bottom, std::uint32_t colour) {
    quad(left, top, right, top, right, bottom, left, bottom, colour, colour);
  }
  void drawOn(IDirect3DDevice9* device) const {
    if (vertices.empty()) return;
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(), sizeof(Vertex));
  }

 private:
  void add(float x, float y, D3DCOLOR colour) { vertices.push_back({x, y, 0.0f, 1.0f, colour}); }
  std::vector<Vertex> vertices;
};

void setStates(IDirect3DDevice9* device) {
  device->SetFVF(vertexFormat);
  device->SetTexture(0, nullptr);
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
}

// Ground perspective: a point `distance` metres ahead lies at
// horizon + (bottom - horizon) * nearDistance / distance.
constexpr float nearDistance = 2.0f;
constexpr float farDistance = 120.0f;
constexpr float stripeLength = 3.0f;
constexpr float stripePeriod = 9.0f;
constexpr float stripeWidthAtBottom = 0.018f;  // of the width

struct Perspective {
  float width, height, horizon;
  float y(float distance) const { return horizon + (height - horizon) * nearDistance / distance; }
  float halfWidth(float fractionAtBottom, float distance) const {
    return 0.5f * fractionAtBottom * width * nearDistance / distance;
  }
};

void addLaneStripes(Triangles& t, const Perspective& p, float travel) {
  const float centre = p.width * 0.5f;
  const float phase = std::fmod(travel, stripePeriod);
  for (float start = nearDistance - phase; start < farDistance; start += stripePeriod) {
    const float nearEnd = std::fmax(start, nearDistance);
    const float farEnd = start + stripeLength;
    if (farEnd <= nearDistance) continue;
    const float yNear = p.y(nearEnd), yFar = p.y(farEnd);
    const float wNear = p.halfWidth(stripeWidthAtBottom, nearEnd), wFar = p.halfWidth(stripeWidthAtBottom, farEnd);
    t.quad(centre - wFar, yFar, centre + wFar, yFar, centre + wNear, yNear, centre - wNear, yNear,
           stripeColour, stripeColour);
  }
}

void addCar(Triangles& t, float width, float height) {
  const float centre = width * 0.5f, half = carBodyWidth * width * 0.5f;
  const float top = carBodyTop * height, bottom = carBodyBottom * height;
  const float wheel = half * 0.28f;
  t.rect(centre - half, bottom - 0.02f * height, centre - half + wheel, bottom + 0.03f * height, wheelColour);
  t.rect(centre + half - wheel, bottom - 0.02f * height, centre + half, bottom + 0.03f * height, wheelColour);
  t.rect(centre - half * 0.7f, top - 0.06f * height, centre + half * 0.7f, top, carCabinColour);
  t.rect(centre - half, top, centre + half, bottom, carBodyColour);
}

}  // namespace

void draw(IDirect3DDevice9* device, int width, int height, float travel) {
  const float w = float(width), h = float(height), horizon = horizonY * h;
  const Perspective perspective{w, h, horizon};
  // Sky, haze and the light on the ground come from the current lighting set.
  const daylight::SceneLight light = daylight::sceneLight();
  Triangles t;
  t.quad(0, 0, w, 0, w, horizon, 0, horizon, light.skyTop, light.skyHorizon);
  t.rect(0, horizon, w, h, light.lit(grassColour));
  const float roadFar = perspective.halfWidth(roadBottomWidth, farDistance);
  const float roadNear = 0.5f * roadBottomWidth * w;
  const float farY = perspective.y(farDistance);
  t.quad(w * 0.5f - roadFar, farY, w * 0.5f + roadFar, farY, w * 0.5f + roadNear, h, w * 0.5f - roadNear, h,
         light.lit(roadColour), light.lit(roadColour));
  addLaneStripes(t, perspective, travel);
  addCar(t, w, h);
  setStates(device);
  t.drawOn(device);
  dashboard::drawGameGauges(device, width, height);
}

}  // namespace simgame::scene
