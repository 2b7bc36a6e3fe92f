// simgame.exe: runs the simulated game until its window is closed or for a
// number of frames.
//
//   simgame.exe [--plugins DIR] [--size WxH] [--frames N] [--screenshot PATH]
//               [--hookhost-late MS] [--threads 1|3]
//
// --plugins DIR        folder of the *.asi plug-ins (default: the exe's folder)
// --size WxH           client size (default 1280x720)
// --frames N           quit after N frames (default: run until the window closes)
// --screenshot PATH    write the last frame to a PNG file (needs --frames)
// --hookhost-late MS   load Quenlock.asi only MS milliseconds after the start
// --threads 1|3        the game's work on one thread (default), or its window,
//                      frames and input each on their own
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "simgame.h"

namespace {

struct CommandLine {
  simgame::Options options;
  long long frames = 0;  // 0: until the window closes
  std::string screenshotPath;
  long hookHostLateMs = -1;  // -1: at start
};

bool parseNumber(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool parseSize(const char* text, simgame::Options& options) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  long long width, height;
  if (!parseNumber(std::string(text, x).c_str(), 64, 16384, width) || !parseNumber(x + 1, 64, 16384, height))
    return false;
  options.clientWidth = int(width);
  options.clientHeight = int(height);
  return true;
}

// One option with its value; false when it is unknown or its value is wrong.
bool parseOption(const std::string& name, const char* value, CommandLine& line) {
  long long number = 0;
  if (name == "--plugins") {
    line.options.pluginFolder = value;
    return true;
  }
  if (name == "--size") return parseSize(value, line.options);
  if (name == "--frames") {
    if (!parseNumber(value, 1, 1LL << 40, number)) return false;
    line.frames = number;
    return true;
  }
  if (name == "--screenshot") {
    line.screenshotPath = value;
    return !line.screenshotPath.empty();
  }
  if (name == "--threads") {
    if (std::strcmp(value, "1") != 0 && std::strcmp(value, "3") != 0) return false;
    line.options.threaded = value[0] == '3';
    return true;
  }
  if (name == "--hookhost-late") {
    if (!parseNumber(value, 0, 24LL * 3600 * 1000, number)) return false;
    line.hookHostLateMs = long(number);
    line.options.loadHookHostLate = true;
    return true;
  }
  return false;
}

bool parseCommandLine(int argc, char** argv, CommandLine& line) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !parseOption(argv[i], argv[i + 1], line)) {
      std::fprintf(stderr, "simgame: bad option or value: %s\n", argv[i]);
      return false;
    }
  }
  if (!line.screenshotPath.empty() && line.frames == 0) {
    std::fprintf(stderr, "simgame: --screenshot needs --frames\n");
    return false;
  }
  return true;
}

void printUsage() {
  std::fprintf(stderr,
               "usage: simgame.exe [--plugins DIR] [--size WxH] [--frames N] [--screenshot PATH]"
               " [--hookhost-late MS] [--threads 1|3]\n");
}

// Runs the frames; returns the exit code.
int play(const CommandLine& line) {
  const auto started = std::chrono::steady_clock::now();
  bool hookHostPending = line.hookHostLateMs >= 0;
  const auto lastFrameBefore = [&] { return line.frames == 0 || simgame::frameCount() + 1 < std::uint64_t(line.frames); };
  while (simgame::running() && lastFrameBefore()) {
    simgame::waitFrames(1);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    if (hookHostPending && elapsed >= std::chrono::milliseconds(line.hookHostLateMs)) {
      hookHostPending = false;
      if (!simgame::loadHookHost()) std::fprintf(stderr, "simgame: could not load Quenlock.asi\n");
    }
  }
  if (line.screenshotPath.empty()) return 0;
  if (simgame::screenshot(line.screenshotPath)) return 0;
  std::fprintf(stderr, "simgame: could not write %s\n", line.screenshotPath.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (!parseCommandLine(argc, argv, line)) {
    printUsage();
    return 2;
  }
  simgame::setWaitLimit(0);  // a player may leave a message box open as long as they like
  if (!simgame::start(line.options)) {
    std::fprintf(stderr, "simgame: could not create the game window or its Direct3D 9 device\n");
    return 1;
  }
  const int result = play(line);
  simgame::stop();
  return result;
}
