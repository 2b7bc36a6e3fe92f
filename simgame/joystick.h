// A virtual game controller on joystick 0. The plug-ins that the game loads
// reach it through their own imports of the multimedia joystick functions
// (joyGetPosEx, joySetCapture, joyReleaseCapture), which the plug-in loader
// points here once a plug-in is loaded; the plug-in files stay as they are.
// Tests move the stick, press buttons, pull the plug and read back every
// call a plug-in made.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

namespace simgame::joystick {

// The stick at rest: both axes at the middle of 0..65535.
constexpr std::uint32_t centre = 32767;

// What the next reads report: the U and R axes (0..65535) and the buttons
// (bit n set: button n + 1 is down).
void setState(std::uint32_t u, std::uint32_t r, std::uint32_t buttons);
// Unplugged, every read fails with JOYERR_UNPLUGGED. Plugged in at start.
void setConnected(bool connected);

// One joyGetPosEx call as the controller saw it.
struct Read {
  UINT joystick;
  DWORD structureSize;
  DWORD flags;
  bool succeeded;
};
std::uint32_t readCount();
Read lastRead();  // zeroed before the first read

// One joySetCapture (capture true) or joyReleaseCapture call.
struct CaptureCall {
  bool capture;
  UINT joystick;
  HWND window;  // joySetCapture only
  UINT period;  // joySetCapture only, milliseconds
  BOOL changedOnly;
};
std::vector<CaptureCall> captureCalls();

// Back to start: centred, no buttons, plugged in, no calls recorded.
void reset();

// Points the joystick imports of `module` at the virtual controller.
void connectImports(HMODULE module);

}  // namespace simgame::joystick
