// The game thread: plug-ins, window, device, input and the frame loop, and the
// calls through which tests and simgame.exe drive it (simgame.h).
//
// [SECTION] Shared state
// [SECTION] Hook host
// [SECTION] Frame steps
// [SECTION] Window and input threads (Options::threaded)
// [SECTION] Game thread
// [SECTION] Control from other threads
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "daylight.h"
#include "game_memory.h"
#include "internal.h"
#include "lap.h"
#include "quenlock_host.h"
#include "scene.h"
#include "scene_inputs.h"
#include "simgame.h"
#include "windowed_mode.h"
#include "world.h"

namespace simgame {
namespace {

constexpr int framePeriodMs = 10;
// waitUntil() looks at its condition at least this often.
constexpr int recheckMs = 20;

// --- [SECTION] Shared state --------------------------------------------------

struct Work {
  std::function<void()> run;
  bool done = false;
  std::exception_ptr error;
};

enum class StartState { starting, started, failed };

// What the game thread shares with callers on other threads; under `mutex`.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;  // after each frame and each state change
  StartState startState = StartState::starting;
  bool loopRunning = false;
  bool threadEnded = false;
  std::uint64_t frames = 0;       // presented
  std::uint64_t framesBegun = 0;  // counted as each frame begins, before its message pump
  std::deque<Work*> work;

  // postMessages(): the marks posted and taken, and the first frame that
  // began (or begins) after the window procedure took the last one.
  std::uint64_t marksPosted = 0;
  std::uint64_t marksTaken = 0;
  std::uint64_t frameAfterMark = 0;

  bool resetPending = false;
  bool resetUnusable = false;
  bool deviceReplacementPending = false;
  int deviceReplacements = 0;
  int resets = 0;
  int resetFailures = 0;

  std::string screenshotPath;
  bool screenshotPending = false;
  std::uint64_t screenshotsTaken = 0;
  bool lastScreenshotWritten = false;

  bool keyboardOverridden = false;
  std::uint8_t keyboardOverride[256] = {};
  bool mouseOverridden = false;
  DIMOUSESTATE2 mouseOverride = {};
  std::vector<std::uint8_t> lastKeyboard = std::vector<std::uint8_t>(256);
  std::vector<std::uint8_t> lastMouse = std::vector<std::uint8_t>(sizeof(DIMOUSESTATE2));
  std::uint64_t inputReads = 0;
  DWORD inputReader = 0;
};

// The game thread may still run while the process exits without stop(): what
// it uses is never destroyed.
Shared& shared = *new Shared;
Options& options = *new Options;
std::string& pluginFolder = *new std::string;
std::thread* gameThread = nullptr;
std::atomic<bool> stopRequested{false};
std::atomic<HWND> gameWindow{nullptr};
std::atomic<IDirect3DDevice9*> gameDevice{nullptr};
std::atomic<DWORD> threadId{0};
// The world moves on by no time each frame (holdWorldStill).
std::atomic<bool> worldStill{false};
// True while the game thread's frame loop pumps the window's messages at the
// begin of a frame (game thread only).
bool inFramePump = false;

bool onGameThread() { return GetCurrentThreadId() == threadId.load(); }

// The first frame whose plug-ins see what the window procedure takes now:
// the current one while its own pump runs (the callbacks come after it),
// otherwise the next. Under shared.mutex.
std::uint64_t firstFrameAfterNow() { return shared.framesBegun + (onGameThread() && inFramePump ? 0 : 1); }

// Every wait of another thread on the game thread ends within the wait
// limit. A game thread that has not answered by then is stuck (a deadlock
// with a callback or with the waiting thread), and no one can join it: the
// program says which wait it was and ends at once with code 3.
std::atomic<int> waitLimitMs{30000};

[[noreturn]] void endStuck(const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "simgame: the game thread did not %s within %d ms; it is stuck\n", what,
               waitLimitMs.load());
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) Sleep(INFINITE);
}

template <class Done>
void waitBounded(std::unique_lock<std::mutex>& lock, Done done, const char* what) {
  const int limit = waitLimitMs.load();
  if (limit <= 0)
    shared.changed.wait(lock, done);
  else if (!shared.changed.wait_for(lock, std::chrono::milliseconds(limit), done))
    endStuck(what);
}

// --- [SECTION] Hook host -----------------------------------------------------

// Set by the hook host's DllMain on whichever thread loads it.
std::atomic<const QuenlockHostInterface*> attachedHost{nullptr};

