// The world's per-frame steps (world.h), one call per part of the game.
#include "world.h"

#include "daylight.h"
#include "lap.h"
#include "chase_cameras.h"

namespace simgame::world {

void advance(float seconds) {
  daylight::advance(seconds);
  lap::advance(seconds);
  cameras::followCameraIndex();
}

}  // namespace simgame::world
