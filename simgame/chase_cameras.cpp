// The chase cameras, the nitrous widening and the camera routine
// (chase_cameras.h).
#include "chase_cameras.h"

#include <cstring>
#include <stdexcept>

#include <windows.h>

#include "game_memory.h"
#include "game_options.h"

namespace simgame {
namespace {

using memory::ActiveView;
using memory::CameraDirector;
using memory::ChaseCameraRecord;

constexpr const char* startTitles[cameras::cameraCount] = {"BUMPER", "HOOD", "NEAR", "FAR", "HIGH", "DRIFT", "CHASE"};
// Storage for titles the tests give; the game owns its names.
char titleStorage[cameras::cameraCount][64];

// The game allocates these when it builds its cameras; fixed storage is enough.
CameraDirector director;
ActiveView view;
ChaseCameraRecord records[cameras::cameraCount];

// The game's camera step remembers the index it last followed; -2 is never a
// camera index, so the first step always picks a record.
std::int32_t followedIndex = -2;
ChaseCameraRecord* inUse = nullptr;
cameras::BrokenLink brokenLink = cameras::BrokenLink::none;

// Writes the chain as the broken link says.
void linkChain() {
  view.camera = brokenLink == cameras::BrokenLink::camera ? nullptr : inUse;
  director.view = brokenLink == cameras::BrokenLink::view ? nullptr : &view;
  memory::at<CameraDirector*>(memory::cameraDirectorPointer) =
      brokenLink == cameras::BrokenLink::director ? nullptr : &director;
}

bool isCameraIndex(std::int32_t index) { return index >= 0 && index < cameras::cameraCount; }

}  // namespace

// Each camera gets values of its own, so that a mix-up of two records shows.
// The game keeps its follow distance negative: the camera sits behind the car.
ChaseCameraRecord cameras::startValues(int index) {
  const float i = float(index);
  ChaseCameraRecord r;
  std::memset(&r, 0xA5, sizeof r);  // the bytes around the fields: the game's, never touched
  r.springStiffness[0] = 0.25f + 0.05f * i;
  r.springStiffness[1] = 0.5f + 0.05f * i;
  r.yawDegrees[0] = 1.5f * i - 3.0f;
  r.yawDegrees[1] = 2.0f;
  r.followDistance[0] = -(6.0f + 1.5f * i);
  r.followDistance[1] = -(9.0f + 1.5f * i);
  r.fieldOfView[0] = 60.0f + 5.0f * i;
  r.fieldOfView[1] = 70.0f + 5.0f * i;
  r.eyeHeight[0] = 1.25f + 0.5f * i;
  r.eyeHeight[1] = 2.5f + 0.5f * i;
  r.pitchDegrees[0] = 4.0f - i;
  r.pitchDegrees[1] = 8.0f;
  r.title = startTitles[index];
  r.rollsWithCar[0] = std::uint8_t(index % 2);
  r.rollsWithCar[1] = 0;
  r.playerCanPick[0] = 1;
  r.playerCanPick[1] = 0;
  return r;
}

void memory::placeChaseCameras() {
  std::memset(&director, 0, sizeof director);
  std::memset(&view, 0, sizeof view);
  for (int i = 0; i < cameras::cameraCount; ++i) records[i] = cameras::startValues(i);
  followedIndex = -2;
  inUse = nullptr;
  brokenLink = cameras::BrokenLink::none;
  cameras::followCameraIndex();

  at<std::int16_t>(nitrousViewWidening) = cameras::startNitrousViewWidening;

  // fld dword ptr [ecx+0x2DC]; ret
  const std::uint8_t code[] = {0xD9, 0x81, 0xDC, 0x02, 0x00, 0x00, 0xC3};
  writeCode(cameraRoutine, code);
}

void memory::protectNitrousViewWidening() {
  DWORD previous = 0;
  if (!VirtualProtect(reinterpret_cast<void*>(nitrousViewWidening), sizeof(std::int16_t), PAGE_READONLY, &previous))
    throw std::runtime_error("VirtualProtect of the nitrous widening's page failed");
}

void cameras::followCameraIndex() {
  const std::int32_t index = options::record().chaseCamera;
  if (index != followedIndex) {
    followedIndex = index;
    inUse = isCameraIndex(index) ? &records[index] : nullptr;
  }
  linkChain();
}

memory::ChaseCameraRecord& cameras::record(int index) { return records[index]; }
memory::ChaseCameraRecord* cameras::current() { return inUse; }

void cameras::setTitle(int index, const char* title) {
  if (title == nullptr) {
    records[index].title = nullptr;
    return;
  }
  std::strncpy(titleStorage[index], title, sizeof titleStorage[index] - 1);
  titleStorage[index][sizeof titleStorage[index] - 1] = 0;
  records[index].title = titleStorage[index];
}

void cameras::setBrokenLink(BrokenLink link) {
  brokenLink = link;
  linkChain();
}

std::int16_t cameras::nitrousViewWidening() { return memory::at<std::int16_t>(memory::nitrousViewWidening); }

std::uint32_t cameras::cameraRoutineBytes() { return memory::at<std::uint32_t>(memory::cameraRoutine); }

}  // namespace simgame