// The game thread's view of the host: which of window and device it was told.
struct HostLink {
  const QuenlockHostInterface* host = nullptr;
  HWND toldWindow = nullptr;
  IDirect3DDevice9* toldDevice = nullptr;

  // Takes up a newly attached host and tells it what exists so far.
  void sync() {
    const QuenlockHostInterface* attached = attachedHost.load();
    if (attached != host) {
      host = attached;
      toldWindow = nullptr;
      toldDevice = nullptr;
    }
    if (!host) return;
    if (HWND window = gameWindow.load(); window != toldWindow) host->setWindow(toldWindow = window);
    if (IDirect3DDevice9* device = gameDevice.load(); device != toldDevice) host->setDevice(toldDevice = device);
  }
};

// --- [SECTION] Frame steps ---------------------------------------------------

// What the game leaves set after its drawing (leaveStatesSet); game thread.
detail::LeftStates leftStates;

void beginFrame() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  ++shared.framesBegun;
}

// Dispatches the window messages; false once WM_QUIT came (the window closed).
bool pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

// Reads keyboard and mouse (or the override), lets the host's filters see them
// and keeps what the game got.
void readInput(detail::Input& input, const QuenlockHostInterface* host) {
  std::uint8_t keys[256];
  DIMOUSESTATE2 mouse;
  input.readKeyboard(keys);
  input.readMouse(mouse);
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.keyboardOverridden) std::memcpy(keys, shared.keyboardOverride, sizeof(keys));
    if (shared.mouseOverridden) mouse = shared.mouseOverride;
  }
  if (host) {
    host->inputRead(0, input.keyboard(), sizeof(keys), keys);
    host->inputRead(1, input.mouse(), sizeof(mouse), &mouse);
  }
  lap::readPedals(keys);
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.lastKeyboard.assign(keys, keys + sizeof(keys));
  const auto* mouseBytes = reinterpret_cast<const std::uint8_t*>(&mouse);
  shared.lastMouse.assign(mouseBytes, mouseBytes + sizeof(mouse));
  ++shared.inputReads;
  shared.inputReader = GetCurrentThreadId();
  shared.changed.notify_all();
}

// A requested reset: before-reset callbacks, Reset, after-reset callbacks.
// A Reset that fails (a plug-in still holds default-pool resources) is counted
// and tried again at the next frame, as a game retries a lost device.
void resetDevice(detail::Graphics& graphics, const HostLink& link, bool unusable) {
  if (link.host) link.host->beforeReset();
  leftStates.forgetDevice();
  const bool reset = graphics.reset();
  IDirect3DDevice9* device = graphics.device();
  if (link.host) link.host->afterReset(reset && unusable ? detail::unusableDevice(device) : device);
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (reset) {
    shared.resetPending = false;
    ++shared.resets;
  } else {
    shared.resetPending = true;  // tried again at the next frame
    ++shared.resetFailures;
  }
  shared.changed.notify_all();
}

void resetIfRequested(detail::Graphics& graphics, const HostLink& link) {
  bool unusable;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.resetPending) return;
    unusable = shared.resetUnusable;
  }
  resetDevice(graphics, link, unusable);
}

// The device and the host as the game thread's loop has them, for a reset
// from the window procedure on that same thread.
detail::Graphics* loopGraphics = nullptr;
const HostLink* loopLink = nullptr;

// The device a replacement gave up, with one reference of the game's kept
// until nobody else holds one, so that the game sees when others let go of
// it. Game thread.
IDirect3DDevice9* oldDevice = nullptr;

// Whether a device was given up at all; game thread.
bool deviceGivenUp = false;

// The references others hold on the old device; its last one goes once there
// are none.
int watchOldDevice() {
  if (!oldDevice) return deviceGivenUp ? 0 : -1;
  const ULONG references = oldDevice->AddRef() - 2;  // besides this call's and the game's kept one
  oldDevice->Release();
  if (references == 0) {
    oldDevice->Release();
    oldDevice = nullptr;
  }
  return int(references);
}

// A requested new device: the old one is released and another made for the
// same window and back buffer; the host is told before the next frame.
void replaceDeviceIfRequested(detail::Graphics& graphics, HostLink& link) {
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.deviceReplacementPending) return;
    shared.deviceReplacementPending = false;
  }
  leftStates.forgetDevice();
  if (oldDevice) oldDevice->Release();
  oldDevice = graphics.device();
  if (oldDevice) oldDevice->AddRef();
  deviceGivenUp = true;
  const bool made = graphics.recreate();
  watchOldDevice();
  gameDevice.store(graphics.device());
  link.sync();
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (made) ++shared.deviceReplacements;
  shared.changed.notify_all();
}

