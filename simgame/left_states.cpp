// The states the game leaves set on its device after its own drawing.
#include "internal.h"

namespace simgame::detail {

namespace {

// A block of the states `set` touches, filled with the device's values now.
// While a block is recorded the device only notes the calls, so `set` changes
// nothing here.
IDirect3DStateBlock9* recordDeviceValues(IDirect3DDevice9* device,
                                         const std::function<void(IDirect3DDevice9*)>& set) {
  IDirect3DStateBlock9* block = nullptr;
  if (FAILED(device->BeginStateBlock())) return nullptr;
  set(device);
  if (FAILED(device->EndStateBlock(&block)) || !block) return nullptr;
  if (FAILED(block->Capture())) {
    block->Release();
    return nullptr;
  }
  return block;
}

}  // namespace

void LeftStates::change(std::function<void(IDirect3DDevice9*)> set) {
  if (deviceValues_) deviceValues_->Apply();
  forgetDevice();
  set_ = std::move(set);
}

void LeftStates::beforeScene(IDirect3DDevice9* device) {
  if (!set_) return;
  // Recorded while the device still has its own values: right after the
  // setter changed, a Reset or a new device.
  if (!deviceValues_) deviceValues_ = recordDeviceValues(device, set_);
  if (deviceValues_) deviceValues_->Apply();
}

void LeftStates::afterScene(IDirect3DDevice9* device) {
  if (set_ && deviceValues_) set_(device);
}

void LeftStates::forgetDevice() {
  if (deviceValues_) deviceValues_->Release();
  deviceValues_ = nullptr;
}

}  // namespace simgame::detail
