// The add-on's window procedure, its message handlers, and the DirectInput
// filters that withhold the game's keyboard and mouse state.
#pragma once

#include <cstdint>

#include <windows.h>

struct IDirectInputDevice8A;

// Offers the message to every handler of wndProcExtensions, in order (all of
// them, also after one consumed it); hands it to the game's procedure only
// when none did.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Focus loss, the Windows cursor and the Alt menu, as the preferences say.
LRESULT gameWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Window input for the overlay while the menu is shown, the menu key, and
// the player's choice of another menu key.
LRESULT overlayInputHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// DirectInput immediate-state filters (keyboard: 256 bytes; mouse: the button
// bytes after the X, Y and wheel values).
void __stdcall keyboardStateFilter(IDirectInputDevice8A* device, std::uint32_t size, void* data);
void __stdcall mouseStateFilter(IDirectInputDevice8A* device, std::uint32_t size, void* data);