// The game's own request for a reset at its current resolution (the byte at
// 0x982C39): the back buffer takes that size and the reset runs as any other.
void resetAtNewResolutionIfAsked(detail::Graphics& graphics) {
  int width = 0, height = 0;
  if (!memory::takeResetRequest(width, height)) return;
  graphics.setBackBufferSize(width, height);
  requestReset();
}

// The distance the car has covered, from the speed in game memory.
float advanceTravel(float travel, float seconds) {
  const float speed = memory::at<float>(memory::playerCarSpeed);
  const float step = std::isfinite(speed) ? speed * seconds : 0.0f;
  return std::fmod(travel + step, 1.0e6f);
}

// Set and called on the game thread only (simgame.h).
PluginFrameObserver pluginFrameObserver;

void notifyPluginFrame(IDirect3DDevice9* device, bool afterPlugins) {
  if (pluginFrameObserver) pluginFrameObserver(device, afterPlugins);
}

// Draws the game's scene and lets the host's frame callbacks draw over it. A
// device that is not usable (a reset failed) is not drawn on.
void renderFrame(detail::Graphics& graphics, const HostLink& link, float travel) {
  IDirect3DDevice9* device = graphics.device();
  if (!graphics.usable() || FAILED(device->BeginScene())) return;
  const scene::Inputs inputs = scene::inputsForFrame(travel);
  leftStates.beforeScene(device);
  scene::draw(device, graphics.backBufferWidth(), graphics.backBufferHeight(), inputs.view, inputs.lighting,
              inputs.car);
  leftStates.afterScene(device);
  if (link.host) {
    notifyPluginFrame(device, false);
    link.host->frameBegin(device);
    link.host->frameEnd();
    notifyPluginFrame(device, true);
  }
  device->EndScene();
}

void screenshotIfRequested(const detail::Graphics& graphics) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.screenshotPending) return;
    path = shared.screenshotPath;
  }
  const bool written = graphics.usable() && graphics.writeScreenshot(path);
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.screenshotPending = false;
  shared.lastScreenshotWritten = written;
  ++shared.screenshotsTaken;
  shared.changed.notify_all();
}

// Runs the queued work; `work` is what the callers wait on.
void runQueuedWork() {
  std::deque<Work*> queued;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    queued.swap(shared.work);
  }
  for (Work* work : queued) {
    try {
      work->run();
    } catch (...) {
      work->error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    work->done = true;
  }
  if (!queued.empty()) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.changed.notify_all();
  }
}

void countFrame() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  ++shared.frames;
  if (shared.startState == StartState::starting) shared.startState = StartState::started;
  shared.changed.notify_all();
}

void paceFrame(std::chrono::steady_clock::time_point frameStart) {
  const auto elapsed = std::chrono::steady_clock::now() - frameStart;
  const auto remaining = std::chrono::milliseconds(framePeriodMs) - elapsed;
  if (remaining > std::chrono::milliseconds(0))
    Sleep(DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count()));
  else
    Sleep(0);
}

// --- [SECTION] Window and input threads (Options::threaded) -----------------

// The window's own thread: it creates the window and pumps its messages until
// the window is gone (WM_QUIT) or the game thread finishes it, then destroys
// the window, which only its own thread may do.
class WindowThread {
 public:
  // Starts the thread; returns the window, or null when it could not be made.
  HWND start() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    made_.wait(lock, [this] { return reported_; });
    return window_;
  }
  // True once WM_QUIT came: the window has been destroyed.
  bool closed() const { return closed_.load(); }
  void finish() {
    finishing_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    HWND window = detail::createGameWindow(options.clientWidth, options.clientHeight, options.showWindow,
                                           options.fullScreen);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      window_ = window;
      reported_ = true;
    }
    made_.notify_all();
    if (!window) return;
    while (!finishing_.load()) {
      if (!closed_.load() && !pumpMessages()) closed_.store(true);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, framePeriodMs, QS_ALLINPUT);
    }
    if (IsWindow(window)) DestroyWindow(window);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable made_;
  bool reported_ = false;
  HWND window_ = nullptr;
  std::atomic<bool> closed_{false};
  std::atomic<bool> finishing_{false};
};

