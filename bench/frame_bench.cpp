// frame_bench [frames per turn] [turns]
// The add-on side by side with plain Dear ImGui plug-ins, in one game process.
// The simulated game loads, from plugins/bench, the hook host, the add-on and
// three reference plug-ins built from the same ImGui: an empty frame, ImGui's
// demo window, a window of 150 DragFloat widgets. The hook host then calls one
// plug-in at a time; the states below take turns, several times, so that the
// machine's noise falls on all of them alike.
//
// Per state it prints the median and 99th percentile of the time per frame
// inside the plug-in's callbacks (as the hook host measures it around each
// call), the ratio to its reference, the widget library's CPU part (NewFrame to
// the end of Render), the draw calls and vertices per frame, and the heap
// allocations per frame in the plug-in (frame_probe.h). Then the targets, and
// whether each holds in this run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "bench_folders.h"
#include "dashboard.h"
#include "frame_probe.h"
#include "game_memory.h"
#include "lap.h"
#include "quenlock_host.h"
#include "player_car.h"
#include "simgame.h"

namespace {

// The editor pages, by the label of their button in the main window; a page
// whose button this build does not draw is left out of the table.
const char* const editorPages[] = {
    "Car Configurator",
    "Camera Editor",
    "Custom HUD",
    "Time of day and lighting editor",
};
constexpr const char* hudPage = "Custom HUD";
constexpr const char* hudEnabledCheckbox = "Enabled";

// The states the targets name.
constexpr const char* emptyFrameState = "reference: empty frame";
constexpr const char* demoWindowState = "reference: demo window";
constexpr const char* dragFloatsState = "reference: 150 DragFloat";
constexpr const char* hiddenState = "VellmarEd: menu hidden, HUD off";
constexpr const char* shownState = "VellmarEd: main window and user guide";
constexpr const char* hudOnState = "VellmarEd: HUD on, standing, menu hidden";
constexpr const char* hudDrivingState = "VellmarEd: HUD on, driving, menu hidden";

// Where the pointer rests while frames are measured: over no window.
constexpr int restX = 1270, restY = 710;
constexpr int warmUpFrames = 30;

// [SECTION] Plug-ins
// ---------------------------------------------------------------------------

struct Plugin {
  const char* file;
  HMODULE module = nullptr;
  FrameProbeAttachFunction attach = nullptr;
  FrameProbeStartFunction start = nullptr;
  FrameProbeStopFunction stop = nullptr;
  FrameProbeSeekFunction seek = nullptr;
  FrameProbeFoundFunction found = nullptr;
};

template <typename Function>
void resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool load(Plugin& plugin) {
  plugin.module = GetModuleHandleA(plugin.file);
  if (!plugin.module) return false;
  resolve(plugin.module, frameProbeAttachExport, plugin.attach);
  resolve(plugin.module, frameProbeStartExport, plugin.start);
  resolve(plugin.module, frameProbeStopExport, plugin.stop);
  resolve(plugin.module, frameProbeSeekExport, plugin.seek);
  resolve(plugin.module, frameProbeFoundExport, plugin.found);
  return plugin.attach && plugin.start && plugin.stop && plugin.seek && plugin.found;
}

Plugin emptyFrame{"ReferenceEmptyFrame.asi"};
Plugin demoWindow{"ReferenceDemoWindow.asi"};
Plugin dragFloats{"ReferenceDragFloats.asi"};
Plugin demoTrueType{"ReferenceDemoWindowTrueType.asi"};
Plugin addOn{"VellmarEd.asi"};

// The add-on's menu, through its benchmark build's exports.
using ShowListFunction = void(__cdecl*)(bool mainWindow, bool userGuide);
using PageOpenFunction = bool(__cdecl*)();
using DrawCountsFunction = void(__cdecl*)(std::uint64_t* frames, std::uint64_t* fromFilledBuffers);
ShowListFunction showList = nullptr;
PageOpenFunction pageOpen = nullptr;
DrawCountsFunction drawCounts = nullptr;

const QuenlockHostInterface* host = nullptr;

int registeredCallbacks(HMODULE module) {
  int count = 0;
  for (int i = 0; module && i < host->d3d9ExtensionCount(); ++i) {
    std::uint32_t index = 0;
    void* callback = nullptr;
    host->d3d9Extension(i, &index, &callback);
    HMODULE owner = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(callback), &owner);
    if (owner == module) ++count;
  }
  return count;
}

