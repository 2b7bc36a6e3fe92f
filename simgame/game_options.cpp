// The game options record and its holder (game_options.h).
#include "game_options.h"

#include "game_memory.h"

namespace simgame {
namespace {

// The game allocates both at start; fixed storage is enough here.
memory::GameOptionsHolder holderStorage;
memory::GameOptionsRecord recordStorage;

}  // namespace

void memory::placeGameOptions() {
  recordStorage = {};
  recordStorage.speedometerUnit = 1;
  recordStorage.ownGaugesOn = 0;
  recordStorage.chaseCamera = 0;
  holderStorage = {};
  options::setBrokenLink(options::BrokenLink::none);
}

void options::setBrokenLink(BrokenLink link) {
  holderStorage.options = link == BrokenLink::record ? nullptr : &recordStorage;
  memory::at<memory::GameOptionsHolder*>(memory::gameOptionsRoot) = link == BrokenLink::root ? nullptr : &holderStorage;
}

memory::GameOptionsRecord& options::record() { return recordStorage; }
memory::GameOptionsHolder& options::holder() { return holderStorage; }

}  // namespace simgame