// The thread that reads DirectInput: it creates the devices for the window
// and reads them at the frame period, whatever the frame loop is doing.
class InputThread {
 public:
  void start(HWND window) {
    thread_ = std::thread([this, window] { run(window); });
  }
  void finish() {
    finishing_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run(HWND window) {
    detail::Input input;
    input.create(window);
    while (!finishing_.load()) {
      readInput(input, attachedHost.load());
      Sleep(framePeriodMs);
    }
    input.release();
  }

  std::thread thread_;
  std::atomic<bool> finishing_{false};
};

// --- [SECTION] Game thread ---------------------------------------------------

void loadPluginsAtStart() {
  for (const std::string& file : detail::pluginFiles(pluginFolder)) {
    if (options.loadHookHostLate && detail::isHookHost(file)) continue;
    detail::loadPlugin(pluginFolder, file);
  }
}

void setStartState(StartState state) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.startState = state;
  shared.changed.notify_all();
}

// One thread does it all, or (threaded) the other threads pump the window and
// read the input, and the loop ends when the window thread saw WM_QUIT.
struct GameThreads {
  WindowThread* windowThread = nullptr;  // null: the window is this thread's
  detail::Input* input = nullptr;        // null: the input thread reads
};

void runFrameLoop(detail::Graphics& graphics, const GameThreads& threads, HostLink& link) {
  loopGraphics = &graphics;
  loopLink = &link;
  float travel = 0.0f;
  while (!stopRequested.load()) {
    const auto frameStart = std::chrono::steady_clock::now();
    beginFrame();
    if (threads.windowThread) {
      if (threads.windowThread->closed()) break;
    } else {
      inFramePump = true;
      const bool open = pumpMessages();
      inFramePump = false;
      if (!open) break;
    }
    link.sync();
    if (threads.input) readInput(*threads.input, link.host);
    replaceDeviceIfRequested(graphics, link);
    resetAtNewResolutionIfAsked(graphics);
    resetIfRequested(graphics, link);
    // The world moves by a fixed step per frame, whatever the clock says.
    const float step = worldStill.load() ? 0.0f : framePeriodMs / 1000.0f;
    travel = advanceTravel(travel, step);
    world::advance(step);
    renderFrame(graphics, link, travel);
    screenshotIfRequested(graphics);
    graphics.device()->Present(nullptr, nullptr, nullptr, nullptr);
    watchOldDevice();
    countFrame();
    runQueuedWork();
    paceFrame(frameStart);
  }
  loopGraphics = nullptr;
  loopLink = nullptr;
}

// Tells the host that window and device are gone, then releases them.
void tearDown(detail::Graphics& graphics, detail::Input& input, HostLink& link) {
  gameDevice.store(nullptr);
  gameWindow.store(nullptr);
  link.sync();
  input.release();
  leftStates.forgetDevice();
  if (oldDevice) oldDevice->Release();
  oldDevice = nullptr;
  graphics.release();
}

// The window, on this thread or (threaded) on the window thread.
HWND createWindow(WindowThread& windowThread) {
  if (options.threaded) return windowThread.start();
  return detail::createGameWindow(options.clientWidth, options.clientHeight, options.showWindow, options.fullScreen);
}

void destroyWindow(HWND window, WindowThread& windowThread) {
  if (options.threaded) {
    windowThread.finish();
  } else if (IsWindow(window)) {
    DestroyWindow(window);
  }
}

void gameThreadMain() {
  threadId.store(GetCurrentThreadId());
  detail::Graphics graphics;
  detail::Input input;
  WindowThread windowThread;
  InputThread inputThread;
  HostLink link;
  loadPluginsAtStart();
  link.sync();
  const int backBufferWidth = options.backBufferWidth > 0 ? options.backBufferWidth : options.clientWidth;
  const int backBufferHeight = options.backBufferHeight > 0 ? options.backBufferHeight : options.clientHeight;
  memory::configureDisplay(options.fullScreen, backBufferWidth, backBufferHeight);
  daylight::scheduleWorldLoad(options);
  HWND window = createWindow(windowThread);
  if (!window) {
    destroyWindow(window, windowThread);
    return setStartState(StartState::failed);
  }
  gameWindow.store(window);
  link.sync();
  if (!graphics.create(window, backBufferWidth, backBufferHeight)) {
    tearDown(graphics, input, link);
    destroyWindow(window, windowThread);
    return setStartState(StartState::failed);
  }
  gameDevice.store(graphics.device());
  link.sync();
  GameThreads threads;
  if (options.threaded) {
    threads.windowThread = &windowThread;
    inputThread.start(window);
  } else {
    input.create(window);
    threads.input = &input;
  }
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.loopRunning = true;
  }
  runFrameLoop(graphics, threads, link);
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.loopRunning = false;
    shared.changed.notify_all();
  }
  runQueuedWork();
  inputThread.finish();
  tearDown(graphics, input, link);
  destroyWindow(window, windowThread);
}

