// memory_bench [frames]
// Peak resident memory of the simulated game's process, run for 600 frames
// (or `frames`) in a fresh working folder, with no add-on, with a plain Dear
// ImGui 1.86 plug-in that shows the library's demo window, and with the
// shipped VellmarEd.asi, each at a 1920 x 1080 and a 3840 x 2160 client area.
// Each run is its own process started from its own plug-in folder
// (plugins/memory/<name>, the hook host beside each plug-in). The peak is the
// process's peak working set, asked for while it runs; under Wine that is
// the resident memory of the Unix process, so it counts what the Direct3D
// implementation keeps for the device's resources too.
//
// Then the targets, and whether each holds in this run: the add-on's extra
// memory at 1920 x 1080 at most the demo-window plug-in's plus 8 MB, and at
// 3840 x 2160 at most its own at 1920 x 1080 plus 8 MB.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>
#include <psapi.h>

#include "bench_folders.h"

namespace {

struct Setup {
  const char* name;    // the column's heading
  const char* folder;  // under plugins/memory
};
const Setup setups[] = {
    {"no add-on", "none"},
    {"demo-window add-on", "demo-window"},
    {"VellmarEd", "vellmared"},
};
constexpr int setupCount = 3;

struct Client {
  int width, height;
};
const Client clients[] = {{1920, 1080}, {3840, 2160}};
constexpr int clientCount = 2;

constexpr double megabyte = 1024.0 * 1024.0;
constexpr double allowanceMegabytes = 8.0;

// Runs the game once; the peak working set in bytes, 0 when the run failed.
double peakOfRun(const std::string& game, const std::string& plugins, const Client& client, int frames,
                 const std::string& workFolder) {
  CreateDirectoryA(workFolder.c_str(), nullptr);
  std::string commandLine = "\"" + game + "\" --plugins \"" + plugins + "\" --size " + std::to_string(client.width) +
                            "x" + std::to_string(client.height) + " --frames " + std::to_string(frames);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, workFolder.c_str(), &startup,
                      &process)) {
    std::fprintf(stderr, "memory_bench: could not start %s\n", game.c_str());
    return 0;
  }
  // The peak only grows; the last look before the process ends has it.
  SIZE_T peak = 0;
  for (;;) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters) && counters.PeakWorkingSetSize > peak)
      peak = counters.PeakWorkingSetSize;
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (exitCode != 0) {
    std::fprintf(stderr, "memory_bench: %s ended with code %lu\n", commandLine.c_str(), exitCode);
    return 0;
  }
  return double(peak);
}

void printTarget(const char* what, double value, double limit) {
  std::printf("  %-62s %7.1f MB  <= %7.1f MB  %s\n", what, value, limit,
              value <= limit ? "holds" : "DOES NOT HOLD");
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  const std::string game = benchProgramFolder() + "\\..\\game\\simgame.exe";
  const std::string plugins = benchPluginFolder("memory") + "\\";
  const std::string work = makeBenchWorkFolder("memory-bench");

  double peaks[clientCount][setupCount] = {};
  for (int c = 0; c < clientCount; ++c) {
    for (int s = 0; s < setupCount; ++s) {
      const std::string folder = work + "\\" + setups[s].folder + "-" + std::to_string(clients[c].width);
      peaks[c][s] = peakOfRun(game, plugins + setups[s].folder, clients[c], frames, folder) / megabyte;
      if (peaks[c][s] == 0) return 1;
    }
  }

  std::printf("memory: peak resident memory of the game's process, %d frames, MB (extra over no add-on)\n", frames);
  std::printf("  %-10s", "client");
  for (const Setup& setup : setups) std::printf("  %-22s", setup.name);
  std::printf("\n");
  for (int c = 0; c < clientCount; ++c) {
    const std::string client = std::to_string(clients[c].width) + "x" + std::to_string(clients[c].height);
    std::printf("  %-10s  %-22.1f", client.c_str(), peaks[c][0]);
    for (int s = 1; s < setupCount; ++s) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.1f (+%.1f)", peaks[c][s], peaks[c][s] - peaks[c][0]);
      std::printf("  %-22s", cell);
    }
    std::printf("\n");
  }
  const double demoExtra = peaks[0][1] - peaks[0][0];
  const double ownExtraSmall = peaks[0][2] - peaks[0][0];
  const double ownExtraLarge = peaks[1][2] - peaks[1][0];
  std::printf("targets (extra memory of the add-on in this run):\n");
  printTarget("1920x1080: VellmarEd's extra <= demo-window add-on's + 8 MB", ownExtraSmall,
              demoExtra + allowanceMegabytes);
  printTarget("3840x2160: VellmarEd's extra <= its own at 1920x1080 + 8 MB", ownExtraLarge,
              ownExtraSmall + allowanceMegabytes);
  return 0;
}
