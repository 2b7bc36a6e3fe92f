// The speedometer's two texts.
#pragma once

namespace Extensions::InGameMenu {

// Room for any float written with no decimals: 39 digits, a sign and the end.
constexpr int speedTextCapacity = 48;

// `padded`: the speed rounded to a whole number as "%03.0f" writes it (halves
// to the even number), at least three digits with leading zeros; `value`: the
// same as "%.0f" writes it, without them.
void formatSpeed(float speed, char (&padded)[speedTextCapacity], char (&value)[speedTextCapacity]);

}  // namespace Extensions::InGameMenu
