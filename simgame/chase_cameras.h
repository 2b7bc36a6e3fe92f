// The game's chase cameras. The game keeps one record per chase camera; the
// one it renders with hangs at the end of a chain from 0x919774: the camera
// director, its +0x7C the active view, the view's +0x108 the record in use.
// Each frame the game makes the record of the options record's camera index
// the one in use. Beside them: how far the view widens while nitrous burns
// (a 16-bit value on a page the game keeps read-only) and the first bytes of
// a camera routine in game code.
//
// [SECTION] Memory map (addresses and records)
// [SECTION] The cameras (tests rename records and break the chain)
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// pointer: the camera director; null until the game has built its cameras.
constexpr std::uintptr_t cameraDirectorPointer = 0x919774;
// int16: the field-of-view widening under nitrous, in the game's own units.
// Its page is read-only.
constexpr std::uintptr_t nitrousViewWidening = 0x91112C;
// Game code: a camera routine that starts with fld dword ptr [ecx+0x2DC].
constexpr std::uintptr_t cameraRoutine = 0x6B6890;

// One chase camera. Every value comes as a pair; the game keeps both.
struct ChaseCameraRecord {
  std::uint32_t header[2];
  float springStiffness[2];  // 0x08
  std::uint32_t gap10[2];
  float yawDegrees[2];  // 0x18: swing around the car
  std::uint32_t gap20[2];
  float followDistance[2];  // 0x28
  std::uint32_t gap30[2];
  float fieldOfView[2];  // 0x38
  std::uint32_t gap40[2];
  float eyeHeight[2];  // 0x48
  std::uint32_t gap50[2];
  float pitchDegrees[2];  // 0x58
  const char* title;      // 0x60: the camera's name, owned by the game
  std::uint32_t gap64[2];
  std::uint8_t rollsWithCar[2];  // 0x6C
  std::uint8_t gap6E[8];
  std::uint8_t playerCanPick[2];  // 0x76
  std::uint8_t gap78[8];
};
static_assert(offsetof(ChaseCameraRecord, springStiffness) == 0x08);
static_assert(offsetof(ChaseCameraRecord, yawDegrees) == 0x18);
static_assert(offsetof(ChaseCameraRecord, followDistance) == 0x28);
static_assert(offsetof(ChaseCameraRecord, fieldOfView) == 0x38);
static_assert(offsetof(ChaseCameraRecord, eyeHeight) == 0x48);
static_assert(offsetof(ChaseCameraRecord, pitchDegrees) == 0x58);
static_assert(offsetof(ChaseCameraRecord, title) == 0x60);
static_assert(offsetof(ChaseCameraRecord, rollsWithCar) == 0x6C);
static_assert(offsetof(ChaseCameraRecord, playerCanPick) == 0x76);
static_assert(sizeof(ChaseCameraRecord) == 0x80);

struct ActiveView {
  std::uint8_t gap000[0x108];
  ChaseCameraRecord* camera;  // 0x108: the record in use; null between races
  std::uint8_t gap10C[0x14];
};
static_assert(offsetof(ActiveView, camera) == 0x108);

struct CameraDirector {
  std::uint8_t gap00[0x7C];
  ActiveView* view;  // 0x7C
  std::uint8_t gap80[0x20];
};
static_assert(offsetof(CameraDirector, view) == 0x7C);

// Builds director, view and records, puts the game's nitrous widening and the
// camera routine in place; part of setUp(), after the options record.
void placeChaseCameras();
// Makes the nitrous widening's page read-only; the last step of setUp().
void protectNitrousViewWidening();

}  // namespace simgame::memory

namespace simgame::cameras {

// --- [SECTION] The cameras ---------------------------------------------------
// The game's cameras, by camera index. Any other index has no record: the
// view's pointer is null while it is selected.
constexpr int cameraCount = 7;
// The widening the game starts with.
constexpr std::int16_t startNitrousViewWidening = 1000;

// The game's per-frame step: when the options record's camera index changed,
// the record of that index becomes the one in use. Called by world::advance.
void followCameraIndex();

// The record of a camera index (0 .. cameraCount - 1), and the one in use.
memory::ChaseCameraRecord& record(int index);
memory::ChaseCameraRecord* current();
// The values a record starts with (its title included).
memory::ChaseCameraRecord startValues(int index);

// Gives a record another name; null leaves it without one. Call between
// frames (runOnGameThread) while plug-ins run.
void setTitle(int index, const char* title);

// Which link of the chain from 0x919774 is null. Takes effect at once.
enum class BrokenLink {
  none,      // director -> view -> record
  director,  // the pointer at 0x919774 is null
  view,      // the director's +0x7C is null
  camera,    // the view's +0x108 is null
};
void setBrokenLink(BrokenLink link);

// The game's nitrous widening, and the four bytes at the camera routine.
std::int16_t nitrousViewWidening();
std::uint32_t cameraRoutineBytes();  // little-endian: D9 81 DC 02 reads 0x02DC81D9

}  // namespace simgame::cameras
