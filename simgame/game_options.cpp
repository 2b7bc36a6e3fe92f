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
  recordStorage.speedUnit = 1;
  recordStorage.drawGameGauges = 0;
  recordStorage.cameraIndex = 0;
  holderStorage = {};
  options::setBrokenLink(options::BrokenLink::none);
}

void options::setBrokenLink(BrokenLink link) {
  holderStorage.record = link == BrokenLink::record ? nullptr : &recordStorage;
  memory::at<memory::GameOptionsHolder*>(memory::gameRecordRoot) = link == BrokenLink::root ? nullptr : &holderStorage;
}

memory::GameOptionsRecord& options::record() { return recordStorage; }
memory::GameOptionsHolder& options::holder() { return holderStorage; }

}  // namespace simgame
