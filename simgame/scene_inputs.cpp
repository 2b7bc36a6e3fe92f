// The scene's inputs from the game's memory (scene_inputs.h). Each value has
// one line that names where the game keeps it; a record the game does not
// have leaves the default in place.
#include "scene_inputs.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "chase_cameras.h"
#include "daylight.h"
#include "game_memory.h"
#include "windowed_mode.h"

namespace simgame::scene {
namespace {

// The game's virtual screen is 480 units high and as wide as the picture's
// width-to-height ratio makes it; it ships with 640 (4:3) and keeps that in a
// resized window unless something rewrites it.
float pictureAspect() {
  float virtualWidth;
  std::memcpy(&virtualWidth, reinterpret_cast<const void*>(memory::virtualScreenWidth), sizeof(virtualWidth));
  return virtualWidth / 480.0f;
}

// The chase camera of the record in use, element [0] of each of its pairs.
View viewFromGame() {
  View view = defaultView;
  if (const memory::ChaseCameraRecord* camera = cameras::current()) {
    view.fovDegrees = camera->fieldOfView[0];
    view.distance = -camera->followDistance[0];  // the game keeps the distance behind the car negative
    view.height = camera->eyeHeight[0];
    view.angleDegrees = camera->yawDegrees[0];
    view.tiltDegrees = -camera->pitchDegrees[0];  // the game tilts the view down for a positive angle
  }
  view.aspect = pictureAspect();
  return view;
}

void takeColour(Colour& to, const float (&from)[4]) { to = {from[0], from[1], from[2], from[3]}; }

// The lighting block the game renders with, and its clock.
Lighting lightingFromGame() {
  Lighting lighting = defaultLighting;
  if (!daylight::worldLoaded()) return lighting;
  const memory::DayClock& clock = daylight::clock();
  lighting.timeOfDay = clock.dayFraction;
  if (const memory::LightingValues* values = clock.currentValues) {
    takeColour(lighting.sky, values->sky);
    takeColour(lighting.ambient, values->ambient);
    takeColour(lighting.diffuse, values->diffuse);
    takeColour(lighting.fogHaze, values->haze);
    lighting.fogDistance = values->fogDistance;
  }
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
