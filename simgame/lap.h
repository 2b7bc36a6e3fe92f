// The player's car driving laps: with Options::driveLap the game moves its
// speed, engine speed and nitrous fill along one fixed 24-second lap, once
// per frame. Without it nothing changes them after start, so tests set them
// with plain stores.
//
// The lap: four gears up to 18 s, each revving from 5,500 to 11,200
// ten-thousandths of the redline (past the redline at every shift), the
// nitrous burning from full at 6 s to empty at 16 s, then braking and
// refilling until the lap starts again.
//
// Driven from the keyboard instead, the car speeds up while Up or W is held,
// brakes while Down or S is, and rolls to a stop on its own; Space burns the
// nitrous for extra pull, and the tank refills while it is let go. The engine
// runs through five gears of 18 m/s each.
#pragma once

#include <cstdint>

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
// Set from the options when the game starts: the keyboard drives the car.
void setDrivingFromKeyboard(bool driving);
// The keyboard state the game read (DirectInput scan codes, after the
// plug-ins' filters); any thread.
void readPedals(const std::uint8_t (&keys)[256]);

// Moves the lap (or the keyboard-driven car) on by `seconds` and writes its
// moment into game memory (only while driving); part of world::advance.
void advance(float seconds);
// Jumps to `lapTime` (taken modulo the lap) for the next frame; between frames.
void setLapTime(float lapTime);
float lapTime();

}  // namespace simgame::lap
