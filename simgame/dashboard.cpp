// The dashboard's records, their chains and the game's own gauges
// (dashboard.h).
#include "dashboard.h"

#include <d3d9.h>

#include "game_memory.h"
#include "game_options.h"

namespace simgame {
namespace {

// The game allocates these at start; fixed storage is enough here.
memory::RacerSlot slotStorage;
memory::EngineState engineStorage;
// The nitrous chain runs from the root to this system, then its holder, then the tank.
memory::NitrousSystem systemStorage;
memory::NitrousTankHolder holderStorage;
memory::NitrousTank tankStorage;

// The game's records keep addresses as 32-bit numbers, so this loses nothing only in a 32-bit
// build.
std::uint32_t address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

// Clears every record, then sets the start values and links last: the link setters write into the
// slot, holder and system, and clearing those afterwards would wipe the pointers. A link broken
// earlier is whole again after this.
void memory::placeDashboard() {
  engineStorage = {};
  engineStorage.revsOfRedline = dashboard::startRevsOfRedline;
  engineStorage.idleRevs = dashboard::startIdleRevs;
  engineStorage.redlineRevs = dashboard::startRedlineRevs;
  slotStorage = {};
  tankStorage = {};
  tankStorage.fill = dashboard::startNitrousFill;
  holderStorage = {};
  systemStorage = {};
  dashboard::setEngineLink(dashboard::EngineLink::linked);
  dashboard::setNitrousLink(dashboard::NitrousLink::linked);
  at<std::uint8_t>(gaugesHidden) = 0;
}

// --- [SECTION] The chains ------------------------------------------------------

void dashboard::setEngineLink(EngineLink link) {
  // The default covers rootNull as well as linked: with rootNull the slot still names the engine
  // and only the root below is cleared.
  switch (link) {
    case EngineLink::slotEmpty: slotStorage.engine = 0; break;
    case EngineLink::slotFreed: slotStorage.engine = memory::freedSlotMarker; break;
    default: slotStorage.engine = address(&engineStorage); break;
  }
  memory::at<std::uint32_t>(memory::racerSlotRoot) = link == EngineLink::rootNull ? 0 : address(&slotStorage);
}

// Rewrites all three pointers on each call, so exactly the named link is null and one broken
// before is restored.
void dashboard::setNitrousLink(NitrousLink link) {
  holderStorage.tank = link == NitrousLink::tankNull ? nullptr : &tankStorage;
  systemStorage.holder = link == NitrousLink::holderNull ? nullptr : &holderStorage;
  memory::at<memory::NitrousSystem*>(memory::nitrousSystemRoot) = link == NitrousLink::rootNull ? nullptr : &systemStorage;
}

// Returns the storage itself, not what the chain leads to, so values can be changed even while a
// link is broken.
memory::EngineState& dashboard::engine() { return engineStorage; }
memory::NitrousTank& dashboard::nitrous() { return tankStorage; }
memory::RacerSlot& dashboard::racerSlot() { return slotStorage; }

// --- [SECTION] The game's own gauges -------------------------------------------

namespace {

// The layout Direct3D reads for already transformed vertices with a diffuse colour. drawOwnGauges
// sets no vertex format, so the device must already have the matching one.
struct GaugeVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

constexpr D3DCOLOR frameColour = D3DCOLOR_XRGB(0x14, 0x14, 0x18);
constexpr D3DCOLOR revsColour = D3DCOLOR_XRGB(0xFF, 0x9A, 0x1E);
constexpr D3DCOLOR redRangeColour = D3DCOLOR_XRGB(0xD0, 0x10, 0x10);
constexpr D3DCOLOR speedColour = D3DCOLOR_XRGB(0x2E, 0xA8, 0xF0);
// The bars' full scales: engine speed and metres per second.
constexpr float fullScaleRevs = 9000.0f;
// 80 m/s is 288 km/h; faster than that the bar just stays full.
constexpr float fullScaleSpeed = 80.0f;

// Writes two triangles that share the diagonal from top left to bottom right, and moves the
// caller's pointer on by six vertices. The caller must have room for them.
void addRect(GaugeVertex*& v, float left, float top, float right, float bottom, D3DCOLOR colour) {
  const GaugeVertex corners[6] = {{left, top, 0, 1, colour},     {right, top, 0, 1, colour},
                                  {right, bottom, 0, 1, colour}, {left, top, 0, 1, colour},
                                  {right, bottom, 0, 1, colour}, {left, bottom, 0, 1, colour}};
  for (const GaugeVertex& corner : corners) *v++ = corner;
}

float clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// The engine speed the game shows, or -1 while it has no engine.
float shownRevs() {
  // Follows the pointers from the root as the game does, so a link broken by setEngineLink also
  // empties the gauge.
  const std::uint32_t slot = memory::at<std::uint32_t>(memory::racerSlotRoot);
  if (slot == 0) return -1.0f;
  const std::uint32_t engine = reinterpret_cast<const memory::RacerSlot*>(slot)->engine;
  // The freed marker is not zero, so a null test alone would let it be read as an address.
  if (engine == 0 || engine == memory::freedSlotMarker) return -1.0f;
  const auto* state = reinterpret_cast<const memory::EngineState*>(engine);
  // revsOfRedline counts ten-thousandths of the redline: 5000 with a redline of 8000 gives 4000. A
  // result below idleRevs is shown as idleRevs.
  const float revs = state->revsOfRedline * 0.0001f * state->redlineRevs;
  return revs > state->idleRevs ? revs : state->idleRevs;
}

// A null holder or null options counts as gauges off.
bool gameGaugesWanted() {
  const auto* holder = memory::at<memory::GameOptionsHolder*>(memory::gameOptionsRoot);
  return holder && holder->options && holder->options->ownGaugesOn != 0;
}

}  // namespace

// Sizes follow the screen: at 1280 by 720 the bars run from x 38.4 to 384, are 18 high and start
// at y 619.2 and 648.
void dashboard::drawOwnGauges(IDirect3DDevice9* device, int width, int height) {
  if (!gameGaugesWanted()) return;
  const float w = float(width), h = float(height);
  const float left = 0.03f * w, right = 0.30f * w, barHeight = 0.025f * h;
  const float revsTop = 0.86f * h, speedTop = revsTop + 1.6f * barHeight;
  const float span = right - left;

  GaugeVertex vertices[5 * 6];
  GaugeVertex* v = vertices;
  // Drawn first because later rectangles cover earlier ones; it reaches 4 pixels past the bars on
  // each side.
  addRect(v, left - 4, revsTop - 4, right + 4, speedTop + barHeight + 4, frameColour);
  const float revs = shownRevs();
  // The -1 for no engine skips both the red range and the revs bar; frame and speed are still
  // drawn.
  if (revs >= 0.0f) {
    const float redline = engine().redlineRevs;
    // With a redline of 8000 the range starts at 8/9 of the span. It comes before the revs bar,
    // which paints over it once the revs pass the redline.
    addRect(v, left + span * clamp01(redline / fullScaleRevs), revsTop, right, revsTop + barHeight * 0.3f,
            redRangeColour);
    addRect(v, left, revsTop, left + span * clamp01(revs / fullScaleRevs), revsTop + barHeight, revsColour);
  }
  const float speed = memory::at<float>(memory::playerCarSpeed);
  addRect(v, left, speedTop, left + span * clamp01(speed / fullScaleSpeed), speedTop + barHeight, speedColour);
  // Counts only the vertices written: four rectangles make 8 triangles, two make 4. The call is
  // done with the array when it returns, so it can live on the stack.
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT((v - vertices) / 3), vertices, sizeof(GaugeVertex));
}

}  // namespace simgame
