// The simulated game: the test process is the game process.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The macro has to stand before dinput.h, which reads it to choose the interface version it
// declares.
#define DIRECTINPUT_VERSION 0x0800
#include <d3d9.h>
#include <dinput.h>
#include <gtest/gtest.h>
#include <windows.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "daylight.h"
#include "game_memory.h"
#include "scene.h"
#include "simgame.h"

namespace {

namespace memory = simgame::memory;

// [SECTION] Fixture

std::string testExecutableFolder() {
  // A null module handle asks for the executable of this process. The result has no trailing
  // backslash, so callers add their own; a path without a backslash would come back whole, since
  // substr takes npos as "to the end".
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

// A plug-in folder of the case's own, with the stand-in hook host or empty.
std::string pluginFolder(bool withHookHost) {
  // The running case's name keeps the folders apart. current_test_info() is null outside a running
  // test, so this function may be called only from within one.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string folder = testExecutableFolder() + "\\simgame-plugins-" + name;
  // The folder may be left from an earlier run, in which case the creation fails and is ignored.
  // Deleting the host's copy first is what makes the folder hold no host when withHookHost is
  // false.
  CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA((folder + "\\Quenlock.asi").c_str());
  if (withHookHost) {
    const std::string built = testExecutableFolder() + "\\..\\game\\Quenlock.asi";
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The last argument, FALSE, lets the copy replace an existing file.
    EXPECT_TRUE(CopyFileA(built.c_str(), (folder + "\\Quenlock.asi").c_str(), FALSE)) << built;
  }
  return folder;
}

// Shared start and stop for the cases. The game starts from the case's body rather than from
// SetUp, because each case picks its own host, size and threading, and it is stopped after each
// case, even one that ended at a fatal failure.
class SimGame : public ::testing::Test {
 protected:
  // hookHostLate changes only when the host is loaded, not whether its file is put in the folder,
  // so a case that loads it late passes true for withHookHost as well.
  void startGame(bool withHookHost, int width = 640, int height = 360, bool hookHostLate = false,
                 bool threaded = false) {
    simgame::Options options;
    options.threaded = threaded;
    options.clientWidth = width;
    options.clientHeight = height;
    options.pluginFolder = pluginFolder(withHookHost);
    options.loadHookHostLate = hookHostLate;
    ASSERT_TRUE(simgame::start(options));
  }
  // Some cases stop the game themselves to check what is left afterwards, so stop() also has to
  // accept being called a second time.
  void TearDown() override { simgame::stop(); }
};

// The stand-in hook host's exports, as a plug-in calls them.
template <typename Function>
Function hostExport(const char* name) {
  // GetModuleHandleA finds only a module that is already loaded and does not load it, so the
  // lookup gives null until the game has loaded the host. A missing export gives null too, and the
  // callers assert on that.
  HMODULE host = GetModuleHandleA("Quenlock.asi");
  return host ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(host, name))) : nullptr;
}
// The callback goes through as a plain pointer, so the compiler cannot check its signature against
// the index. The cases pair index 0 with a function taking the device, 2 with one taking two
// integers, and 3 with one taking the device and an integer, all __stdcall.
void addD3D9Extension(std::uint32_t index, void* callback) {
  using Add = void(__cdecl*)(std::uint32_t, void*);
  Add add = hostExport<Add>("QuenlockInternals::D3D9Extender::AddExtension");
  ASSERT_NE(add, nullptr);
  add(index, callback);
}
// The cases use kind 0 for the keyboard filter and kind 1 for the mouse filter. As with the
// Direct3D callbacks, a wrong signature would not be caught at compile time.
void addDI8Extension(int deviceKind, void* callback) {
  using Add = void(__cdecl*)(int, int, void*);
  Add add = hostExport<Add>("QuenlockInternals::DI8Extender::AddExtension");
  ASSERT_NE(add, nullptr);
  add(deviceKind, 0, callback);
}

// What the callbacks registered by a case saw, on the game thread.
struct Seen {
  // Guards all the fields below. The callbacks write from the game's threads while a case reads
  // from the test's thread, and in a threaded game the frame and keyboard callbacks come on two
  // different threads.
  std::mutex mutex;
  std::vector<std::string> events;
  // Filled together with cooperativeLevels, one entry per "after" event, so the last entries of
  // both lists belong to the same reset.
  std::vector<IDirect3DDevice9*> devices;
  std::vector<HRESULT> cooperativeLevels;
  int frames = 0;
  IDirect3DDevice9* frameDevice = nullptr;
  std::uint32_t mouseSize = 0;
  void* keyboardDevice = nullptr;
  DWORD frameThread = 0;
  // Zero means that no keyboard read has been filtered yet; Windows gives no thread the id 0, so a
  // case can wait for this to change.
  DWORD keyboardThread = 0;
};
// Global because the host's callbacks carry no context argument. Nothing clears it between cases,
// so a case that counts entries from zero or looks at the first one relies on no earlier case in
// the same process having filled those fields.
Seen seen;