void gameThreadEntry() {
  try {
    gameThreadMain();
  } catch (...) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.loopRunning = false;
    if (shared.startState == StartState::starting) shared.startState = StartState::failed;
  }
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.threadEnded = true;
  shared.changed.notify_all();
}

}  // namespace

// The game's window procedure resets the device on the game thread while the
// loop runs there; elsewhere (the window thread of a threaded game) it cannot.
void detail::resetFromWindowProcedure() {
  if (!onGameThread() || loopGraphics == nullptr) return;
  resetDevice(*loopGraphics, *loopLink, false);
}

// --- [SECTION] Control from other threads ------------------------------------

bool start(const Options& startOptions) {
  try {
    memory::setUp();
  } catch (...) {
    return false;
  }
  options = startOptions;
  worldStill.store(options.stillWorld);
  lap::setDriving(options.driveLap);
  lap::setDrivingFromKeyboard(options.driveFromKeyboard);
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.threadEnded = false;
  }
  pluginFolder = detail::resolvePluginFolder(options.pluginFolder);
  gameThread = new std::thread(gameThreadEntry);
  std::unique_lock<std::mutex> lock(shared.mutex);
  waitBounded(lock, [] { return shared.startState != StartState::starting; }, "present its first frame");
  if (shared.startState == StartState::started) return true;
  lock.unlock();
  gameThread->join();
  return false;
}

bool loadHookHost() {
  if (!detail::loadPlugin(pluginFolder, detail::hookHostFileName)) return false;
  // A frame that began after the attach has told the host window and device.
  if (!onGameThread()) {
    std::unique_lock<std::mutex> lock(shared.mutex);
    const std::uint64_t frame = firstFrameAfterNow();
    waitBounded(lock, [&] { return shared.frames >= frame || !shared.loopRunning; }, "present a frame after the hook host loaded");
  }
  return true;
}

void setWaitLimit(int milliseconds) { waitLimitMs.store(milliseconds); }

void stop() {
  stopRequested.store(true);
  if (!gameThread || !gameThread->joinable()) return;
  {
    std::unique_lock<std::mutex> lock(shared.mutex);
    waitBounded(lock, [] { return shared.threadEnded; }, "end after stop()");
  }
  gameThread->join();
}

bool running() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.loopRunning;
}

HWND window() { return gameWindow.load(); }
IDirect3DDevice9* device() { return gameDevice.load(); }
DWORD gameThreadId() { return threadId.load(); }

std::uint64_t frameCount() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.frames;
}

void waitFrames(int count) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  const std::uint64_t target = shared.frames + std::uint64_t(count > 0 ? count : 0);
  waitBounded(lock, [&] { return shared.frames >= target || !shared.loopRunning; }, "present the frames waited for");
  if (!options.threaded) return;
  // The read in progress may have begun before the last frame: wait for the
  // one after it, so that what the game read reflects that frame.
  const std::uint64_t reads = shared.inputReads + 2;
  waitBounded(lock, [&] { return shared.inputReads >= reads || !shared.loopRunning; }, "read the input after the frames waited for");
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.loopRunning || std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      return condition();
    }
    // After each frame, and every few milliseconds while the frames are held
    // up (a message box open in a frame).
    const std::uint64_t frame = shared.frames;
    const auto recheck = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(recheckMs));
    shared.changed.wait_until(lock, recheck, [&] { return shared.frames != frame || !shared.loopRunning; });
  }
  return true;
}

void runBeforeNextFrame(const std::function<void()>& work) {
  runOnGameThread(work);
  if (onGameThread()) return;
  std::unique_lock<std::mutex> lock(shared.mutex);
  const std::uint64_t frame = firstFrameAfterNow();
  waitBounded(lock, [&] { return shared.frames >= frame || !shared.loopRunning; }, "present the frame after the work");
}

void holdWorldStill(bool still) { worldStill.store(still); }

