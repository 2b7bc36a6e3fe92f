// Shared pieces of the settings tests: captured error boxes, documents.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

namespace SettingsTest {

struct Box {
  std::string text;
  std::string caption;
};

// Every box the subsystem showed since the last clearBoxes().
extern std::vector<Box> boxes;
void captureBoxes();  // replaces Settings::showMessageBox
void clearBoxes();

// The settings of the grip example: default preferences except
// isFirstTimeUser and DisableWindowsMouse false, one car preset "Grip".
Settings::SettingsType gripExampleSettings();
extern const char* const gripExampleDocument;  // with "\n" line breaks
extern const char* const defaultDocument;        // a first run's file, "\n" line breaks

// The text of the first element with that name, or "<missing>".
std::string elementText(const std::string& document, const std::string& name);

// The document with the first occurrence of from replaced by to.
std::string replaced(std::string document, const std::string& from, const std::string& to);

}  // namespace SettingsTest
