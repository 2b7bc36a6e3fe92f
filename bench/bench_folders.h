// Where a benchmark program finds its plug-ins and does its work.
#pragma once

#include <string>

#include <windows.h>

// The folder of this program: build/win/bin/bench.
inline std::string benchProgramFolder() {
  char executable[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, executable, MAX_PATH);
  const std::string path(executable);
  return path.substr(0, path.find_last_of('\\'));
}

// The plug-in folder the build made for a benchmark (plugins/<name>).
inline std::string benchPluginFolder(const char* name) {
  return benchProgramFolder() + "\\..\\..\\plugins\\" + name;
}

// A new folder of its own under the temporary folder, named after the
// benchmark and this process, made empty: a first run, with no settings file.
inline std::string makeBenchWorkFolder(const char* name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vellmared-" + name + "-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}
