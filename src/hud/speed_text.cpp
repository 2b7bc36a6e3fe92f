#include "hud/speed_text.h"

#include <cstdio>

namespace Extensions::InGameMenu {

void formatSpeed(float speed, char (&padded)[speedTextCapacity], char (&value)[speedTextCapacity]) {
  std::snprintf(padded, sizeof padded, "%03.0f", double(speed));
  std::snprintf(value, sizeof value, "%.0f", double(speed));
}

}  // namespace Extensions::InGameMenu
