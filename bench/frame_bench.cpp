// frame_bench hidden|shown [frames]
// Runs the shipped add-on in the simulated game and prints the median and the
// 99th percentile of the time per frame spent inside the add-on's callbacks
// (frame begin and end, and the input filters), as the hook host measures it
// around each call. "hidden": the menu hidden with Insert; "shown": a first
// run, with the main window and the user guide drawn.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "quenlock_host.h"
#include "simgame.h"

namespace {

std::string folderOfExecutable() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\'));
}

// A fresh working directory, so that the add-on starts as on a first run.
bool enterFreshWorkingDirectory() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vellmared-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return SetCurrentDirectoryA(folder.c_str());
}

double percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[i];
}

}  // namespace

int main(int argc, char** argv) {
  const bool hidden = argc > 1 && std::strcmp(argv[1], "hidden") == 0;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 2500;
  if (!enterFreshWorkingDirectory()) return 1;

  simgame::Options options;
  options.pluginFolder = folderOfExecutable() + "\\..\\game";
  if (!simgame::start(options)) {
    std::fprintf(stderr, "frame_bench: the game did not start\n");
    return 1;
  }
  const QuenlockHostInterface* host = nullptr;
  const bool ready = simgame::waitUntil([&] {
    host = simgame::hookHost();
    return host && host->di8ExtensionCount() == 2;
  }, 30000);
  if (!ready) {
    std::fprintf(stderr, "frame_bench: the add-on did not start\n");
    return 1;
  }
  if (hidden) {
    PostMessageA(simgame::window(), WM_KEYUP, VK_INSERT, 0xC0000001);
  }
  simgame::waitFrames(60);  // fonts built, windows laid out, the first-run save done

  std::vector<double> samples;
  std::uint64_t lastFrame = host->stats().frames;
  while (static_cast<int>(samples.size()) < frames) {
    simgame::waitFrames(1);
    const QuenlockHostStats stats = host->stats();
    if (stats.frames == lastFrame) continue;
    lastFrame = stats.frames;
    samples.push_back(stats.lastFrameCallbackSeconds * 1e6);
  }
  simgame::stop();

  std::printf("frame_bench: menu %-28s %zu frames: median %7.1f us, 99th percentile %7.1f us per frame\n",
              hidden ? "hidden" : "and user guide shown,", samples.size(), percentile(samples, 0.5),
              percentile(samples, 0.99));
  return 0;
}