// [SECTION] Driving the add-on's menu
// ---------------------------------------------------------------------------

void moveMouseTo(int x, int y) {
  HWND window = simgame::window();
  SetForegroundWindow(window);
  POINT point = {x, y};
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
  PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  simgame::waitFrames(3);
}

// Clicks the item labelled `label` once the add-on has drawn it; false when it
// is not drawn within a few frames.
bool click(const char* label) {
  simgame::runOnGameThread([&] { addOn.seek(label); });
  float rect[4] = {};
  const bool found = simgame::waitUntil([&] { return addOn.found(rect); }, 500);
  simgame::runOnGameThread([&] { addOn.seek(nullptr); });
  if (!found) return false;
  const int x = static_cast<int>((rect[0] + rect[2]) / 2), y = static_cast<int>((rect[1] + rect[3]) / 2);
  moveMouseTo(x, y);
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageA(simgame::window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  simgame::waitFrames(2);
  PostMessageA(simgame::window(), WM_LBUTTONUP, 0, at);
  simgame::waitFrames(3);
  return true;
}

bool openPage(const char* label) {
  simgame::runOnGameThread([] { showList(true, false); });
  simgame::waitFrames(2);
  if (!click(label)) return false;
  bool open = false;
  simgame::runOnGameThread([&] { open = pageOpen(); });
  return open;
}

// Ticks or unticks the HUD's "Enabled" on its page, then hides the menu.
bool toggleHud() {
  const bool toggled = openPage(hudPage) && click(hudEnabledCheckbox);
  simgame::runOnGameThread([] { showList(false, false); });
  return toggled;
}

// The HUD while the car drives its lap: engine speed, speed and nitrous move
// every frame. Afterwards the car stands as it stood before, so that the HUD
// of the standing car is the same picture in every turn.
struct StandingCar {
  float revsOfRedline, speed, nitrousFill;
};
StandingCar standingCar;

bool startDrivingWithHud() {
  if (!toggleHud()) return false;
  simgame::runOnGameThread([] {
    standingCar = {simgame::dashboard::engine().revsOfRedline,
                   simgame::memory::at<float>(simgame::memory::playerCarSpeed), simgame::dashboard::nitrous().fill};
    simgame::lap::setDriving(true);
  });
  return true;
}
void stopDrivingWithHud() {
  simgame::runOnGameThread([] {
    simgame::lap::setDriving(false);
    simgame::dashboard::engine().revsOfRedline = standingCar.revsOfRedline;
    simgame::memory::at<float>(simgame::memory::playerCarSpeed) = standingCar.speed;
    simgame::dashboard::nitrous().fill = standingCar.nitrousFill;
  });
  toggleHud();
}

// [SECTION] States and measurements
// ---------------------------------------------------------------------------

struct Measurement {
  std::vector<double> callbackMicroseconds;
  std::vector<double> imguiMicroseconds;
  FrameProbeReport totals = {};
  // The add-on's frames drawn on the device, and of them those drawn from
  // buffers an earlier frame filled.
  std::uint64_t framesDrawn = 0, fromFilledBuffers = 0;
};

struct State {
  std::string name;
  Plugin* plugin;
  std::function<bool()> enter;  // puts the plug-in in this state; false: cannot
  std::function<void()> leave;
  Measurement measured;
  std::string skipped;          // why the state was not measured
  bool editorPage = false;
};

void measureFrames(State& state, int frames) {
  std::vector<double> samples(8192);
  std::uint64_t drawnBefore = 0, filledBefore = 0;
  const bool countsDrawing = state.plugin == &addOn;
  simgame::runOnGameThread([&] {
    if (countsDrawing) drawCounts(&drawnBefore, &filledBefore);
    state.plugin->start();
  });
  std::uint64_t lastFrame = host->stats().frames;
  int taken = 0;
  while (taken < frames) {
    simgame::waitFrames(1);
    const QuenlockHostStats stats = host->stats();
    if (stats.frames == lastFrame) continue;
    lastFrame = stats.frames;
    state.measured.callbackMicroseconds.push_back(stats.lastFrameCallbackSeconds * 1e6);
    ++taken;
  }
  FrameProbeReport report = {};
  int copied = 0;
  std::uint64_t drawnAfter = 0, filledAfter = 0;
  simgame::runOnGameThread([&] {
    copied = state.plugin->stop(&report, samples.data(), int(samples.size()));
    if (countsDrawing) drawCounts(&drawnAfter, &filledAfter);
  });
  state.measured.framesDrawn += drawnAfter - drawnBefore;
  state.measured.fromFilledBuffers += filledAfter - filledBefore;
  for (int i = 0; i < copied; ++i) state.measured.imguiMicroseconds.push_back(samples[i] * 1e6);
  FrameProbeReport& totals = state.measured.totals;
  totals.frames += report.frames;
  totals.drawCalls += report.drawCalls;
  totals.vertices += report.vertices;
  totals.imguiAllocations += report.imguiAllocations;
  totals.ownAllocations += report.ownAllocations;
}

void takeTurn(State& state, int frames) {
  if (!state.skipped.empty()) return;
  host->callOnly(state.plugin->module);
  if (state.enter && !state.enter()) {
    state.skipped = "could not be entered";
    return;
  }
  moveMouseTo(restX, restY);
  simgame::waitFrames(warmUpFrames);
  measureFrames(state, frames);
  if (state.leave) state.leave();
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5)];
}
double median(const std::vector<double>& samples) { return percentile(samples, 0.5); }

