// The speedometer's two texts, written as "%03.0f" and "%.0f" write them.
#pragma once

namespace Extensions::InGameMenu {

constexpr int speedTextCapacity = 32;

// `padded`: the speed rounded to a whole number (halves to even), at least
// three digits with leading zeros; `value`: the same without them. Speeds
// from 0 to below 2^24 are written digit by digit; the others (negative ones,
// -0 among them, larger ones and those that are no number) through snprintf.
void formatSpeed(float speed, char (&padded)[speedTextCapacity], char (&value)[speedTextCapacity]);

}  // namespace Extensions::InGameMenu