void __stdcall onBeforeReset(std::uint32_t, std::uint32_t) {
  std::lock_guard<std::mutex> lock(seen.mutex);
  seen.events.push_back("before");
}
void __stdcall onAfterReset(IDirect3DDevice9* device, std::uint32_t) {
  // Asked inside the callback, since the device's state may have changed by the time the case
  // looks, and before the lock is taken, so the mutex is not held during a device call.
  const HRESULT level = device->TestCooperativeLevel();
  std::lock_guard<std::mutex> lock(seen.mutex);
  seen.events.push_back("after");
  seen.devices.push_back(device);
  seen.cooperativeLevels.push_back(level);
}
void __stdcall onFrameBegin(IDirect3DDevice9* device) {
  std::lock_guard<std::mutex> lock(seen.mutex);
  ++seen.frames;
  seen.frameDevice = device;
  seen.frameThread = GetCurrentThreadId();
}
// Presses left shift in every keyboard read.
void __stdcall keyboardFilter(void* device, std::uint32_t size, void* data) {
  // A DirectInput keyboard state is 256 bytes, one per key code, with the high bit set while the
  // key is down. The size check keeps the write inside the buffer and away from data of another
  // layout.
  if (size == 256) static_cast<std::uint8_t*>(data)[DIK_LSHIFT] = 0x80;
  std::lock_guard<std::mutex> lock(seen.mutex);
  seen.keyboardDevice = device;
  seen.keyboardThread = GetCurrentThreadId();
}
void __stdcall mouseFilter(void*, std::uint32_t size, void*) {
  std::lock_guard<std::mutex> lock(seen.mutex);
  seen.mouseSize = size;
}

// [SECTION] Memory map

TEST_F(SimGame, MemoryMapSitsAtItsFixedAddressesWithTheGamesProtections) {
  startGame(false);
  struct Case {
    const char* name;
    std::uintptr_t address;
    DWORD protection;
  };
  const Case cases[] = {
      {"start of the game code", 0x560000, PAGE_EXECUTE_READ},
      {"pause routine", 0x6050F0, PAGE_EXECUTE_READ},
      {"camera routine", 0x6B6890, PAGE_EXECUTE_READ},
      {"last code page", 0x89F000, PAGE_EXECUTE_READ},
      {"start of the game data", 0x8A0000, PAGE_READWRITE},
      {"nitrous widening", 0x91112C, PAGE_READONLY},
      {"camera root pointer", 0x919774, PAGE_READWRITE},
      {"car speed", 0x9142C8, PAGE_READWRITE},
      {"root pointer", 0x91CF90, PAGE_READWRITE},
      {"windowed flag", 0x93E84C, PAGE_READWRITE},
      {"input withheld", 0x982C50, PAGE_READWRITE},
      {"last data page", 0x9BF000, PAGE_READWRITE},
  };
  for (const Case& c : cases) {
    MEMORY_BASIC_INFORMATION info = {};
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(c.address), &info, sizeof(info)), 0u) << c.name;
    // A writable image page may be reported as copy-on-write (Wine always does).
    const DWORD protection = c.protection == PAGE_READWRITE && info.Protect == PAGE_WRITECOPY ? PAGE_READWRITE
                                                                                              : info.Protect;
    EXPECT_EQ(protection, c.protection) << c.name;
    // The allocation base shows that the address belongs to the executable's own image, and not to
    // memory reserved separately at the same place.
    EXPECT_EQ(info.AllocationBase, reinterpret_cast<void*>(0x400000)) << c.name << ": not in the image";
    EXPECT_EQ(info.Type, DWORD(MEM_IMAGE)) << c.name;
  }
  EXPECT_EQ(memory::at<std::uint8_t>(0x93E84C), 1) << "the game runs in a window";
  EXPECT_EQ(memory::at<std::uint8_t>(0x982C50), 0) << "input is not withheld";
  // The options record: the root points at a holder whose +0x10 points at it.
  const auto holder = memory::at<std::uintptr_t>(0x91CF90);
  // Each pointer is asserted before it is read through: the game lives in the test process, so
  // reading through null would take down the whole run rather than fail one case.
  ASSERT_NE(holder, 0u);
  const auto record = *reinterpret_cast<std::uintptr_t*>(holder + 0x10);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(*reinterpret_cast<std::uint8_t*>(record + 0x3B), 1) << "the speedometer shows km/h";
  EXPECT_EQ(*reinterpret_cast<std::uint8_t*>(record + 0x80), 0) << "the game's gauges are off";
  EXPECT_EQ(*reinterpret_cast<std::int32_t*>(record + 0x8C), 0) << "camera 0";
  // Comparing alone would let infinity through, so isfinite is asked as well; it also rejects NaN.
  const float speed = memory::at<float>(0x9142C8);
  EXPECT_TRUE(std::isfinite(speed) && speed >= 0.0f) << speed;
}

