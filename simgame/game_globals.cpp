// Initial values of the game's data at fixed addresses, as the game has set
// them by the time its window exists. Called from memory::setUp().
#include "game_memory.h"

namespace simgame::memory {

void setInitialGlobals() {
  at<float>(playerCarSpeed) = 27.777779f;  // 100 km/h; the road's stripes move with it
  at<std::uint8_t>(windowedDisplay) = 1;   // in a window unless the game thread starts full screen
  at<std::uint8_t>(inputHeldBack) = 0;
}

}  // namespace simgame::memory
