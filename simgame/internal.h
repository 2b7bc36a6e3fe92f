// The parts of the simulated game that its game thread (game.cpp) puts
// together: window, graphics, input and the plug-in loader. Everything here
// runs on the game thread unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#define DIRECTINPUT_VERSION 0x0800
#include <d3d9.h>
#include <dinput.h>
#include <windows.h>

namespace simgame::detail {

// --- window (window.cpp) -----------------------------------------------------
// The game's main window: a fixed frame around a client area of the given
// size, or for full screen a borderless popup of that size.
HWND createGameWindow(int clientWidth, int clientHeight, bool show, bool fullScreen);
// Records of the game's window procedure; any thread.
void recordMessage(UINT message, WPARAM wParam, LPARAM lParam);
// The message postMessages() posts after the caller's, with its number in
// wParam; the game's procedure hands it to markTaken() (game.cpp).
UINT deliveryMark();
void markTaken(std::uint64_t mark);
// A reset from inside the game's window procedure (resetMessage), on the
// game thread: before-reset callbacks, Reset, after-reset callbacks.
void resetFromWindowProcedure();

// --- graphics (graphics.cpp) -------------------------------------------------
class Graphics {
 public:
  bool create(HWND window, int width, int height);
  void release();
  // Releases the device and makes a new one for the same window and back buffer.
  bool recreate();
  IDirect3DDevice9* device() const { return device_; }
  bool usable() const;
  // Reset with the parameters the device was made with, but for the back
  // buffer's size, which setBackBufferSize may have changed.
  bool reset();
  void setBackBufferSize(int width, int height);
  int backBufferWidth() const { return int(params_.BackBufferWidth); }
  int backBufferHeight() const { return int(params_.BackBufferHeight); }
  // Copies the back buffer into a PNG file (RGB).
  bool writeScreenshot(const std::string& path) const;

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_ = {};
};

// An object that passes for an IDirect3DDevice9 for TestCooperativeLevel only
// (which answers D3DERR_DEVICENOTRESET). QueryInterface, AddRef and Release are
// harmless stubs; every other method slot is the real device's and must not be
// called on it.
IDirect3DDevice9* unusableDevice(IDirect3DDevice9* realDevice);

// --- states left set (left_states.cpp) ---------------------------------------
// The states the game leaves set after its drawing (simgame::leaveStatesSet).
// A state block recorded from the setter's calls holds the device's own
// values of those states: they are given back before the game's scene and
// set again after it.
class LeftStates {
 public:
  // Gives the device its own values of the states left so far, then leaves
  // those of `set`.
  void change(std::function<void(IDirect3DDevice9*)> set);
  void beforeScene(IDirect3DDevice9* device);
  void afterScene(IDirect3DDevice9* device);
  // Before a Reset or a new device: the block goes (a Reset puts every state
  // back to the device's own value), and is recorded anew on the next frame.
  void forgetDevice();

 private:
  std::function<void(IDirect3DDevice9*)> set_;
  IDirect3DStateBlock9* deviceValues_ = nullptr;
};

// --- input (input.cpp) ------------------------------------------------------
class Input {
 public:
  // DirectInput 8 keyboard and mouse, non-exclusive, foreground. Without them
  // the reads give zeroed states.
  void create(HWND window);
  void release();
  void readKeyboard(std::uint8_t (&keys)[256]);
  void readMouse(DIMOUSESTATE2& state);
  IDirectInputDevice8A* keyboard() const { return keyboard_; }
  IDirectInputDevice8A* mouse() const { return mouse_; }

 private:
  IDirectInput8A* directInput_ = nullptr;
  IDirectInputDevice8A* keyboard_ = nullptr;
  IDirectInputDevice8A* mouse_ = nullptr;
};

// --- plug-ins (plugins.cpp) -------------------------------------------------
constexpr const char* hookHostFileName = "Quenlock.asi";
// The folder as an absolute path; empty: the executable's folder.
std::string resolvePluginFolder(const std::string& folder);
// The *.asi files of `folder`, in name order.
std::vector<std::string> pluginFiles(const std::string& folder);
bool isHookHost(const std::string& fileName);
// LoadLibraryA of folder\fileName; any thread.
bool loadPlugin(const std::string& folder, const std::string& fileName);

}  // namespace simgame::detail