// The chain from 0x919774 (+0x7C, +0x108) ends at the record of the camera
// index that the options record holds; the game follows a new index at the
// next frame. Other indexes have no record.
TEST_F(SimGame, ChaseCameraChainEndsAtTheRecordOfTheCameraIndex) {
  startGame(false);
  auto pointerAt = [](std::uintptr_t address) { return *reinterpret_cast<const std::uintptr_t*>(address); };
  // Follows the chain afresh at each call and gives 0 at the first null link instead of reading
  // through it. An index without a record is therefore seen as 0, whichever link was null.
  auto currentCamera = [&]() -> std::uintptr_t {
    const std::uintptr_t director = pointerAt(0x919774);
    const std::uintptr_t view = director ? pointerAt(director + 0x7C) : 0;
    return view ? pointerAt(view + 0x108) : 0;
  };
  // Returns a reference, so the case can write the index through it. The holder and record are
  // looked up on each call rather than remembered.
  auto cameraIndex = [&]() -> std::int32_t& {
    const std::uintptr_t holder = pointerAt(0x91CF90);
    return *reinterpret_cast<std::int32_t*>(pointerAt(holder + 0x10) + 0x8C);
  };
  // The word is read in little-endian order: the first byte in memory, D9, is the lowest one, so
  // D9 81 DC 02 reads as 0x02DC81D9.
  EXPECT_EQ(memory::at<std::uint32_t>(0x6B6890), 0x02DC81D9u) << "D9 81 DC 02";
  EXPECT_NE(memory::at<std::int16_t>(0x91112C), 0) << "the game's own nitrous widening";

  std::vector<std::string> names;
  std::vector<std::uintptr_t> records;
  // Runs through the valid indexes 0 to 6, then one step past each end, 7 and -1. The final 3
  // checks that the chain recovers after an index without a record.
  for (std::int32_t index : {0, 1, 2, 3, 4, 5, 6, 7, -1, 3}) {
    // The chain is read straight after this call with no further wait, so the case relies on the
    // call returning only once the frame has taken up the new index.
    simgame::runBeforeNextFrame([&] { cameraIndex() = index; });
    const std::uintptr_t record = currentCamera();
    if (index < 0 || index > 6) {
      EXPECT_EQ(record, 0u) << "camera " << index;
      continue;
    }
    ASSERT_NE(record, 0u) << "camera " << index;
    const char* name = *reinterpret_cast<const char* const*>(record + 0x60);
    // Asserted because building a std::string from a null pointer is undefined.
    ASSERT_NE(name, nullptr) << "camera " << index;
    names.push_back(name);
    records.push_back(record);
  }
  // Seven valid indexes plus the repeated 3. Fatal, because the checks below read element 7.
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[7], names[3]) << "index 3 again";
  EXPECT_EQ(records[7], records[3]);
  // Compares each pair once, 21 in all. The first seven entries were pushed in index order, so i
  // is also the camera index; entry 7 is left out because it has to equal entry 3.
  for (std::size_t i = 0; i < 7; ++i) {
    for (std::size_t j = i + 1; j < 7; ++j) {
      EXPECT_NE(names[i], names[j]);
      EXPECT_NE(records[i], records[j]);
    }
  }
}

