// The HUD's size on the display: it is laid out for a 1280 x 720 display and
// scaled by whichever side is the shorter for the display's shape, to no less
// than the smallest scale; its two fonts follow.
#pragma once

constexpr float hudDesignWidth = 1280.0f;
constexpr float hudDesignHeight = 720.0f;
constexpr float smallestHudScale = 0.6f;

// The HUD's scale for a display size.
float hudScaleForDisplay(float displayWidth, float displayHeight);
// The HUD fonts' text scale for a HUD scale.
constexpr float hudFontScaleFor(float hudScale) { return 0.8f * hudScale; }
// Sets the text scale of the HUD's two fonts for a display size.
void setHudFontScales(float displayWidth, float displayHeight);
