// The world's per-frame steps (world.h), one call per part of the game.
#include "world.h"

#include "daylight.h"

namespace simgame::world {

void advance(float seconds) {
  daylight::advance(seconds);
}

}  // namespace simgame::world
