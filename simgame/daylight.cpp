// The day clock, its lighting sets and the scene's light (daylight.h).
#include "daylight.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "game_memory.h"
#include "scene.h"
#include "simgame.h"

namespace simgame {
namespace {

using memory::DayClock;
using memory::LightingSet;
using memory::LightingSlot;
using memory::LightingValues;
using Clock = std::chrono::steady_clock;

// How long after its clock a delayed world's lighting table arrives.
constexpr auto tableLag = std::chrono::milliseconds(300);

// The game allocates all of these when the world loads; fixed storage is
// enough here.
DayClock clockStorage;
memory::WorldRecord worldStorage;
memory::LightingBank bankStorage;
LightingSet setStorage[daylight::setCount];
LightingValues valuesStorage[daylight::setCount];
LightingSlot slotStorage[daylight::slotCount + 1];
// The slots the chain leads to: slotStorage, or the table that came without
// its end slot.
LightingSlot* slotTable = slotStorage;

// Two pages, the second one unreadable; the table without its end slot fills
// the end of the first, so a walk past its last slot reads the second. Made
// once; the game thread writes it only between runs of the world.
LightingSlot* tableBeforeUnreadablePage() {
  static LightingSlot* table = [] {
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    auto* pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous = 0;
    VirtualProtect(pages + page, page, PAGE_NOACCESS, &previous);
    return reinterpret_cast<LightingSlot*>(pages + page) - (daylight::slotCount + 1);
  }();
  return table;
}

// When the world loads; touched on the game thread only (the schedule is set
// before the frame loop starts).
struct Loading {
  bool never = false;
  bool clockDue = false;
  Clock::time_point clockAt;
  bool tableDue = false;
  Clock::time_point tableAt;
  bool delayed = false;
  // What has loaded so far.
  bool clockIn = false;
  bool tableIn = false;
};
Loading loading;
daylight::CutLink cut = daylight::CutLink::none;

// Colours of the sets at load: sky overhead, haze at the horizon, and the
// ambient and diffuse light. Set 3 gives the scene its own colours.
struct SetColours {
  float sky[3], haze[3], ambient, diffuse;
};
constexpr float byte(std::uint32_t rgb, int shift) { return float((rgb >> shift) & 0xFF) / 255.0f; }
constexpr SetColours setColours[daylight::setCount] = {
    {{0.55f, 0.45f, 0.62f}, {0.96f, 0.62f, 0.44f}, 0.25f, 0.5f},    // dawn
    {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, 0.125f, 0.25f},        // kept under key 0
    {{0.34f, 0.6f, 0.94f}, {0.8f, 0.88f, 0.95f}, 0.5f, 0.75f},      // noon
    {{byte(scene::skyColour, 16), byte(scene::skyColour, 8), byte(scene::skyColour, 0)},
     {byte(scene::hazeColour, 16), byte(scene::hazeColour, 8), byte(scene::hazeColour, 0)},
     0.375f, 0.625f},                                               // dusk: the scene's own look
    {{0.05f, 0.06f, 0.12f}, {0.1f, 0.1f, 0.16f}, 0.0625f, 0.125f},  // night, kept without values
};

void setColour(float (&colour)[4], const float (&rgb)[3]) {
  colour[0] = rgb[0], colour[1] = rgb[1], colour[2] = rgb[2], colour[3] = 1.0f;
}
void setGrey(float (&colour)[4], float level) {
  colour[0] = colour[1] = colour[2] = level;
  colour[3] = 1.0f;
}

// Every value of every set differs from the same value of every other set,
// the game's own 12 bytes included.
daylight::SetAtLoad loadValues(int set) {
  daylight::SetAtLoad at = {};
  at.hasValues = set != daylight::setWithoutValues;
  LightingValues& v = at.values;
  float* floats = reinterpret_cast<float*>(&v);
  for (int k = 0; k < 32; ++k) floats[k] = 0.0625f * float(set + 1) + 0.00390625f * float(k);
  for (int k = 0; k < 12; ++k) v.engineOwned[k] = std::uint8_t(0xA0 + 16 * set + k);
  const SetColours& c = setColours[set];
  setColour(v.sky, c.sky);
  setColour(v.haze, c.haze);
  setGrey(v.ambient, c.ambient);
  setGrey(v.diffuse, c.diffuse);
  v.fogDistance = 250.0f + 50.0f * float(set);
  at.inLightScatter = 1.5f + float(set);
  at.sunFalloff = -2.25f - float(set);
  return at;
}

DayClock*& clockPointer() { return memory::at<DayClock*>(memory::dayClockPointer); }

// Writes the chain's links as far as the world has loaded, leaving out the
// cut one.
void linkChain() {
  using daylight::CutLink;
  bankStorage.slots = loading.tableIn && cut != CutLink::slots ? slotTable : nullptr;
  worldStorage.lighting = cut == CutLink::bank ? nullptr : &bankStorage;
  clockStorage.world = cut == CutLink::world ? nullptr : &worldStorage;
  clockPointer() = loading.clockIn && cut != CutLink::clock ? &clockStorage : nullptr;
}

void loadClock() {
  loading.clockIn = true;
  if (!loading.delayed) loading.tableIn = true;
  linkChain();
}

}  // namespace

void memory::placeDaylight() {
  clockPointer() = nullptr;
  for (int s = 0; s < daylight::setCount; ++s) {
    const daylight::SetAtLoad at = daylight::atLoad(s);
    valuesStorage[s] = at.values;
    setStorage[s] = LightingSet{};
    setStorage[s].values = at.hasValues ? &valuesStorage[s] : nullptr;
    setStorage[s].inLightScatter = at.inLightScatter;
    setStorage[s].sunFalloff = at.sunFalloff;
  }
  for (int i = 0; i < daylight::slotCount; ++i)
    slotStorage[i] = {daylight::slots[i].key, &setStorage[daylight::slots[i].set], 0x100u + std::uint32_t(i)};
  slotStorage[daylight::slotCount] = {endOfSlotsKey, nullptr, 0};
  slotTable = slotStorage;

  bankStorage = LightingBank{};
  bankStorage.slots = nullptr;
  worldStorage = WorldRecord{};
  worldStorage.lighting = &bankStorage;
  clockStorage = DayClock{};
  clockStorage.skyAnimationRate = daylight::startSkyAnimationRate;
  clockStorage.clockRate = daylight::startClockRate;
  clockStorage.dayFraction = daylight::startDayFraction;
  clockStorage.sunPitch = daylight::startSunPitch;
  clockStorage.sunYaw = daylight::startSunYaw;
  clockStorage.currentSet = &setStorage[daylight::startSet];
  clockStorage.currentValues = setStorage[daylight::startSet].values;
  clockStorage.world = &worldStorage;
  loading = Loading{};
  cut = daylight::CutLink::none;
}

daylight::SetAtLoad daylight::atLoad(int set) { return loadValues(set); }

void daylight::scheduleWorldLoad(const Options& options) {
  loading.never = options.worldNeverLoads;
  loading.delayed = options.worldLoadDelayMs > 0;
  loading.clockDue = !loading.never;
  loading.clockAt = Clock::now() + std::chrono::milliseconds(options.worldLoadDelayMs);
  if (options.lightingTableWithoutEnd) {
    slotTable = tableBeforeUnreadablePage();
    std::memcpy(slotTable, slotStorage, sizeof slotStorage);
    slotTable[daylight::slotCount] = {0, nullptr, 0};  // not written yet
  }
}

void daylight::writeTableEnd() { slotTable[slotCount] = {memory::endOfSlotsKey, nullptr, 0}; }

bool daylight::worldLoaded() {
  bool loaded = false;
  runOnGameThread([&] { loaded = clockPointer() != nullptr && bankStorage.slots != nullptr; });
  return loaded;
}

memory::DayClock& daylight::clock() { return clockStorage; }
memory::LightingSet& daylight::set(int set) { return setStorage[set]; }

int daylight::currentSet() {
  for (int s = 0; s < setCount; ++s)
    if (clockStorage.currentSet == &setStorage[s]) return s;
  return -1;
}

void daylight::dropValues(int set) {
  runOnGameThread([set] { setStorage[set].values = nullptr; });
}

void daylight::cutLink(CutLink link) {
  cut = link;
  linkChain();
}

void daylight::setSlotEmpty(int slot, bool empty) {
  slotTable[slot].set = empty ? nullptr : &setStorage[slots[slot].set];
}

void daylight::advance(float seconds) {
  const Clock::time_point now = Clock::now();
  if (loading.clockDue && now >= loading.clockAt) {
    loading.clockDue = false;
    loadClock();
    loading.tableDue = loading.delayed;
    loading.tableAt = now + tableLag;
  }
  if (loading.tableDue && now >= loading.tableAt) {
    loading.tableDue = false;
    loading.tableIn = true;
    linkChain();
  }
  if (clockPointer() == nullptr) return;
  // The clock runs by whole steps of its rate and wraps around the day.
  const float day = clockStorage.dayFraction + seconds * float(clockStorage.clockRate) / dayLengthSeconds;
  const float wrapped = day - std::floor(day);
  clockStorage.dayFraction = std::isfinite(wrapped) ? wrapped : 0.0f;
}

}  // namespace simgame
