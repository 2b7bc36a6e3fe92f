// The scene's inputs from the game's memory (scene_inputs.h). Each value has
// one line that names where the game keeps it; a record the game does not
// have leaves the default in place.
#include "scene_inputs.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "game_memory.h"
#include "windowed_mode.h"

namespace simgame::scene {
namespace {

// The game draws its picture as r x 480 units wide for a width-to-height
// ratio r; it ships with 640 (4:3) and keeps that in a resized window unless
// something rewrites it.
float pictureAspect() {
  float widthAt480;
  std::memcpy(&widthAt480, reinterpret_cast<const void*>(memory::pictureWidthAt480), sizeof(widthAt480));
  return widthAt480 / 480.0f;
}

// The chase camera of the current CameraInfo record, element [0] of each of
// its pairs.
View viewFromGame() {
  View view = defaultView;
  // view.fovDegrees   = the record's FOV (+0x38)
  // view.distance     = the record's LAG (+0x28)
  // view.height       = the record's HEIGHT (+0x48)
  // view.angleDegrees = the record's ANGLE (+0x18)
  // view.tiltDegrees  = the record's LATEOFFSET (+0x58)
  view.aspect = pictureAspect();
  return view;
}

// The lighting block the game renders with, and its clock.
Lighting lightingFromGame() {
  Lighting lighting = defaultLighting;
  // lighting.sky         = the block's fixed-function sky colour (+64)
  // lighting.ambient     = the block's ambient colour (+32)
  // lighting.diffuse     = the block's diffuse colour (+16)
  // lighting.fogHaze     = the block's fog haze colour (+48)
  // lighting.fogDistance = the block's fog distance scale (+80)
  // lighting.timeOfDay   = the time-of-day object's clock (+0x08)
  return lighting;
}

std::mutex overrideMutex;
std::optional<Inputs>& overridden = *new std::optional<Inputs>;  // outlives the game thread

}  // namespace

Inputs inputsForFrame(float travelMetres) {
  {
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (overridden) return *overridden;
  }
  return {viewFromGame(), lightingFromGame(), {travelMetres}};
}

void overrideInputs(const Inputs& inputs) {
  std::lock_guard<std::mutex> lock(overrideMutex);
  overridden = inputs;
}

void stopOverridingInputs() {
  std::lock_guard<std::mutex> lock(overrideMutex);
  overridden.reset();
}

}  // namespace simgame::scene