// [SECTION] Report
// ---------------------------------------------------------------------------

void printState(const State& state, const State* reference) {
  if (!state.skipped.empty()) {
    std::printf("%-42s  not measured: %s\n", state.name.c_str(), state.skipped.c_str());
    return;
  }
  const Measurement& m = state.measured;
  const double frames = m.totals.frames > 0 ? m.totals.frames : 1;
  char ratio[32] = "";
  if (reference) std::snprintf(ratio, sizeof ratio, "%5.2f", median(m.callbackMicroseconds) / median(reference->measured.callbackMicroseconds));
  char reused[16] = "";
  if (m.framesDrawn > 0) std::snprintf(reused, sizeof reused, "%.0f%%", 100.0 * double(m.fromFilledBuffers) / double(m.framesDrawn));
  std::printf("%-42s %8.1f %8.1f %6s %-12s %7.1f %8.1f %7.1f %9.1f %7.2f %7.2f %7s\n", state.name.c_str(),
              median(m.callbackMicroseconds), percentile(m.callbackMicroseconds, 0.99), ratio,
              reference ? reference->name.c_str() + std::string("reference: ").size() : "", median(m.imguiMicroseconds),
              median(m.callbackMicroseconds) - median(m.imguiMicroseconds),
              m.totals.drawCalls / frames, m.totals.vertices / frames, m.totals.imguiAllocations / frames,
              m.totals.ownAllocations / frames, reused);
}

// One target line: the ratio, the limit and whether it holds.
void printTarget(const char* what, bool measured, double value, double limit, const char* unit,
                 const std::string& note = "") {
  if (!measured) {
    std::printf("  %-58s %8s  <= %-5g%s  not measured: %s\n", what, "-", limit, unit, note.c_str());
    return;
  }
  std::printf("  %-58s %8.3f  <= %-5g%s  %s\n", what, value, limit, unit, value <= limit ? "holds" : "DOES NOT HOLD");
}

double medianOf(const State& state) { return median(state.measured.callbackMicroseconds); }

}  // namespace

