// The simulated host game: a window, a Direct3D 9 device, DirectInput 8 and a
// frame loop, with the game's memory at its fixed addresses inside this
// program's own image. It loads the plug-ins (*.asi) of a folder as an ASI
// loader would and drives the stand-in hook host at the points where the real
// one's hooks fire.
//
// simgame.exe is a thin main around this library; the end-to-end tests link it
// so that the test process is the game process and can read game memory.
// Programs that link it must be linked with vellmared_game_image() (fixed base,
// game memory section) and export QuenlockHostAttach, which the library
// defines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

struct IDirect3DDevice9;
struct QuenlockHostInterface;

namespace simgame {

struct Options {
  int clientWidth = 1280;
  int clientHeight = 720;
  // The back buffer's size, which is also the game's resolution; 0: the
  // client's. Present stretches a back buffer of another size over the
  // client area, as games do that render smaller than their window.
  int backBufferWidth = 0;
  int backBufferHeight = 0;
  // Folder whose *.asi files are loaded at start (in name order, the hook host
  // Quenlock.asi included). Empty: the executable's folder.
  std::string pluginFolder;
  // Load every plug-in but Quenlock.asi at start, and Quenlock.asi only when
  // loadHookHost() is called.
  bool loadHookHostLate = false;
  // Show the window (tests that need the foreground window leave it true).
  bool showWindow = true;
  // Run as the game runs full screen: its windowed flag is 0 and its window a
  // borderless popup of the client size at the screen's corner. The device
  // itself stays a windowed one, which is all a desktop under Xvfb offers.
  bool fullScreen = false;
  // The game's world (its day clock and lighting table, daylight.h) loads
  // this many milliseconds after start; 0: before the first frame.
  int worldLoadDelayMs = 0;
  // The world never loads: the day clock's pointer stays null.
  bool worldNeverLoads = false;
  // The world's lighting table comes without its end slot, as while the game
  // is still writing it: its slots run up to memory that cannot be read, and
  // the end slot is written only by daylight::writeTableEnd().
  bool lightingTableWithoutEnd = false;
  // Drive laps: speed, engine speed and nitrous move every frame (lap.h).
  bool driveLap = false;
  // Drive from the keyboard instead, as a player does (lap.h): the arrow keys
  // or W and S are the pedals, Space burns the nitrous.
  bool driveFromKeyboard = false;
  // Run as games that spread their work over threads do: the window and its
  // message pump on one thread, the frame loop (device, resets, the host's
  // frame callbacks, runOnGameThread) on the game thread, and the DirectInput
  // reads with the host's input filters on a third, each at its own pace.
  bool threaded = false;
  // Start with the world held still (holdWorldStill).
  bool stillWorld = false;
};

// The longest a caller waits on the game thread (for its first frame, for a
// frame, for work it gave it, for its end at stop()): 30 s unless set. A game
// thread that has not answered by then is stuck: the program reports the
// wait and ends with code 3. 0: no limit (simgame.exe, whose game may wait
// on a message box).
void setWaitLimit(int milliseconds);

// Starts the game thread: it creates the window, the device and the input
// devices, loads the plug-ins and runs the frame loop. Returns once the first
// frame has been presented, false when the window or device could not be made.
bool start(const Options& options);
// Loads Quenlock.asi from the plug-in folder now (with loadHookHostLate).
bool loadHookHost();
// Ends the frame loop, destroys the window and waits for the game thread.
void stop();
// True while the frame loop runs (it ends at stop() or when the window closes).
bool running();

HWND window();
IDirect3DDevice9* device();
DWORD gameThreadId();

// Frames presented so far; waitFrames blocks until `count` more have been
// (threaded: and then until an input read began after the last of them).
std::uint64_t frameCount();
void waitFrames(int count);
// Waits until `condition` holds, up to `timeoutMs`; returns it. It is looked
// at after each frame, and every 20 ms while no frame comes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// Runs `work` on the game thread between two frames and waits for it; an
// exception it throws is thrown here. When the loop does not run, `work` runs
// on the calling thread.
void runOnGameThread(const std::function<void()>& work);
// The same, then waits until the frame after `work` has been presented: the
// plug-ins' frame callbacks of that frame saw what `work` changed.
void runBeforeNextFrame(const std::function<void()>& work);

// The world held still: each frame moves it on by no time at all, so the car
// keeps its place on the road and its moment of the lap, and the day clock
// stands; frames, input, the plug-ins and what they write go on. Pictures of
// two frames with nothing changed in between are then the same. Any thread.
void holdWorldStill(bool still);

// Resets the device before the next frame: before-reset callbacks, Reset,
// after-reset callbacks. With `unusableDevice` the after-reset callbacks get a
// device whose TestCooperativeLevel reports D3DERR_DEVICENOTRESET.
// A Reset that fails (a plug-in still holds default-pool resources) leaves the
// device lost; it is counted and tried again, callbacks included, each frame.
void requestReset(bool unusableDevice = false);
int resetCount();     // resets that completed
int resetFailures();  // Reset calls that failed
// On this message the game's window procedure resets the device right there,
// as single-thread games do from their window procedure (a game on three
// threads ignores it: its procedure runs on the window thread).
constexpr UINT resetMessage = WM_APP + 0x52;

// Releases the device and creates a new one before the next frame, as a game
// does that gives up on its device; the host hands the new one out from then
// on.
void replaceDevice();
int deviceReplacements();  // new devices made so far
// The references that others than the game still hold on the device the
// last replaceDevice() gave up; 0 once they let go of it, at which point the
// game's own last reference goes and the device is destroyed. -1 before any
// replacement. The game looks after every frame and at each call (on the
// game thread, as a frame observer, the count is the one at that moment).
int oldDeviceReferences();

// Writes the back buffer of the next presented frame to a PNG file (false on
// the game thread itself, which cannot wait for its own next frame).
bool screenshot(const std::string& pngPath);

// --- input -----------------------------------------------------------------
// The state the game's DirectInput reads return, before the plug-ins' filters
// see it (the real devices' state is replaced by this one while it is set).
void setKeyboardState(const std::uint8_t (&keys)[256]);
void setMouseState(std::int32_t dx, std::int32_t dy, std::int32_t wheel, const std::uint8_t (&buttons)[8]);
void clearInputOverride();
// The state the game saw in the last frame, after the filters.
std::vector<std::uint8_t> lastKeyboardState();
std::vector<std::uint8_t> lastMouseState();  // a DIMOUSESTATE2, 20 bytes
// Keyboard-and-mouse reads so far, and the thread that made the last one.
std::uint64_t inputReadCount();
DWORD inputThreadId();

// --- the game's own window procedure ----------------------------------------
// Messages that reached the game's procedure (after the plug-ins' subclass).
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Message> gameMessages();
void clearGameMessages();
// Posts the messages to the game's window in order and waits until its
// window procedure has taken the last of them (each passes the plug-ins'
// subclass first) and a frame that began after that has been presented: that
// frame's callbacks saw what the messages did. False when the game stopped or
// `timeoutMs` passed first, or on the game thread, which cannot wait for its
// own frames. The game's procedure does not record the mark it posts after
// them.
bool postMessages(const std::vector<Message>& messages, int timeoutMs = 10000);
// The same, but waits only until the window procedure has taken them: while
// a message box open in a frame holds the frames up.
bool postMessagesUntilTaken(const std::vector<Message>& messages, int timeoutMs = 10000);

// --- the game's routines -----------------------------------------------------
// Calls of the pause routine at 0x6050F0 so far.
std::uint32_t pauseCalls();

// --- the plug-ins' part of the frame ------------------------------------------
// Called on the game thread inside the scene, right before the hook host's
// frame callbacks (afterPlugins false) and right after them (true), so that a
// test can look at the device as the plug-ins found and left it. An empty
// observer stops the calls.
using PluginFrameObserver = std::function<void(IDirect3DDevice9* device, bool afterPlugins)>;
void observePluginFrame(PluginFrameObserver observer);

// --- states the game leaves set ---------------------------------------------
// From the next frame on, the game calls `set` on its device right after its
// own drawing, as games do that set what they draw with and never put it
// back: the plug-ins' frame callbacks find those states set. The game's own
// scene is drawn over the device's values of the same states, as before, so
// that its picture does not change. An empty `set` stops it and gives the
// device its own values back. `set` runs on the game thread, once to learn
// which states it touches and then every frame; it makes no objects.
using DeviceStateSetter = std::function<void(IDirect3DDevice9* device)>;
void leaveStatesSet(DeviceStateSetter set);

// --- the hook host -----------------------------------------------------------
// The stand-in hook host's game-side table (what plug-ins registered, which
// exports they called); null until Quenlock.asi is loaded.
const QuenlockHostInterface* hookHost();

}  // namespace simgame
