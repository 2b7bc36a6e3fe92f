// The start-up thread: waits for the hook host, the game's window, its device
// and the overlay's first frame, wires the add-on into the game in a fixed
// order, creates the menu items and ends.
#pragma once

#include <windows.h>

DWORD WINAPI startupThread(LPVOID unused);

// Constructs the menu items (first use only), appends them to menuItems in
// button order and runs the one-time loadData() of those not yet enabled.
void createMenuItems();
