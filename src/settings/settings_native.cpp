// The native build carries the settings document only (for its tests and the
// fuzzer); there is no settings file and no message box, so errors go to
// standard error.
#include <cstdio>

#include "settings/settings.h"

namespace Settings {

namespace {
void printError(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }
}  // namespace

MessageBoxFunction showMessageBox = printError;

}  // namespace Settings
