// The simulated game's scene: a three-lane road with lane markings and
// roadside posts across a wide field, a box-model car driving along it, seen
// from a chase camera, under a sky with haze towards the horizon.
//
// [SECTION] Inputs (what the game thread hands the renderer each frame)
// [SECTION] Defaults (the picture of a game without camera or lighting records)
// [SECTION] Drawing
//
// World units are metres. The car stands at the origin heading along +z (x to
// its right, y up); the road moves past it as it travels. Drawing is Direct3D 9
// fixed-function: vertex lighting from one directional sun light plus ambient,
// and linear per-pixel fog. Every device state the scene uses is set at the
// start of draw() and put back as it was at its end, so whatever draws after
// it (the plug-ins' overlays) finds the device as it left it.
#pragma once

#include <cstdint>

struct IDirect3DDevice9;

namespace simgame::scene {

// --- [SECTION] Inputs --------------------------------------------------------

// The chase camera.
struct View {
  // Horizontal field of view of a 4:3 picture, in degrees; wider pictures
  // show more at the sides with the same vertical view.
  float fovDegrees;
  // How far behind the car the camera sits (negative: ahead of it).
  float distance;
  // The camera's height above the road.
  float height;
  // Swings the camera around the car; positive goes round to its left, so it
  // looks at the car from behind and left.
  float angleDegrees;
  // Tilts the view up (positive) or down from where the camera aims: a point
  // 6 m ahead of the car and 0.7 m above the road.
  float tiltDegrees;
  // Width over height of the picture the projection is made for.
  float aspect;
};

// Red, green, blue, alpha, each nominally 0 to 1.
struct Colour {
  float r, g, b, a;
};

struct Lighting {
  Colour sky;      // the sky above the haze
  Colour ambient;  // light from everywhere
  Colour diffuse;  // the sun's light
  Colour fogHaze;  // the haze that distance fades the ground and the horizon into
  // Distance at which the haze hides everything; zero, negative or not a
  // number: no haze.
  float fogDistance;
  // Fraction of the day, which places the sun: at 0.25 it rises to the right
  // of the road, at 0.5 it stands 60 degrees high behind the car, at 0.75 it
  // sets to the left; from 0.75 round to 0.25 it is down and only the ambient
  // light lights the world.
  float timeOfDay;
};

struct Car {
  float travelMetres;  // distance the car has covered; moves the road past it
};

// --- [SECTION] Defaults ------------------------------------------------------
constexpr float designAspect = 4.0f / 3.0f;

constexpr View defaultView = {70.0f, 7.0f, 2.3f, 0.0f, 0.0f, designAspect};

// 0xRRGGBB as a colour.
constexpr Colour colourOf(std::uint32_t rgb) {
  return {float(rgb >> 16 & 0xFF) / 255.0f, float(rgb >> 8 & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, 1.0f};
}
constexpr std::uint32_t skyColour = 0x1C3F7A;
constexpr std::uint32_t hazeColour = 0xE8A868;
constexpr Lighting defaultLighting = {
    colourOf(skyColour),
    {0.45f, 0.45f, 0.45f, 1.0f},
    {0.66f, 0.64f, 0.6f, 1.0f},
    colourOf(hazeColour),
    1100.0f,
    0.5f,
};

// Surface colours (0xRRGGBB) before lighting.
constexpr std::uint32_t grassColour = 0x2F6B2A;
constexpr std::uint32_t roadColour = 0x3A3A40;
constexpr std::uint32_t markingColour = 0xF2F2E6;
constexpr std::uint32_t postColour = 0xF0F0F0;
constexpr std::uint32_t postBandColour = 0x181818;
constexpr std::uint32_t carBodyColour = 0xC81E1E;
constexpr std::uint32_t carGlassColour = 0x1A2230;
constexpr std::uint32_t wheelColour = 0x101010;
constexpr std::uint32_t tailLightColour = 0xFF2010;

// --- [SECTION] Drawing -------------------------------------------------------
// Draws the scene over the whole `width` x `height` back buffer, between
// BeginScene and EndScene: clears it (and its depth buffer, when it has one),
// then sky, ground, road, posts and car. Out-of-range inputs are brought into
// range (a field of view between 1 and 170 degrees, the camera above the road,
// an aspect above zero); values that are not numbers take the defaults.
void draw(IDirect3DDevice9* device, int width, int height, const View& view, const Lighting& lighting,
          const Car& car);

}  // namespace simgame::scene
