// Windowed-mode improvements: when the game runs in a window, give that window
// a resizable frame and make the game render at its client size with the
// aspect ratio corrected.
//
// [SECTION] Set-up         applyWindowedMode, once from start-up
// [SECTION] Resolution     the client size and the values derived from it
// [SECTION] View hook      the game's per-view aspect computation
// [SECTION] Resizing       the window-message handler and the after-reset restore
//
// Every store into the game goes through one protection cycle of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include <windows.h>

struct IDirect3DDevice9;

//-----------------------------------------------------------------------------
// [SECTION] Set-up
//-----------------------------------------------------------------------------

// Does nothing and returns false unless the game runs in `window`. Then it
// gives the window a full resizable frame with the client size it had,
// applies that size and installs the view hooks; the caller then appends
// resizeHandler to the window's handlers and registers restoreAfterReset
// after device resets. Runs on the start-up thread once the window has been
// subclassed.
bool applyWindowedMode(HWND window);

//-----------------------------------------------------------------------------
// [SECTION] Resolution
//-----------------------------------------------------------------------------

// Writes a client size (in pixels) into the game's current resolution records
// and every value that depends on the width-to-height ratio, in single
// precision.
void applyResolution(float width, float height);

//-----------------------------------------------------------------------------
// [SECTION] View hook
//-----------------------------------------------------------------------------

// Replaces the first 12 bytes of the game's per-view routine with a call to
// viewAspectHook, and points four of the game's memory operands at the
// variables below.
void installViewHooks();

// Entered by a near call from the game's per-view routine with the view
// number in ECX. Leaves the view's aspect factor in st(0) and the view number
// in EAX, sets the three view operands for that view, and keeps ECX, EDX, EBX,
// ESI, EDI and EBP. Not callable from C++.
extern "C" void viewAspectHook();

namespace WindowedMode {

// 1.3333334 divided by the width-to-height ratio of the last size applied;
// written on the window thread, read by the hook on the render thread.
extern std::atomic<float> aspectCorrection asm("vellmaredAspectCorrection");
// Read by the game's view code through its patched operands.
extern float viewOperandA asm("vellmaredViewOperandA");
extern float viewOperandB asm("vellmaredViewOperandB");
extern float viewOperandC asm("vellmaredViewOperandC");
// Read by the game through its patched operand at 0x6DA8B1: bytes 10 40 00 00.
extern std::uint32_t fixedOperand;

// A resize was applied and the after-reset restore is due.
extern std::atomic<bool> resizePending;

}  // namespace WindowedMode

//-----------------------------------------------------------------------------
// [SECTION] Resizing
//-----------------------------------------------------------------------------

// WM_SIZE: applies the new client size, clears the game's byte at 0x57CAA8
// until the next device reset and asks the game to reset its device. Consumes every WM_SIZE, so the game's own
// procedure never sees one; a zero width or height (a minimised window) is
// consumed without changing anything.
LRESULT resizeHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Direct3D 9 extension 3: after the device reset that a resize asked for, sets
// the game's byte at 0x57CAA8 back to 1. Registered before the overlay's own after-reset
// callback.
void __stdcall restoreAfterReset(IDirect3DDevice9* device, std::uint32_t unused);