// The chain from 0x9B392C (+0xEC, +0x14, +0x1C) to the lighting slots ends
// in null from the link that is cut on, and is whole again once the link is
// back; a link put back before the world has loaded links nothing early. A
// slot emptied names no set until it is given its set back.
TEST_F(SimGame, DayClockChainEndsInNullAtTheCutLinkAndASlotCanLoseItsSet) {
  namespace daylight = simgame::daylight;
  using daylight::CutLink;
  // Built by hand because startGame() has no parameter for the world's loading delay.
  simgame::Options options;
  options.clientWidth = 640;
  options.clientHeight = 360;
  options.pluginFolder = pluginFolder(false);
  // Leaves time to cut a link and put it back before the world has loaded. The wait for the world
  // below has to allow longer than this.
  options.worldLoadDelayMs = 3000;
  ASSERT_TRUE(simgame::start(options));
  auto word = [](std::uintptr_t address) -> std::uintptr_t {
    return address ? *reinterpret_cast<const std::uintptr_t*>(address) : 0;
  };
  // The clock, the world, the bank and the first slot, in chain order.
  auto links = [&] {
    // The result has four entries in each case, and once one is 0 the rest are 0 too. A cut at the
    // bank, for example, gives clock, world, 0, 0.
    std::vector<std::uintptr_t> chain = {word(0x9B392C)};
    for (std::uint32_t offset : {0xECu, 0x14u, 0x1Cu}) chain.push_back(chain.back() ? word(chain.back() + offset) : 0);
    return chain;
  };
  // The cut, the putting back and the reading share one piece of work on the game thread, so no
  // frame can come between them and change the chain.
  simgame::runOnGameThread([&] {
    daylight::cutLink(CutLink::clock);
    daylight::cutLink(CutLink::none);
    EXPECT_EQ(links()[0], 0u) << "the clock was linked before the world loaded";
  });
  ASSERT_TRUE(simgame::waitUntil([] { return daylight::worldLoaded(); }, 5000));
  std::vector<std::uintptr_t> whole;
  simgame::runOnGameThread([&] { whole = links(); });
  // The whole chain is the yardstick for the checks below; with a null in it, a link that was
  // never there would pass as one put back.
  for (std::uintptr_t link : whole) ASSERT_NE(link, 0u);

  struct Case {
    CutLink cut;
    // Index into the list from links() of the first entry that the cut makes null. With the world
    // cut it is 1: entry 0 keeps its value and entries 1 to 3 are null.
    std::size_t firstNull;
  };
  const Case cases[] = {{CutLink::clock, 0}, {CutLink::world, 1}, {CutLink::bank, 2}, {CutLink::slots, 3}};
  for (const Case& c : cases) {
    std::vector<std::uintptr_t> cut, again;
    simgame::runOnGameThread([&] {
      daylight::cutLink(c.cut);
      cut = links();
      daylight::cutLink(CutLink::none);
      again = links();
    });
    for (std::size_t i = 0; i < whole.size(); ++i)
      EXPECT_EQ(cut[i], i < c.firstNull ? whole[i] : 0u) << "cut at link " << c.firstNull << ", link " << i;
    EXPECT_EQ(again, whole) << "put back at link " << c.firstNull;
  }

  // A slot takes 12 bytes, with its key in the first word and the pointer to its set at +4. Slot 2
  // therefore starts 24 bytes after the first.
  const std::uintptr_t slot2 = whole[3] + 2 * 12;
  // Both start with values that fail the checks below, so a read that did not happen cannot pass.
  std::uintptr_t emptied = 1, refilled = 0;
  simgame::runOnGameThread([&] {
    daylight::setSlotEmpty(2, true);
    emptied = word(slot2 + 4);
    daylight::setSlotEmpty(2, false);
    refilled = word(slot2 + 4);
  });
  EXPECT_EQ(emptied, 0u);
  EXPECT_EQ(refilled, reinterpret_cast<std::uintptr_t>(&daylight::set(daylight::slots[2].set)));
  EXPECT_EQ(word(slot2), daylight::slots[2].key) << "the slot kept its key";
}

TEST_F(SimGame, PauseRoutineCountsItsCallsOnAnyThread) {
  startGame(false);
  auto pauseGameplay = reinterpret_cast<void (*)()>(0x6050F0);
  // The calls are counted from here, so the check does not depend on how often the routine ran
  // earlier: two calls on the test's thread and one on the game's make three.
  const std::uint32_t before = simgame::pauseCalls();
  pauseGameplay();
  pauseGameplay();
  simgame::runOnGameThread([&] { pauseGameplay(); });
  EXPECT_EQ(simgame::pauseCalls(), before + 3);
}

// [SECTION] Frames, window and screenshot