namespace {

// Posts the messages and the mark after them, then waits until the window
// procedure took the mark and, with `frameAfter`, a frame began after that
// has been presented.
bool postMarked(const std::vector<Message>& messages, int timeoutMs, bool frameAfter) {
  const HWND target = gameWindow.load();
  if (!target || onGameThread()) return false;
  std::uint64_t mark;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    mark = ++shared.marksPosted;
  }
  for (const Message& m : messages)
    if (!PostMessageA(target, m.message, m.wParam, m.lParam)) return false;
  if (!PostMessageA(target, detail::deliveryMark(), WPARAM(mark), 0)) return false;
  const auto delivered = [&] {
    return shared.marksTaken >= mark && (!frameAfter || shared.frames >= shared.frameAfterMark);
  };
  std::unique_lock<std::mutex> lock(shared.mutex);
  shared.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return delivered() || !shared.loopRunning; });
  return delivered();
}

}  // namespace

bool postMessages(const std::vector<Message>& messages, int timeoutMs) {
  return postMarked(messages, timeoutMs, true);
}

bool postMessagesUntilTaken(const std::vector<Message>& messages, int timeoutMs) {
  return postMarked(messages, timeoutMs, false);
}

void detail::markTaken(std::uint64_t mark) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (mark > shared.marksTaken) shared.marksTaken = mark;
  shared.frameAfterMark = firstFrameAfterNow();
  shared.changed.notify_all();
}

void observePluginFrame(PluginFrameObserver observer) {
  runOnGameThread([&] { pluginFrameObserver = std::move(observer); });
}

void runOnGameThread(const std::function<void()>& run) {
  Work work;
  work.run = run;
  {
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (onGameThread() || !shared.loopRunning) {
      lock.unlock();
      run();
      return;
    }
    shared.work.push_back(&work);
    waitBounded(lock, [&] { return work.done; }, "run the work given to runOnGameThread");
  }
  if (work.error) std::rethrow_exception(work.error);
}

void leaveStatesSet(DeviceStateSetter set) {
  runOnGameThread([&] { leftStates.change(std::move(set)); });
}

void replaceDevice() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.deviceReplacementPending = true;
}

int deviceReplacements() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.deviceReplacements;
}

int oldDeviceReferences() {
  int references = -1;
  runOnGameThread([&] { references = watchOldDevice(); });
  return references;
}

void requestReset(bool unusableDevice) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.resetPending = true;
  shared.resetUnusable = unusableDevice;
}

int resetCount() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.resets;
}

int resetFailures() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.resetFailures;
}

bool screenshot(const std::string& pngPath) {
  if (onGameThread()) return false;  // it would wait for a frame that this thread has to run
  std::unique_lock<std::mutex> lock(shared.mutex);
  waitBounded(lock, [] { return !shared.screenshotPending || !shared.loopRunning; }, "take the screenshot before");
  if (!shared.loopRunning) return false;
  shared.screenshotPath = pngPath;
  shared.screenshotPending = true;
  const std::uint64_t taken = shared.screenshotsTaken;
  waitBounded(lock, [&] { return shared.screenshotsTaken != taken || !shared.loopRunning; }, "take a screenshot");
  return shared.screenshotsTaken != taken && shared.lastScreenshotWritten;
}

void setKeyboardState(const std::uint8_t (&keys)[256]) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  std::memcpy(shared.keyboardOverride, keys, sizeof(keys));
  shared.keyboardOverridden = true;
}

void setMouseState(std::int32_t dx, std::int32_t dy, std::int32_t wheel, const std::uint8_t (&buttons)[8]) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.mouseOverride.lX = dx;
  shared.mouseOverride.lY = dy;
  shared.mouseOverride.lZ = wheel;
  std::memcpy(shared.mouseOverride.rgbButtons, buttons, sizeof(buttons));
  shared.mouseOverridden = true;
}

void clearInputOverride() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.keyboardOverridden = false;
  shared.mouseOverridden = false;
}

std::vector<std::uint8_t> lastKeyboardState() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.lastKeyboard;
}

std::vector<std::uint8_t> lastMouseState() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.lastMouse;
}

std::uint64_t inputReadCount() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.inputReads;
}

DWORD inputThreadId() {
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.inputReader;
}

std::uint32_t pauseCalls() { return memory::at<std::uint32_t>(memory::pauseCallCount); }

}  // namespace simgame

// The stand-in hook host calls this from its DllMain when it is loaded.
extern "C" __declspec(dllexport) void __cdecl QuenlockHostAttach(const QuenlockHostInterface* host) {
  simgame::attachedHost.store(host);
}

const QuenlockHostInterface* simgame::hookHost() { return attachedHost.load(); }
