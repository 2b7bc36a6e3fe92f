// Saves the settings over and over through the add-on's own save code, until
// it is killed: settings_save_loop <game folder> <name of the ready event>.
// The event is set once the first save is complete. A save that fails ends
// the program with code 2, so the test can tell that from being killed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "save_loop_settings.h"

namespace {
void failOnBox(const char* text, const char* caption) {
  std::fprintf(stderr, "save loop: %s: %s\n", caption, text);
  std::fflush(stderr);
  ExitProcess(2);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: settings_save_loop <game folder> <ready event>\n");
    return 1;
  }
  Settings::showMessageBox = failOnBox;
  if (!Settings::setSettingsFolder(argv[1]))
    return 1;
  const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready == nullptr)
    return 1;
  const Settings::SettingsType both[2] = {SaveLoop::first(), SaveLoop::second()};
  for (unsigned long long count = 0;; ++count) {
    Settings::settingsType = both[count % 2];
    Settings::saveSettings();
    if (count == 0)
      SetEvent(ready);
  }
}
