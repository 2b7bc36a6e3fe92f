// The game world between frames: what moves on its own each frame (the car
// on its lap, the clock, the camera the game renders with). The game thread
// calls advance() once per frame, after the input and before the scene.
#pragma once

namespace simgame::world {

// Moves everything on by one frame of `seconds`.
void advance(float seconds);

}  // namespace simgame::world