int main(int argc, char** argv) {
  const int framesPerTurn = argc > 1 ? std::atoi(argv[1]) : 500;
  const int turns = argc > 2 ? std::atoi(argv[2]) : 5;

  if (!SetCurrentDirectoryA(makeBenchWorkFolder("bench").c_str())) return 1;  // a first run: no settings file

  simgame::Options options;
  options.pluginFolder = benchPluginFolder("bench");
  if (!simgame::start(options)) {
    std::fprintf(stderr, "frame_bench: the game did not start\n");
    return 1;
  }
  // The add-on registers its input filters last; each reference its four
  // device callbacks.
  const bool ready = simgame::waitUntil([&] {
    host = simgame::hookHost();
    if (!host || host->di8ExtensionCount() != 2) return false;
    for (Plugin* reference : {&emptyFrame, &demoWindow, &dragFloats, &demoTrueType}) {
      if (registeredCallbacks(GetModuleHandleA(reference->file)) != 4) return false;
    }
    return true;
  }, 30000);
  if (!ready) {
    std::fprintf(stderr, "frame_bench: the plug-ins did not all start\n");
    return 1;
  }
  simgame::car::startRace();  // the car configurator's page needs the player's car
  simgame::waitFrames(60);      // fonts built, windows laid out, the first-run save done
  for (Plugin* plugin : {&emptyFrame, &demoWindow, &dragFloats, &demoTrueType, &addOn}) {
    if (!load(*plugin)) {
      std::fprintf(stderr, "frame_bench: %s lacks the benchmark's probe\n", plugin->file);
      return 1;
    }
    simgame::runOnGameThread([&] { plugin->attach(); });
  }
  resolve(addOn.module, "VellmarEdBench_showList", showList);
  resolve(addOn.module, "VellmarEdBench_pageOpen", pageOpen);
  resolve(addOn.module, "VellmarEdBench_drawCounts", drawCounts);
  if (!showList || !pageOpen || !drawCounts) {
    std::fprintf(stderr, "frame_bench: VellmarEd.asi is not the benchmark's build\n");
    return 1;
  }

  // The pages this build has.
  host->callOnly(addOn.module);
  std::vector<std::string> pages;
  for (const char* page : editorPages) {
    if (openPage(page)) pages.push_back(page);
  }
  const bool hasHud = std::find(pages.begin(), pages.end(), hudPage) != pages.end();

  std::vector<State> states;
  states.push_back({emptyFrameState, &emptyFrame, nullptr, nullptr, {}, ""});
  states.push_back({demoWindowState, &demoWindow, nullptr, nullptr, {}, ""});
  states.push_back({dragFloatsState, &dragFloats, nullptr, nullptr, {}, ""});
  states.push_back({"reference: demo window, Roboto 21 px", &demoTrueType, nullptr, nullptr, {}, ""});
  states.push_back({hiddenState, &addOn, [] {
    simgame::runOnGameThread([] { showList(false, false); });
    return true;
  }, nullptr, {}, ""});
  states.push_back({shownState, &addOn, [] {
    simgame::runOnGameThread([] { showList(true, true); });
    return true;
  }, nullptr, {}, ""});
  states.push_back({"VellmarEd: main window, no user guide", &addOn, [] {
    simgame::runOnGameThread([] { showList(true, false); });
    return true;
  }, nullptr, {}, ""});
  for (const std::string& page : pages) {
    states.push_back({"VellmarEd: page \"" + page + "\"", &addOn, [page] { return openPage(page.c_str()); },
                      nullptr, {}, "", true});
  }
  states.push_back({hudOnState, &addOn, toggleHud, [] { toggleHud(); }, {},
                    hasHud ? "" : "this build has no custom HUD"});
  states.push_back({hudDrivingState, &addOn, startDrivingWithHud, stopDrivingWithHud, {},
                    hasHud ? "" : "this build has no custom HUD"});

  for (int turn = 0; turn < turns; ++turn) {
    for (State& state : states) takeTurn(state, framesPerTurn);
  }
  host->callOnly(nullptr);
  simgame::stop();

  // [SECTION] The table
  const auto named = [&](const char* name) -> const State& {
    return *std::find_if(states.begin(), states.end(), [&](const State& state) { return state.name == name; });
  };
  const State& empty = named(emptyFrameState);
  const State& demo = named(demoWindowState);
  const State& drag = named(dragFloatsState);
  const State& hidden = named(hiddenState);
  const State& shown = named(shownState);
  const State& hudOn = named(hudOnState);
  const State& hudDriving = named(hudDrivingState);
  std::printf("frame_bench: %d turns of %d frames per state, one plug-in called at a time; times in us per frame\n"
              "  (median and 99th percentile inside the callbacks; ImGui CPU: median NewFrame to end of Render;\n"
              "  other: the difference of the two medians, the back ends' platform and device work and the\n"
              "  plug-in's own code; draws, vertices and allocations: mean per frame; drawn as last: the\n"
              "  add-on's frames drawn from the buffers an earlier frame filled, without a lock)\n",
              turns, framesPerTurn);
  std::printf("%-42s %8s %8s %6s %-12s %7s %8s %7s %9s %7s %7s %7s\n", "state", "median", "p99", "ratio", "to",
              "ImGui", "other", "draws", "vertices", "allocs", "allocs", "drawn");
  std::printf("%-42s %8s %8s %6s %-12s %7s %8s %7s %9s %7s %7s %7s\n", "", "", "", "", "", "CPU", "", "", "", "ImGui",
              "own", "as last");
  const State* heaviest = nullptr;
  for (const State& state : states) {
    if (state.plugin != &addOn) {
      printState(state, nullptr);
      continue;
    }
    printState(state, &state == &hidden ? &empty : &demo);
    if (state.editorPage && state.skipped.empty() && (!heaviest || medianOf(state) > medianOf(*heaviest)))
      heaviest = &state;
  }

  std::printf("targets (ratios of medians in this run):\n");
  printTarget("menu hidden, HUD off / empty frame", true, medianOf(hidden) / medianOf(empty), 0.3, " x");
  printTarget("main window and user guide / demo window", true, medianOf(shown) / medianOf(demo), 0.9, " x");
  // With the car standing the HUD is the same picture every frame; while it
  // drives, the needle, the digits and the ranges' arcs change every frame.
  const bool hudMeasured = hudOn.skipped.empty();
  printTarget("HUD on, standing, menu hidden / demo window", hudMeasured,
              hudMeasured ? medianOf(hudOn) / medianOf(demo) : 0, 0.5, " x", hudOn.skipped);
  const bool hudDrivingMeasured = hudDriving.skipped.empty();
  printTarget("HUD on, driving, menu hidden / demo window", hudDrivingMeasured,
              hudDrivingMeasured ? medianOf(hudDriving) / medianOf(demo) : 0, 1.0, " x", hudDriving.skipped);
  const std::string heaviestName = heaviest ? heaviest->name.substr(std::string("VellmarEd: ").size()) : "";
  printTarget(("heaviest page (" + heaviestName + ") / demo window").c_str(), heaviest != nullptr,
              heaviest ? medianOf(*heaviest) / medianOf(demo) : 0, 1.0, " x", "no editor page");
  printTarget(("ImGui CPU part, " + heaviestName + " / 150 DragFloat").c_str(), heaviest != nullptr,
              heaviest ? median(heaviest->measured.imguiMicroseconds) / median(drag.measured.imguiMicroseconds) : 0,
              1.0, " x", "no editor page");
  const State& allocationState = hudMeasured ? hudOn : hidden;
  const double allocationFrames = allocationState.measured.totals.frames > 0 ? allocationState.measured.totals.frames : 1;
  printTarget(hudMeasured ? "own heap allocations per frame, HUD on, menu hidden"
                          : "own heap allocations per frame, menu hidden (HUD off: no HUD)",
              true, allocationState.measured.totals.ownAllocations / allocationFrames, 0, "");
  return 0;
}
