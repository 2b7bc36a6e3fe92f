// The lap (lap.h).
#include "lap.h"

#include <cmath>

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
  return (t - boostEnd) / (lapSeconds - boostEnd);
}

}  // namespace

Moment momentAt(float lapTime) {
  const float t = std::fmod(std::fmod(lapTime, lapSeconds) + lapSeconds, lapSeconds);
  float speed = accelerationSpeed(t < accelerationEnd ? t : accelerationEnd);
  if (t >= accelerationEnd) {
    const float braking = (t - accelerationEnd) / (lapSeconds - accelerationEnd);
    speed += (rollingSpeed - speed) * braking;
  }
  return {speed, revsAt(t), nitrousAt(t)};
}

void setDriving(bool driving) { isDriving = driving; }

void advance(float seconds) {
  if (!isDriving) return;
  currentTime = std::fmod(currentTime + seconds, lapSeconds);
  const Moment moment = momentAt(currentTime);
  memory::at<float>(memory::playerCarSpeed) = moment.speed;
  dashboard::engine().revsOfRedline = moment.revsOfRedline;
  dashboard::nitrous().fill = moment.nitrousFill;
}

void setLapTime(float lapTime) { currentTime = std::fmod(std::fmod(lapTime, lapSeconds) + lapSeconds, lapSeconds); }
float lapTime() { return currentTime; }

}  // namespace simgame::lap
