// The lap (lap.h).
#include "lap.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// Must come before dinput.h, which chooses the interface version it declares from this value.
#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

#include "dashboard.h"
#include "game_memory.h"

namespace simgame::lap {
namespace {

bool isDriving = false;
float currentTime = 0.0f;


// Gear changes, in seconds from the start of the lap; the last one ends the
// acceleration.
constexpr float gearEnds[] = {3.0f, 6.5f, 11.2f, 18.0f};
constexpr float shiftRevs = 5500.0f, peakRevs = 11200.0f;
constexpr float launchRevs = 2000.0f;
constexpr float accelerationEnd = 18.0f;
constexpr float rollingSpeed = 8.0f, speedGain = 54.0f, speedTimeConstant = 7.0f;
constexpr float boostStart = 6.0f, boostEnd = 16.0f;

// Climbs quickly at first and flattens towards 62 m/s: 8 at the start, about 42 after 7 s and
// about 58 at 18 s.
float accelerationSpeed(float t) { return rollingSpeed + speedGain * (1.0f - std::exp(-t / speedTimeConstant)); }

float revsAt(float t) {
  float gearStart = 0.0f;
  for (float gearEnd : gearEnds) {
    if (t < gearEnd) {
      const float from = gearStart == 0.0f ? launchRevs : shiftRevs;
      return from + (peakRevs - from) * (t - gearStart) / (gearEnd - gearStart);
    }
    gearStart = gearEnd;
  }
  // Braking: down from 9,000 to 2,500 over the rest of the lap.
  const float braking = (t - accelerationEnd) / (lapSeconds - accelerationEnd);
  return 9000.0f - 6500.0f * braking;
}

float nitrousAt(float t) {
  if (t < boostStart) return 1.0f;
  if (t < boostEnd) return 1.0f - (t - boostStart) / (boostEnd - boostStart);
  // Refills from 0 at 16 s to 1 at the end of the lap, which meets the full tank the next lap
  // starts with.
  return (t - boostEnd) / (lapSeconds - boostEnd);
}

// The keyboard-driven car.
bool isDrivenFromKeyboard = false;
// Atomic because readPedals may run on another thread than driveFromKeyboard.
std::atomic<bool> accelerating{false}, braking{false}, boosting{false};
float drivenSpeed = 0.0f, drivenFill = 1.0f;
constexpr float pull = 7.0f, boostPull = 6.0f, brakePower = 16.0f, rollingDrag = 0.8f, topSpeed = 90.0f;
constexpr float gearSpeed = 18.0f, gearCount = 5.0f, idleRevs = 1500.0f;
constexpr float burnPerSecond = 0.12f, refillPerSecond = 0.05f;

void driveFromKeyboard(float seconds) {
  const bool boost = boosting && drivenFill > 0.0f;
  float acceleration = -rollingDrag;
  if (accelerating) acceleration += pull;
  if (braking) acceleration -= brakePower;
  if (boost) acceleration += boostPull;
  // The lower bound keeps drag and brakes from pushing a standing car backwards.
  drivenSpeed = std::clamp(drivenSpeed + acceleration * seconds, 0.0f, topSpeed);
  drivenFill = std::clamp(drivenFill + (boost ? -burnPerSecond : refillPerSecond) * seconds, 0.0f, 1.0f);

  // Each gear revs from the shift point to the peak across its 18 m/s.
  const float gear = std::min(std::floor(drivenSpeed / gearSpeed), gearCount - 1.0f);
  const float inGear = std::min((drivenSpeed - gear * gearSpeed) / gearSpeed, 1.2f);
  float revs = (gear == 0.0f ? launchRevs : shiftRevs) + (peakRevs - shiftRevs) * inGear;
  if (drivenSpeed < 0.5f && !accelerating) revs = idleRevs;

  memory::at<float>(memory::playerCarSpeed) = drivenSpeed;
  dashboard::engine().revsOfRedline = revs;
  dashboard::nitrous().fill = drivenFill;
}

}  // namespace

Moment momentAt(float lapTime) {
  // fmod keeps the sign of its first argument, so adding a lap and reducing again brings negative
  // times into range: -1 becomes 23, and 50 becomes 2.
  const float t = std::fmod(std::fmod(lapTime, lapSeconds) + lapSeconds, lapSeconds);
  float speed = accelerationSpeed(t < accelerationEnd ? t : accelerationEnd);
  if (t >= accelerationEnd) {
    const float braking = (t - accelerationEnd) / (lapSeconds - accelerationEnd);
    // Blends from the speed reached at 18 s down to rollingSpeed, where the next lap begins, so
    // the speed doesn't jump at the wrap.
    speed += (rollingSpeed - speed) * braking;
  }
  return {speed, revsAt(t), nitrousAt(t)};
}

void setDriving(bool driving) { isDriving = driving; }

void setDrivingFromKeyboard(bool driving) { isDrivenFromKeyboard = driving; }

void readPedals(const std::uint8_t (&keys)[256]) {
  // DirectInput sets the high bit of a key's byte while it is down.
  const auto held = [&](int code) { return (keys[code] & 0x80) != 0; };
  accelerating = held(DIK_UP) || held(DIK_W);
  braking = held(DIK_DOWN) || held(DIK_S);
  boosting = held(DIK_SPACE);
}

void advance(float seconds) {
  // The keyboard takes precedence over the fixed lap, whose time then stands still.
  if (isDrivenFromKeyboard) return driveFromKeyboard(seconds);
  if (!isDriving) return;
  currentTime = std::fmod(currentTime + seconds, lapSeconds);
  const Moment moment = momentAt(currentTime);
  memory::at<float>(memory::playerCarSpeed) = moment.speed;
  dashboard::engine().revsOfRedline = moment.revsOfRedline;
  dashboard::nitrous().fill = moment.nitrousFill;
}

// Only stores the time; game memory follows at the next advance, which first adds its own seconds.
void setLapTime(float lapTime) { currentTime = std::fmod(std::fmod(lapTime, lapSeconds) + lapSeconds, lapSeconds); }
float lapTime() { return currentTime; }

}  // namespace simgame::lap