TEST_F(SimGame, RunsFramesInAFixedWindowWithAnEmptyPluginFolder) {
  // A size other than the fixture's default, so the client size checked below can only come from
  // the options.
  startGame(false, 800, 450);
  EXPECT_GE(simgame::frameCount(), 1u);
  const std::uint64_t frames = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 5; }));
  EXPECT_TRUE(simgame::running());
  EXPECT_EQ(GetModuleHandleA("Quenlock.asi"), nullptr);
  ASSERT_NE(simgame::device(), nullptr);

  HWND window = simgame::window();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));
  // Without the threaded option the window is owned by the same thread that runs the frames.
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), simgame::gameThreadId());
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 450);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  // WS_CAPTION is made of two bits, so the masked style is compared with the whole mask; a test
  // for non-zero would pass with just some of the bits set.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0) << "the frame is not resizable";
}

TEST_F(SimGame, ScreenshotIsAPngOfTheClientSizeShowingTheScene) {
  startGame(false, 640, 360);
  const std::string path = testExecutableFolder() + "\\simgame-screenshot.png";
  // Removes the picture of an earlier run, so that a stale file cannot pass for the new one.
  DeleteFileA(path.c_str());
  ASSERT_TRUE(simgame::screenshot(path));

  int width = 0, height = 0, channels = 0;
  // The last argument asks for three channels whatever the file holds, so the pixels are packed as
  // red, green and blue; channels receives the file's own count.
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  // The default picture: sky on top, the road below it with grass beside,
  // the car on the road. The sky is drawn unlit; the rest is lit, so it is
  // told by its hue.
  using Rgb = const stbi_uc*;
  struct Case {
    const char* name;
    float x, y;  // of the client size
    bool (*looksRight)(Rgb);
  };
  // Grass needs green more than 20 above red and blue. Road has to be dark, below 110, and nearly
  // grey, with its channels less than 16 apart. The car's red has to be over twice each other
  // channel: 130, 50, 50 passes, but 130, 70, 50 does not, as 130 is below 140.
  const Case cases[] = {
      {"sky at the top", 0.5f, 0.0f,
       [](Rgb p) {
         // The colour is packed as 0xRRGGBB, so shifts by 16, 8 and 0 give red, green and blue.
         // Each channel may be off by up to 6.
         const std::uint32_t sky = simgame::scene::skyColour;
         return std::abs(p[0] - int(sky >> 16 & 0xFF)) <= 6 && std::abs(p[1] - int(sky >> 8 & 0xFF)) <= 6 &&
                std::abs(p[2] - int(sky & 0xFF)) <= 6;
       }},
      {"grass left of the road", 0.02f, 0.5f, [](Rgb p) { return p[1] > p[0] + 20 && p[1] > p[2] + 20; }},
      {"road at the bottom", 0.5f, 0.97f,
       [](Rgb p) { return std::max({p[0], p[1], p[2]}) < 110 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 16; }},
      {"car body", 0.5f, 0.58f, [](Rgb p) { return p[0] > 100 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }},
  };
  for (const Case& c : cases) {
    // Scaling by the size minus one keeps even the fraction 1 inside the picture. For the car body
    // at 640 by 360, row 208 and column 319 give the byte offset (208 * 640 + 319) * 3 = 400317.
    const stbi_uc* pixel = pixels + (int(c.y * (height - 1)) * width + int(c.x * (width - 1))) * 3;
    EXPECT_TRUE(c.looksRight(pixel)) << c.name << ": " << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                     << int(pixel[2]);
  }
  stbi_image_free(pixels);
}

// [SECTION] Device resets

