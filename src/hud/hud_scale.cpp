#include "hud/hud_scale.h"

#include <algorithm>

#include "overlay/font_scale.h"
#include "overlay/overlay.h"

float hudScaleForDisplay(float displayWidth, float displayHeight) {
  const float scale = std::min(displayWidth / hudDesignWidth, displayHeight / hudDesignHeight);
  return scale < smallestHudScale ? smallestHudScale : scale;
}

void setHudFontScales(float displayWidth, float displayHeight) {
  const float fontScale = hudFontScaleFor(hudScaleForDisplay(displayWidth, displayHeight));
  setFontTextScale(hudSmallFont, fontScale);
  setFontTextScale(hudLargeFont, fontScale);
}
