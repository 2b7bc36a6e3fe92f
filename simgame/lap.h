// The player's car driving laps: with Options::driveLap the game moves its
// speed, engine speed and nitrous fill along one fixed 24-second lap, once
// per frame. Without it nothing changes them after start, so tests set them
// with plain stores.
//
// The lap: four gears up to 18 s, each revving from 5,500 to 11,200
// ten-thousandths of the redline (past the redline at every shift), the
// nitrous burning from full at 6 s to empty at 16 s, then braking and
// refilling until the lap starts again.
#pragma once

namespace simgame::lap {

constexpr float lapSeconds = 24.0f;

// What the game writes at a moment of the lap.
struct Moment {
  float speed;          // metres per second
  float revsOfRedline;  // ten-thousandths of the redline
  float nitrousFill;    // 0..1
};
Moment momentAt(float lapTime);

// Set from the options when the game starts.
void setDriving(bool driving);
// Moves the lap on by `seconds` and writes its moment into game memory (only
// while driving); part of world::advance.
void advance(float seconds);
// Jumps to `lapTime` (taken modulo the lap) for the next frame; between frames.
void setLapTime(float lapTime);
float lapTime();

}  // namespace simgame::lap
