// The game's DirectInput 8 keyboard and mouse.
#include <cstring>

#include "internal.h"

namespace simgame::detail {
namespace {

// Gives null on any failure. A device that fails half-way is released here, so the caller owns
// whatever it gets back.
IDirectInputDevice8A* createDevice(IDirectInput8A* directInput, HWND window, REFGUID guid,
                                   const DIDATAFORMAT* format) {
  IDirectInputDevice8A* device = nullptr;
  if (FAILED(directInput->CreateDevice(guid, &device, nullptr))) return nullptr;
  if (FAILED(device->SetDataFormat(format)) ||
      FAILED(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
    device->Release();
    return nullptr;
  }
  // The result is ignored because a foreground device can't be acquired while its window is in the
  // background; readState tries again at each failed read.
  device->Acquire();
  return device;
}

// The immediate state, acquiring the device once when it was lost; a read that
// still fails gives a zeroed state.
void readState(IDirectInputDevice8A* device, void* state, DWORD size) {
  if (device) {
    if (SUCCEEDED(device->GetDeviceState(size, state))) return;
    if (SUCCEEDED(device->Acquire()) && SUCCEEDED(device->GetDeviceState(size, state))) return;
  }
  // A device that was never created ends here too, so callers see no key or button held instead of
  // an old state.
  std::memset(state, 0, size);
}

}  // namespace

void Input::create(HWND window) {
  if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                reinterpret_cast<void**>(&directInput_), nullptr))) {
    directInput_ = nullptr;
    return;
  }
  keyboard_ = createDevice(directInput_, window, GUID_SysKeyboard, &c_dfDIKeyboard);
  mouse_ = createDevice(directInput_, window, GUID_SysMouse, &c_dfDIMouse2);
}

void Input::release() {
  // The devices go before the interface that made them. Each pointer is cleared, so a second
  // release does nothing and later reads give zeros.
  for (IDirectInputDevice8A** device : {&keyboard_, &mouse_}) {
    if (!*device) continue;
    (*device)->Unacquire();
    (*device)->Release();
    *device = nullptr;
  }
  if (directInput_) directInput_->Release();
  directInput_ = nullptr;
}

void Input::readKeyboard(std::uint8_t (&keys)[256]) { readState(keyboard_, keys, sizeof(keys)); }

// The size has to match the data format set in create: DIMOUSESTATE2 goes with c_dfDIMouse2.
void Input::readMouse(DIMOUSESTATE2& state) { readState(mouse_, &state, sizeof(state)); }

}  // namespace simgame::detail
