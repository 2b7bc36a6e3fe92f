// What the scene shows, taken from the game's memory once per frame: the
// chase camera, the lighting and the car. Tests can put inputs of their own
// in place of the game's to see what each one does to the picture.
#pragma once

#include "scene.h"

namespace simgame::scene {

struct Inputs {
  View view;
  Lighting lighting;
  Car car;
};

constexpr Inputs defaultInputs = {defaultView, defaultLighting, {0.0f}};

// This frame's inputs: from the game, with the car at `travelMetres`, or the
// ones a test put in place. Game thread.
Inputs inputsForFrame(float travelMetres);

// From now on every frame shows `inputs` (travel included, so the picture
// stands still) until stopOverridingInputs(). Any thread.
void overrideInputs(const Inputs& inputs);
void stopOverridingInputs();

}  // namespace simgame::scene