TEST_F(SimGame, ResetCallsTheHostAroundItWithAUsableOrAnUnusableDevice) {
  startGame(true);
  addD3D9Extension(2, reinterpret_cast<void*>(onBeforeReset));
  addD3D9Extension(3, reinterpret_cast<void*>(onAfterReset));
  struct Case {
    const char* name;
    bool unusable;
    HRESULT cooperativeLevel;
  };
  const Case cases[] = {
      {"usable", false, D3D_OK},
      {"unusable", true, D3DERR_DEVICENOTRESET},
  };
  int resets = 0;
  for (const Case& c : cases) {
    simgame::requestReset(c.unusable);
    // Waits for exactly one more reset, so one request has to cause just one successful reset.
    ASSERT_TRUE(simgame::waitUntil([&] { return simgame::resetCount() == resets + 1; })) << c.name;
    ++resets;
    // Held only to the end of this pass. If it were still held during the next wait, the reset
    // callbacks would block on it and the reset could not finish.
    std::lock_guard<std::mutex> lock(seen.mutex);
    // Each reset adds two events, so the second one's are at index 2 and 3. Fatal, because the
    // lines below index the list.
    ASSERT_EQ(seen.events.size(), std::size_t(2 * resets)) << c.name;
    EXPECT_EQ(seen.events[2 * resets - 2], "before") << c.name;
    EXPECT_EQ(seen.events[2 * resets - 1], "after") << c.name;
    // A usable reset has to hand over the game's own device, an unusable one some other device.
    EXPECT_EQ(seen.devices.back() == simgame::device(), !c.unusable) << c.name;
    EXPECT_EQ(seen.cooperativeLevels.back(), c.cooperativeLevel) << c.name;
  }
  EXPECT_EQ(simgame::resetFailures(), 0);
  const std::uint64_t frames = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 3; })) << "the game runs on after the resets";
}

TEST_F(SimGame, ResetThatFailsIsRetriedUntilTheResourcesAreReleased) {
  startGame(true);
  addD3D9Extension(3, reinterpret_cast<void*>(onAfterReset));
  // Direct3D 9 refuses a Reset while a resource in the default pool is alive, so holding this
  // texture makes the game's resets fail until it is released.
  IDirect3DTexture9* held = nullptr;
  simgame::runOnGameThread([&] {
    simgame::device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &held, nullptr);
  });
  ASSERT_NE(held, nullptr);
  simgame::requestReset();
  // Two failures after a single request show that the game tries again by itself.
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::resetFailures() >= 2; }));
  EXPECT_EQ(simgame::resetCount(), 0);
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    // The callback also runs after a Reset that failed, which is why an entry is expected while
    // resetCount() is still 0.
    ASSERT_FALSE(seen.cooperativeLevels.empty());
    EXPECT_NE(seen.cooperativeLevels.front(), D3D_OK) << "after a failed Reset the device needs a reset";
  }
  // With the texture gone the next retry can succeed, so no second request is made.
  simgame::runOnGameThread([&] { held->Release(); });
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 1; }));
  HRESULT level = E_FAIL;
  simgame::runOnGameThread([&] { level = simgame::device()->TestCooperativeLevel(); });
  EXPECT_EQ(level, D3D_OK);
}

// [SECTION] Input

DIMOUSESTATE2 mouseState(LONG dx, LONG dy, LONG wheel, const std::uint8_t (&buttons)[8]) {
  DIMOUSESTATE2 state = {dx, dy, wheel, {}};
  // The parameter is a reference to an array, so sizeof gives its 8 bytes; for a plain pointer it
  // would give the pointer's size.
  std::memcpy(state.rgbButtons, buttons, sizeof(buttons));
  return state;
}

// The structure has no padding, three 4-byte axes and 8 button bytes making 20, so comparing raw
// bytes compares just the fields.
std::vector<std::uint8_t> bytesOf(const DIMOUSESTATE2& state) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&state);
  return std::vector<std::uint8_t>(bytes, bytes + sizeof(state));
}

TEST_F(SimGame, InputOverrideReachesTheGameUnchangedWithoutFilters) {
  startGame(false);
  std::uint8_t keys[256];
  // Holds down 86 keys, each third code from 0 to 255. Real keys would not give this pattern,
  // which is what lets the last check tell the devices' state from the override.
  for (int i = 0; i < 256; ++i) keys[i] = (i % 3 == 0) ? 0x80 : 0;
  const std::uint8_t buttons[8] = {0x80, 0, 0x80, 0, 0, 0, 0, 0x80};
  simgame::setKeyboardState(keys);
  // The three axis values differ and one is negative, so a swapped axis or a lost sign would show.
  simgame::setMouseState(5, -3, 120, buttons);
  const std::vector<std::uint8_t> expectedKeys(keys, keys + 256);
  const std::vector<std::uint8_t> expectedMouse = bytesOf(mouseState(5, -3, 120, buttons));
  ASSERT_EQ(expectedMouse.size(), 20u);
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::lastKeyboardState() == expectedKeys; }));
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::lastMouseState() == expectedMouse; }));

  simgame::clearInputOverride();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::lastKeyboardState() != expectedKeys; }))
      << "the real devices' state is read again";
}

