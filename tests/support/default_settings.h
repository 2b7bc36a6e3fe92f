// The settings file of a first run, with "\n" line breaks: what the add-on
// writes when it finds no file. Tests of the settings and of the menu start
// from it.
#pragma once

inline constexpr const char defaultSettingsDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<VellmarEd>\n"
    "\t<Settings>\n"
    "\t\t<isFirstTimeUser>true</isFirstTimeUser>\n"
    "\t\t<Colours>\n"
    "\t\t\t<HUDColourPresets/>\n"
    "\t\t</Colours>\n"
    "\t\t<GameModificationPreferences>\n"
    "\t\t\t<PauseGameplayOnFocusLoss>true</PauseGameplayOnFocusLoss>\n"
    "\t\t\t<WindowedModePreferences>\n"
    "\t\t\t\t<EnableWindowedModeImprovements>true</EnableWindowedModeImprovements>\n"
    "\t\t\t\t<DisableAltMenu>true</DisableAltMenu>\n"
    "\t\t\t\t<DisableWindowsMouse>true</DisableWindowsMouse>\n"
    "\t\t\t</WindowedModePreferences>\n"
    "\t\t</GameModificationPreferences>\n"
    "\t\t<CameraPresets/>\n"
    "\t\t<CarConfigurationPresets/>\n"
    "\t\t<TimeOfDayLightingPresets/>\n"
    "\t</Settings>\n"
    "</VellmarEd>\n";
