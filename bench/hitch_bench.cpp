// hitch_bench [trials]
// The frames a player feels as a hitch, each the longest of its kind over
// several trials (3 unless `trials`), as the time spent inside the add-on's
// callbacks in that frame (the hook host measures it around each call, the
// device reset's callbacks counted in the frame that follows them):
//   - the frame in which the fonts are baked again after the game's window
//     grew from 1920 x 1080 to 3840 x 2160, with the menu shown and the HUD on;
//   - the first frame after a device reset at 3840 x 2160.
// The simulated game loads, from plugins/hitch, the hook host and the
// benchmark's build of the add-on alone, so that a reset releases everything
// made on the device. Then the target, and whether each holds in this run:
// one frame at 60 Hz.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "bench_folders.h"
#include "player_car.h"
#include "quenlock_host.h"
#include "simgame.h"

namespace {

constexpr double frameAt60HzMs = 1000.0 / 60.0;

struct Client {
  int width, height;
};
constexpr Client smallClient = {1920, 1080};
constexpr Client largeClient = {3840, 2160};

// The pixel sizes the menu's face (21 px at scale 1) and the HUD's large face
// (100 px at scale 1) are drawn at for a client size: the menu scales by
// width / 1920, the HUD's faces by 0.8 x the shorter of width / 1280 and
// height / 720.
float menuPixelSize(const Client& client) { return 21.0f * float(client.width) / 1920.0f; }
float hudPixelSize(const Client& client) {
  return 100.0f * 0.8f * std::min(float(client.width) / 1280.0f, float(client.height) / 720.0f);
}

// The add-on, through its benchmark build's exports.
using ShowListFunction = void(__cdecl*)(bool mainWindow, bool userGuide);
using EnableHudFunction = void(__cdecl*)(bool enabled);
using BakedPixelSizeFunction = float(__cdecl*)(int font);
ShowListFunction showList = nullptr;
EnableHudFunction enableHud = nullptr;
BakedPixelSizeFunction bakedPixelSize = nullptr;
constexpr int menuFont = 0, hudLargeFont = 4;

const QuenlockHostInterface* host = nullptr;

// [SECTION] Frames
// ---------------------------------------------------------------------------

// One presented frame, as the game thread saw it right after the callbacks.
struct Frame {
  double callbackMs;
  float menuBakedSize;
  int resets;
};
std::vector<Frame> recorded;

void startRecording() {
  recorded.clear();
  recorded.reserve(4096);
  simgame::observePluginFrame([](IDirect3DDevice9*, bool afterPlugins) {
    if (!afterPlugins) return;
    recorded.push_back({host->stats().lastFrameCallbackSeconds * 1e3, bakedPixelSize(menuFont), simgame::resetCount()});
  });
}
// After this the game thread no longer touches `recorded`.
void stopRecording() { simgame::observePluginFrame(nullptr); }

bool sameSize(float a, float b) { return std::fabs(a - b) <= 0.01f; }

bool bakedFor(const Client& client) {
  bool baked = false;
  simgame::runOnGameThread([&] {
    baked = sameSize(bakedPixelSize(menuFont), menuPixelSize(client)) && sameSize(bakedPixelSize(hudLargeFont), hudPixelSize(client));
  });
  return baked;
}

// Makes the client area `client` and waits until the fonts are baked for it.
bool resizeClient(const Client& client) {
  simgame::runOnGameThread([=] {
    HWND window = simgame::window();
    RECT frame = {0, 0, client.width, client.height};
    AdjustWindowRect(&frame, GetWindowLongA(window, GWL_STYLE), FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
  return simgame::waitUntil([&] { return bakedFor(client); }, 20000);
}

// [SECTION] Trials
// ---------------------------------------------------------------------------

// The frame in which the fonts were baked again after the window grew; -1
// when no bake was seen.
double bakeFrameAfterGrowing() {
  if (!resizeClient(smallClient)) return -1;
  startRecording();
  const bool baked = resizeClient(largeClient);
  simgame::waitFrames(3);
  stopRecording();
  if (!baked) return -1;
  for (std::size_t i = 1; i < recorded.size(); ++i) {
    if (recorded[i].menuBakedSize != recorded[i - 1].menuBakedSize) return recorded[i].callbackMs;
  }
  return -1;
}

// The first frame after a device reset at the large size; -1 when no reset
// came.
double firstFrameAfterReset() {
  if (!resizeClient(largeClient)) return -1;
  const int before = simgame::resetCount();
  startRecording();
  simgame::requestReset();
  const bool reset = simgame::waitUntil([&] { return simgame::resetCount() > before; });
  simgame::waitFrames(3);
  stopRecording();
  if (!reset) return -1;
  for (const Frame& frame : recorded) {
    if (frame.resets > before) return frame.callbackMs;
  }
  return -1;
}

void printHitch(const char* what, const std::vector<double>& trials) {
  const bool measured = !trials.empty() && *std::min_element(trials.begin(), trials.end()) >= 0;
  if (!measured) {
    std::printf("  %-62s %9s  <= %.1f ms  not measured\n", what, "-", frameAt60HzMs);
    return;
  }
  const double longest = *std::max_element(trials.begin(), trials.end());
  std::string each;
  for (double ms : trials) {
    char one[32];
    std::snprintf(one, sizeof one, "%s%.2f", each.empty() ? "" : ", ", ms);
    each += one;
  }
  std::printf("  %-62s %6.2f ms  <= %.1f ms  %s  (trials: %s)\n", what, longest, frameAt60HzMs,
              longest <= frameAt60HzMs ? "holds" : "DOES NOT HOLD", each.c_str());
}

template <typename Function>
void resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

  if (!SetCurrentDirectoryA(makeBenchWorkFolder("hitch-bench").c_str())) return 1;

  simgame::Options options;
  options.pluginFolder = benchPluginFolder("hitch");
  options.clientWidth = smallClient.width;
  options.clientHeight = smallClient.height;
  if (!simgame::start(options)) {
    std::fprintf(stderr, "hitch_bench: the game did not start\n");
    return 1;
  }
  // The add-on registers its input filters last.
  const bool ready = simgame::waitUntil([] {
    host = simgame::hookHost();
    return host && host->di8ExtensionCount() == 2;
  }, 30000);
  const HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
  resolve(addOn, "VellmarEdBench_showList", showList);
  resolve(addOn, "VellmarEdBench_enableHud", enableHud);
  resolve(addOn, "VellmarEdBench_bakedPixelSize", bakedPixelSize);
  if (!ready || !showList || !enableHud || !bakedPixelSize) {
    std::fprintf(stderr, "hitch_bench: the benchmark's build of VellmarEd.asi did not start\n");
    return 1;
  }
  simgame::car::startRace();  // the HUD draws for the player's car
  simgame::runOnGameThread([] {
    showList(true, false);
    enableHud(true);
  });

  std::vector<double> bakes, resets;
  for (int trial = 0; trial < trials; ++trial) {
    bakes.push_back(bakeFrameAfterGrowing());
    resets.push_back(firstFrameAfterReset());
  }
  simgame::stop();

  std::printf("hitches: the longest frame of each kind over %d trials, ms inside the add-on's callbacks\n", trials);
  printHitch("fonts baked again after the window grew to 3840x2160", bakes);
  printHitch("first frame after a device reset at 3840x2160", resets);
  return 0;
}