TEST_F(SimGame, HostFiltersSeeEveryReadAndTheGameGetsWhatTheyLeave) {
  startGame(true);
  addDI8Extension(0, reinterpret_cast<void*>(keyboardFilter));
  addDI8Extension(1, reinterpret_cast<void*>(mouseFilter));
  std::uint8_t keys[256] = {};
  // Only A is set here, so left shift in the state the game got can come only from the filter,
  // while A shows that the override got through it.
  keys[DIK_A] = 0x80;
  simgame::setKeyboardState(keys);
  EXPECT_TRUE(simgame::waitUntil([] {
    // One copy serves both comparisons, so the two keys are judged on the same read.
    const std::vector<std::uint8_t> state = simgame::lastKeyboardState();
    return state[DIK_A] == 0x80 && state[DIK_LSHIFT] == 0x80;
  }));
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_NE(seen.keyboardDevice, nullptr) << "the filter gets the game's DirectInput keyboard";
  EXPECT_EQ(seen.mouseSize, sizeof(DIMOUSESTATE2));
}

// [SECTION] Hook host loaded late

TEST_F(SimGame, HookHostLoadedLateLearnsWindowAndDeviceAndGetsFrames) {
  startGame(true, 640, 360, /*hookHostLate=*/true);
  const std::uint64_t frames = simgame::frameCount();
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 3; })) << "no frames without the host";
  EXPECT_EQ(GetModuleHandleA("Quenlock.asi"), nullptr) << "not loaded at start";
  // The exports can be looked up only after this. The window and the device exist already, so the
  // host cannot have learnt of them by watching their creation.
  ASSERT_TRUE(simgame::loadHookHost());

  using GetWindow = HWND(__cdecl*)();
  using GetDevice = IDirect3DDevice9*(__cdecl*)();
  auto getWindow = hostExport<GetWindow>("QuenlockInternals::D3D9Extender::GetWindowHandle");
  auto getDevice = hostExport<GetDevice>("QuenlockInternals::D3D9Extender::GetD3D9Device");
  ASSERT_NE(getWindow, nullptr);
  ASSERT_NE(getDevice, nullptr);
  EXPECT_EQ(getWindow(), simgame::window());
  EXPECT_EQ(getDevice(), simgame::device());

  addD3D9Extension(0, reinterpret_cast<void*>(onFrameBegin));
  ASSERT_TRUE(simgame::waitUntil([] {
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.frames >= 2;
  }));
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_EQ(seen.frameDevice, simgame::device());
}

// [SECTION] Window messages

bool sawMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // All three values have to match, so the system's own messages in the list do no harm.
  for (const simgame::Message& m : simgame::gameMessages())
    if (m.message == message && m.wParam == wParam && m.lParam == lParam) return true;
  return false;
}

TEST_F(SimGame, MessagesSentOrPostedToTheWindowReachTheGamesProcedure) {
  startGame(false);
  simgame::clearGameMessages();
  SendMessageA(simgame::window(), WM_APP + 7, 11, 22);
  EXPECT_TRUE(sawMessage(WM_APP + 7, 11, 22)) << "a sent message is handled before SendMessage returns";
  PostMessageA(simgame::window(), WM_APP + 8, 33, 44);
  EXPECT_TRUE(simgame::waitUntil([] { return sawMessage(WM_APP + 8, 33, 44); }));
}

// Counts the frames whose callbacks began after the game's procedure took
// the message WM_APP + 20.
std::atomic<int> framesAfterMessage{0};
void __stdcall countFramesAfterMessage(IDirect3DDevice9*) {
  // The list is looked at as the frame begins, so a count above zero proves that the message had
  // been handled before that frame.
  if (sawMessage(WM_APP + 20, 5, 6)) ++framesAfterMessage;
}

// postMessages() returns once the game's procedure took the messages and a
// frame that began after that has run its callbacks; the mark it posts after
// them is not among the game's messages.
void expectPostedMessagesToReachAFrame() {
  addD3D9Extension(0, reinterpret_cast<void*>(countFramesAfterMessage));
  simgame::clearGameMessages();
  // Zeroed after the list is cleared: the other way round, a frame in between could still count a
  // message from before.
  framesAfterMessage = 0;
  // The message that the frame callback looks for goes last, so when it has been seen the other
  // one has been handled as well.
  ASSERT_TRUE(simgame::postMessages({{WM_APP + 21, 1, 2}, {WM_APP + 20, 5, 6}}));
  // Checked with no wait, because it is postMessages() itself that has to hold back until such a
  // frame has run.
  EXPECT_GE(framesAfterMessage.load(), 1) << "returned before a frame that began after the message";
  // Application and registered messages: only the two posted.
  std::vector<UINT> applications;
  for (const simgame::Message& m : simgame::gameMessages())
    if (m.message >= WM_APP) applications.push_back(m.message);
  EXPECT_EQ(applications, (std::vector<UINT>{WM_APP + 21, WM_APP + 20}));

  simgame::stop();
  EXPECT_FALSE(simgame::postMessages({{WM_APP + 20, 5, 6}}, 1000)) << "no frame comes after the game has ended";
}

