// The simulated game's scene: a sky over grass, a road in perspective with
// moving lane stripes and the player's car seen from behind. Colours are
// 0xRRGGBB; the layout figures are fractions of the client size.
#pragma once

#include <cstdint>

struct IDirect3DDevice9;

namespace simgame::scene {

constexpr std::uint32_t skyTopColour = 0x1C3F7A;
constexpr std::uint32_t skyHorizonColour = 0xE8A868;
constexpr std::uint32_t grassColour = 0x2F6B2A;
constexpr std::uint32_t roadColour = 0x3A3A40;
constexpr std::uint32_t stripeColour = 0xF2F2E6;
constexpr std::uint32_t carBodyColour = 0xC81E1E;
constexpr std::uint32_t carCabinColour = 0x6E0E0E;
constexpr std::uint32_t wheelColour = 0x101010;

constexpr float horizonY = 0.45f;         // of the height
constexpr float roadBottomWidth = 0.9f;   // of the width, at the bottom edge
constexpr float carBodyTop = 0.78f;       // of the height
constexpr float carBodyBottom = 0.92f;
constexpr float carBodyWidth = 0.16f;     // of the width, centred

// Draws the scene on `device` inside BeginScene/EndScene; `travel` is the
// distance the car has covered (metres), which moves the lane stripes.
void draw(IDirect3DDevice9* device, int width, int height, float travel);

}  // namespace simgame::scene