TEST_F(SimGame, PostedMessagesReachTheNextFrameWithTheGameOnOneThread) {
  startGame(true);
  expectPostedMessagesToReachAFrame();
}

TEST_F(SimGame, PostedMessagesReachTheNextFrameWithTheGameOnThreeThreads) {
  startGame(true, 640, 360, false, /*threaded=*/true);
  expectPostedMessagesToReachAFrame();
}

// [SECTION] The game's threads

TEST_F(SimGame, ThreadedTheWindowTheFramesAndTheInputEachRunOnTheirOwnThread) {
  startGame(true, 640, 360, false, /*threaded=*/true);
  addD3D9Extension(0, reinterpret_cast<void*>(onFrameBegin));
  addDI8Extension(0, reinterpret_cast<void*>(keyboardFilter));
  HWND window = simgame::window();
  // Waits until both callbacks have run, since either thread id may be missing before that.
  ASSERT_TRUE(simgame::waitUntil([] {
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.frames > 0 && seen.keyboardThread != 0;
  }));
  const DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
  DWORD frameThread, keyboardThread;
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    frameThread = seen.frameThread;
    keyboardThread = seen.keyboardThread;
  }
  EXPECT_EQ(frameThread, simgame::gameThreadId()) << "the frame callbacks run on the game thread";
  EXPECT_EQ(keyboardThread, simgame::inputThreadId()) << "the input filters run where the input is read";
  for (DWORD thread : {windowThread, frameThread, keyboardThread}) EXPECT_NE(thread, GetCurrentThreadId());
  EXPECT_NE(windowThread, frameThread);
  EXPECT_NE(windowThread, keyboardThread);
  EXPECT_NE(frameThread, keyboardThread);

  // A frame held up (until the checks release it) holds up neither the
  // window nor the input.
  const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> holding{false};
  // runOnGameThread() does not return until its work is done, so the call gets a thread of its own
  // and the test's thread stays free to make the checks and end the hold.
  std::thread held([&] {
    simgame::runOnGameThread([&] {
      holding.store(true);
      // The limit of 20 seconds frees the game thread in the end even if the event is never set.
      WaitForSingleObject(release, 20000);
    });
  });
  // The counters below are read only once the hold has begun, so no further frame can finish after
  // them. From here to the join the checks are EXPECT: a fatal one would leave with the thread
  // still joinable, and its destructor would end the process.
  EXPECT_TRUE(simgame::waitUntil([&] { return holding.load(); })) << "the work never ran";
  const std::uint64_t frames = simgame::frameCount();
  const std::uint64_t reads = simgame::inputReadCount();
  DWORD_PTR answer = 0;
  // The call returns 0 on a timeout. Its limit of 10 seconds is shorter than the hold, so an
  // answer has to come while the frame is still held up.
  EXPECT_NE(SendMessageTimeoutA(window, WM_APP + 9, 1, 2, SMTO_NORMAL, 10000, &answer), 0)
      << "the window did not answer while a frame was held up";
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::inputReadCount() >= reads + 10; }))
      << "the input was not read while a frame was held up";
  // An unchanged count confirms that the frame stayed held throughout the two checks above.
  EXPECT_EQ(simgame::frameCount(), frames);
  SetEvent(release);
  // The join comes before the handle is closed, because the work on the game thread may still be
  // waiting on the event.
  held.join();
  CloseHandle(release);
  EXPECT_TRUE(sawMessage(WM_APP + 9, 1, 2));

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(simgame::waitUntil([] { return !simgame::running(); })) << "closing the window ends the game";
  simgame::stop();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SimGame, ClosingTheWindowEndsTheGame) {
  startGame(false);
  // The handle is kept because simgame::window() gives null once the game is stopped, while
  // IsWindow still needs the old value.
  HWND window = simgame::window();
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(simgame::waitUntil([] { return !simgame::running(); }));
  simgame::stop();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(simgame::window(), nullptr);
}

}  // namespace
