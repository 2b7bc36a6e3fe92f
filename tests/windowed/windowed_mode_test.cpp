// The resolution values, the view hooks and the resize handler, called
// directly on the simulated game's memory map (no game thread runs). The view
// hook is called through the game's patched routine by a small trampoline
// that loads the view number into ECX and records every register afterwards.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "game_locations.h"
#include "game_memory.h"
#include "memory/memory.h"
#include "protection_recorder.h"
#include "windowed/windowed_mode.h"
#include "windowed_mode.h"

namespace {

namespace game = windowed_test::game_locations;
namespace simulation = simgame::memory;
using game::currentResolution;
using windowed_test::Cycle;
using windowed_test::describe;
using windowed_test::ProtectionRecorder;

// Copies the object representation, so floats can be compared bit for bit. A plain float
// comparison would call 0.0 and -0.0 equal, and its failure message could round away a difference
// in the last bit.
std::uint32_t bitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Uses memcpy because many of the addresses passed in are operands inside instructions, which need
// not be 4-byte aligned. The address must be mapped and readable, as nothing here checks it.
std::uint32_t wordAt(std::uintptr_t address) {
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const void*>(address), 4);
  return word;
}

// A resolution record's first 20 bytes: what lies before the width, the
// width, the two bytes between, the height.
using RecordStart = std::array<std::uint8_t, game::heightOffset + 4>;
// Follows two levels of indirection: the table holds 4-byte pointers, and the pointer at entry * 4
// leads to the record. The entry must therefore hold a real record pointer, because 20 bytes are
// read through it without a check.
RecordStart recordStart(int table, int entry) {
  RecordStart bytes;
  std::memcpy(bytes.data(), reinterpret_cast<const void*>(wordAt(game::resolutionPointerTables[table] + entry * 4)),
              bytes.size());
  return bytes;
}

// Both sides of a comparison go through this, so a mismatch prints as bit patterns such as
// 0x44555555 instead of decimal integers.
std::string hex(std::uint32_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

// Gives the protection of the page that holds the address. The structure starts zeroed, so a
// failed query yields 0, which matches no real protection constant.
DWORD protectionAt(std::uintptr_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info);
  return info.Protect;
}

class WindowedModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(recorder.problem.empty()) << recorder.problem;
    simulation::setUp();
    // A case that resized without the device reset that follows leaves the
    // restore due; every case starts as the add-on does, with none due.
    WindowedMode::resizePending.store(false);
    Memory::initialize();
    ASSERT_EQ(Memory::baseAddress, 0x400000u);
    recorder.clear();  // the game's own set-up
  }

  // Every cycle since the last call, checked to be well formed.
  std::vector<Cycle> cycles() {
    std::vector<Cycle> taken = recorder.takeCycles();
    EXPECT_TRUE(recorder.problem.empty()) << recorder.problem;
    return taken;
  }

  // The code region's pages keep the game's protection after the stores.
  void expectCodeProtected(std::uintptr_t address) {
    EXPECT_EQ(protectionAt(address), static_cast<DWORD>(PAGE_EXECUTE_READ)) << hex(address);
  }

  ProtectionRecorder recorder;
};

//-----------------------------------------------------------------------------
// [SECTION] Resolution values
//-----------------------------------------------------------------------------

struct ResolutionCase {
  const char* name;
  // The size handed to applyResolution. It is floating point, so a case can include fractions of a
  // pixel, while the records below hold integers.
  float width, height;
  std::int32_t recordWidth, recordHeight;
  // Expected single-precision bit patterns. For 1280 x 720 the correction is (4/3) / (16/9) =
  // 0.75, the picture width 480 * 16/9 = 853.3333 and its reciprocal 0.001171875. scaleS is
  // 0.00234375, whose reciprocal is the half width 426.66666, and the margins add and subtract
  // 130.
  std::uint32_t aspectCorrection, pictureWidth, reciprocalRatioScaled, scaleS, halfWidth, plusMargin, minusMargin;
};
// In this order every value differs from the one before it (the first from
// the game's shipped 640 x 480 values).
const ResolutionCase resolutionCases[] = {
    // 0.75, 853.3333, 0.001171875, 0.00234375, 426.66666, 556.6666, 296.66666
    {"1280 x 720", 1280, 720, 1280, 720, 0x3F400000, 0x44555555, 0x3A99999A, 0x3B19999A, 0x43D55555, 0x440B2AAA,
     0x43945555},
    // 1.0, 640, 0.0015625, 0.0031250003, d = 319.99997 (from s, not 320), 449.99997, 189.99997
    {"800 x 600", 800, 600, 800, 600, 0x3F800000, 0x44200000, 0x3ACCCCCD, 0x3B4CCCCE, 0x439FFFFF, 0x43E0FFFF,
     0x433DFFFE},
    // fractions of a pixel are truncated in the records
    {"1919.75 x 1080.5", 1919.75f, 1080.5f, 1919, 1080, 0x3F401D29, 0x445534F4, 0x3A99B0EE, 0x3B19B0EE, 0x43D534F3,
     0x440B1A7A, 0x439434F3},
};

// The cases run one after another on the same memory, so a value that applyResolution failed to
// update would still hold the previous case's number. Comparing bits catches an error of one unit
// in the last place: in the 800 x 600 case the half width is 0x439FFFFF, where exactly 320 would
// be 0x43A00000.
TEST_F(WindowedModeTest, ResolutionValuesAreSinglePrecisionAtEveryAddress) {
  for (const ResolutionCase& c : resolutionCases) {
    applyResolution(c.width, c.height);
    for (int table = 0; table < 2; ++table) {
      EXPECT_EQ(currentResolution(table).width, c.recordWidth) << c.name << ", table " << table;
      EXPECT_EQ(currentResolution(table).height, c.recordHeight) << c.name << ", table " << table;
    }
    EXPECT_EQ(hex(bitsOf(WindowedMode::aspectCorrection.load())), hex(c.aspectCorrection)) << c.name;
    EXPECT_EQ(hex(wordAt(game::ratioTimes480)), hex(c.pictureWidth)) << c.name;
    EXPECT_EQ(hex(wordAt(game::reciprocalRatioScaled)), hex(c.reciprocalRatioScaled)) << c.name;
    EXPECT_EQ(hex(wordAt(game::scaleS)), hex(c.scaleS)) << c.name;
    // The same number is stored at several separate addresses. One missed copy would leave the
    // game mixing two resolutions, so each site is read on its own.
    for (std::uintptr_t site : game::dSites)
      EXPECT_EQ(hex(wordAt(site)), hex(c.halfWidth)) << c.name << " at " << hex(site);
    for (std::uintptr_t site : game::dPlus130Sites)
      EXPECT_EQ(hex(wordAt(site)), hex(c.plusMargin)) << c.name << " at " << hex(site);
    for (std::uintptr_t site : game::dMinus130Sites)
      EXPECT_EQ(hex(wordAt(site)), hex(c.minusMargin)) << c.name << " at " << hex(site);
  }
}

TEST_F(WindowedModeTest, OnlyTheCurrentEntryOfEachTableChanges) {
  const int entries = simulation::displayModeCount;
  const int current = int(wordAt(game::currentResolutionIndex));
  std::vector<RecordStart> before;
  // The snapshots are stored table by table, so the record of a given table and entry sits at
  // table * entries + entry. The check below relies on this order.
  for (int table = 0; table < 2; ++table)
    for (int entry = 0; entry < entries; ++entry) before.push_back(recordStart(table, entry));
  applyResolution(1280, 720);
  const std::int32_t width = 1280, height = 720;
  for (int table = 0; table < 2; ++table) {
    for (int entry = 0; entry < entries; ++entry) {
      RecordStart expected = before[std::size_t(table * entries + entry)];
      if (entry == current) {
        // Only these eight bytes may differ from the snapshot. The bytes before the width and the
        // two between width and height must survive, even though the store's protection cycle
        // spans them.
        std::memcpy(&expected[game::widthOffset], &width, 4);
        std::memcpy(&expected[game::heightOffset], &height, 4);
      }
      EXPECT_EQ(recordStart(table, entry), expected) << "table " << table << ", entry " << entry;
    }
  }
}

// Compares the complete list of protection cycles, so an extra, missing, merged or reordered store
// fails the test. Changing the order of stores in applyResolution means changing this list too.
TEST_F(WindowedModeTest, EveryResolutionStoreIsItsOwnProtectionCycleInOrder) {
  applyResolution(1280, 720);
  // A record's width and height share one cycle of 10 bytes: 4 for the width, 2 between them and 4
  // for the height. The other values are single 4-byte stores.
  std::vector<Cycle> expected = {
      {game::currentRecord(0) + game::widthOffset, 10},
      {game::currentRecord(1) + game::widthOffset, 10},
      {game::ratioTimes480, 4},
      {game::reciprocalRatioScaled, 4},
      {game::scaleS, 4},
  };
  for (std::uintptr_t site : game::dSites) expected.push_back({site, 4});
  expected.push_back({game::dPlus130Sites[0], 4});
  expected.push_back({game::dPlus130Sites[1], 4});
  expected.push_back({game::dMinus130Sites[0], 4});
  expected.push_back({game::dMinus130Sites[1], 4});
  const std::vector<Cycle> made = cycles();
  EXPECT_EQ(made, expected) << "made:     " << describe(made) << "\nexpected: " << describe(expected);
  for (std::uintptr_t site : game::dSites) {
    // A site at or past the end of the code region is not in code pages, so the execute-read
    // expectation does not apply to it.
    if (site < simulation::gameCodeEnd) expectCodeProtected(site);
  }
  for (std::uintptr_t site : game::dPlus130Sites) expectCodeProtected(site);
  // The shared cycle record must be back at zero once the last store is done, with no address or
  // size left over from it.
  EXPECT_EQ(Memory::protectionCycle.address, 0u);
  EXPECT_EQ(Memory::protectionCycle.size, 0u);
}

// The game's index names no record: past the tables, before them, or an
// entry that holds none. The records stay as they are and no protection
// cycle opens over them; the ratio's values are still written.
TEST_F(WindowedModeTest, AResolutionIndexThatNamesNoRecordWritesNoRecord) {
  const int entries = simulation::displayModeCount;
  const std::int32_t indexes[] = {100000, -1, entries};
  std::vector<RecordStart> before;
  for (int table = 0; table < 2; ++table)
    for (int entry = 0; entry < entries; ++entry) before.push_back(recordStart(table, entry));
  for (const std::int32_t index : indexes) {
    // Replaces the game's own index, which stays in place until the next pass. Used unchecked, -1
    // would fetch a pointer from 4 bytes before a table, and 100000 one from 400000 bytes into it.
    std::memcpy(reinterpret_cast<void*>(game::currentResolutionIndex), &index, 4);
    applyResolution(1280, 720);
    const std::vector<Cycle> made = cycles();
    // Stops the test here if nothing was recorded, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(made.empty()) << "index " << index;
    // Record stores normally come first, as the order test above shows. Finding the ratio's store
    // at the front therefore means that both record cycles were skipped.
    EXPECT_EQ(made.front(), (Cycle{game::ratioTimes480, 4})) << "index " << index << ": " << describe(made);
    EXPECT_EQ(hex(wordAt(game::ratioTimes480)), "0x44555555") << "index " << index;
    for (int table = 0; table < 2; ++table)
      for (int entry = 0; entry < entries; ++entry)
        EXPECT_EQ(recordStart(table, entry), before[std::size_t(table * entries + entry)])
            << "index " << index << ", table " << table << ", entry " << entry;
  }
}

//-----------------------------------------------------------------------------
// [SECTION] View hooks
//-----------------------------------------------------------------------------

TEST_F(WindowedModeTest, ViewHooksPatchTheRoutineAndRedirectTheOperands) {
  installViewHooks();
  const auto* code = reinterpret_cast<const std::uint8_t*>(game::perViewCode);
  EXPECT_EQ(code[0], 0xE8) << "a near call";
  // A near call holds a displacement relative to the end of its 5 bytes. The unsigned 32-bit sum
  // wraps, so backward calls work too: a displacement of 0xFFFFFFF0 gives the call's address + 5 -
  // 16, which is 11 bytes before the call.
  const std::uintptr_t target = game::perViewCode + 5 + wordAt(game::perViewCode + 1);
  EXPECT_EQ(hex(target), hex(reinterpret_cast<std::uintptr_t>(&viewAspectHook)));
  // The patch covers 12 bytes: 5 for the call, 4 for nop and cmp, and 3 for the nops. The final
  // 0xC3 lies just past it and must be the byte that was there before, or the routine would not
  // return.
  const std::uint8_t rest[] = {0x90, 0x83, 0xF9, 0x01, 0x90, 0x90, 0x90, 0xC3};
  EXPECT_EQ(std::memcmp(code + 5, rest, sizeof rest), 0) << "nop, cmp ecx, 1, three nops, then the game's ret";

  EXPECT_EQ(wordAt(game::operandSiteOfViewA), reinterpret_cast<std::uintptr_t>(&WindowedMode::viewOperandA));
  EXPECT_EQ(wordAt(game::operandSiteOfViewB), reinterpret_cast<std::uintptr_t>(&WindowedMode::viewOperandB));
  EXPECT_EQ(wordAt(game::operandSiteOfViewC), reinterpret_cast<std::uintptr_t>(&WindowedMode::viewOperandC));
  // Reads through two levels: the operand now holds the address of a replacement value, and that
  // value must be 0x4010.
  EXPECT_EQ(hex(wordAt(wordAt(game::operandSiteOfFixed))), "0x4010");
  // 0xD8 0x0D encodes fmul with a 32-bit absolute address as its operand. The address starts two
  // bytes into the instruction, hence the comparison at site - 2; only the address may change.
  const std::uint8_t operandOpcodes[][2] = {{0xD8, 0x0D}, {0xD8, 0x0D}, {0xD8, 0x0D}};
  const std::uintptr_t floatSites[] = {game::operandSiteOfViewA, game::operandSiteOfViewB, game::operandSiteOfViewC};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(floatSites[i] - 2), operandOpcodes[i], 2), 0)
        << "the instruction around " << hex(floatSites[i]) << " keeps its opcode";

  const std::vector<Cycle> expected = {
      {game::perViewCode, 5},        {game::perViewCode + 5, 4},    {game::perViewCode + 9, 3},
      {game::operandSiteOfViewA, 4},   {game::operandSiteOfViewB, 4},   {game::operandSiteOfViewC, 4},
      {game::operandSiteOfFixed, 4},
  };
  const std::vector<Cycle> made = cycles();
  EXPECT_EQ(made, expected) << "made:     " << describe(made) << "\nexpected: " << describe(expected);
  for (const Cycle& c : expected) expectCodeProtected(c.address);
}

// What the patched routine left behind, for one view number.
struct HookCall {
  std::uint32_t view;  // in: ECX
  std::uint32_t eax, ecx, edx, ebx, esi, edi, ebp, flags;
  float st0;
  std::uint16_t statusBefore, statusAfter;  // x87 status words around the call
};
// The trampoline's assembly addresses these fields by literal offsets. Adding, removing or
// reordering a field must fail to compile here rather than let the assembly write into the wrong
// members.
static_assert(offsetof(HookCall, eax) == 4 && offsetof(HookCall, flags) == 32 && offsetof(HookCall, st0) == 36);
static_assert(offsetof(HookCall, statusBefore) == 40 && offsetof(HookCall, statusAfter) == 42);

// These repeat the literals in the assembly below, so change both together. Each register gets a
// different value, which exposes a swap between two registers as well as a lost one.
constexpr std::uint32_t edxSentinel = 0x11111111, ebxSentinel = 0x22222222, esiSentinel = 0x33333333,
                        ediSentinel = 0x44444444, ebpSentinel = 0x55555555;

// void __cdecl callViewRoutine(HookCall* call): calls the game's routine at
// 0x6CF4EA with call->view in ECX and sentinels in EDX, EBX, ESI, EDI, EBP,
// then stores every register, the flags and st(0) (popped) into *call.
extern "C" __attribute__((naked)) void callViewRoutine(HookCall*) {
  // The function is naked, so the assembly manages the whole stack. After four pushes the argument
  // is at esp+20: 16 saved bytes plus the 4-byte return address. The pointer is pushed again to
  // survive the call, which may change EAX. Afterwards pushfd comes first, to capture the flags as
  // the routine left them; with the flags and EAX pushed, the pointer is at esp+8. The second
  // status word is read before fstp, because the pop would move the top of the x87 stack again.
  asm(".intel_syntax noprefix\n"
      "  push ebp\n"
      "  push ebx\n"
      "  push esi\n"
      "  push edi\n"
      "  mov eax, [esp+20]\n"
      "  push eax\n"
      "  fnstsw word ptr [eax+40]\n"
      "  mov ecx, [eax]\n"
      "  mov edx, 0x11111111\n"
      "  mov ebx, 0x22222222\n"
      "  mov esi, 0x33333333\n"
      "  mov edi, 0x44444444\n"
      "  mov ebp, 0x55555555\n"
      "  mov eax, 0x6CF4EA\n"
      "  call eax\n"
      "  pushfd\n"
      "  push eax\n"
      "  mov eax, [esp+8]\n"
      "  pop dword ptr [eax+4]\n"
      "  pop dword ptr [eax+32]\n"
      "  mov [eax+8], ecx\n"
      "  mov [eax+12], edx\n"
      "  mov [eax+16], ebx\n"
      "  mov [eax+20], esi\n"
      "  mov [eax+24], edi\n"
      "  mov [eax+28], ebp\n"
      "  fnstsw word ptr [eax+42]\n"
      "  fstp dword ptr [eax+36]\n"
      "  add esp, 4\n"
      "  pop edi\n"
      "  pop esi\n"
      "  pop ebx\n"
      "  pop ebp\n"
      "  ret\n"
      ".att_syntax prefix\n");
}

// The index of the x87 stack's top register occupies bits 11 to 13 of the status word.
int x87Top(std::uint16_t status) { return (status >> 11) & 7; }

// Reads the float as the game's instruction would, through the address held in its operand. This
// shows both that the operand is redirected and that the hook stored the right value there.
float operandThroughSite(std::uintptr_t site) { return *reinterpret_cast<const float*>(wordAt(site)); }

TEST_F(WindowedModeTest, TheHookAnswersEveryViewThroughThePatchedRoutine) {
  installViewHooks();
  struct Size {
    float width, height;
  };
  // 21:9 gives views 1 and 4 an aspect correction of 0.5625; 4:3 one of 1.0.
  const Size sizes[] = {{2560, 1080}, {800, 600}};
  std::vector<std::uint32_t> views;
  for (std::uint32_t v = 0; v <= 12; ++v) views.push_back(v);
  // The largest unsigned value must be treated as above 10. A signed comparison in the hook would
  // see -1 and give the result for low views instead.
  views.push_back(0xFFFFFFFFu);
  for (const Size& size : sizes) {
    applyResolution(size.width, size.height);
    const float correction = WindowedMode::aspectCorrection.load();
    for (std::uint32_t v : views) {
      const bool wide = v == 1 || v == 4;
      const float expectedA = wide ? correction : 1.0f;
      const float expectedB = wide ? 0.6f : 0.5f;
      const float expectedC = wide ? 1.25f : 1.0f;
      // View 3 has its own result, views above 10 get 1.0 and the rest share 0.75. Views 1 and 4
      // are special only in the three operands, not in the returned value.
      const float expectedResult = v == 3 ? 0.4f : v > 10 ? 1.0f : 0.75f;
      // No view expects -7, so a hook call that leaves an operand unwritten cannot pass on a value
      // from the previous view.
      WindowedMode::viewOperandA = WindowedMode::viewOperandB = WindowedMode::viewOperandC = -7.0f;

      HookCall call = {};
      call.view = v;
      callViewRoutine(&call);
      std::ostringstream name;
      name << "view " << v << " at " << size.width << " x " << size.height;
      EXPECT_EQ(hex(bitsOf(call.st0)), hex(bitsOf(expectedResult))) << name.str();
      EXPECT_EQ(hex(bitsOf(operandThroughSite(game::operandSiteOfViewA))), hex(bitsOf(expectedA))) << name.str();
      EXPECT_EQ(hex(bitsOf(operandThroughSite(game::operandSiteOfViewB))), hex(bitsOf(expectedB))) << name.str();
      EXPECT_EQ(hex(bitsOf(operandThroughSite(game::operandSiteOfViewC))), hex(bitsOf(expectedC))) << name.str();
      EXPECT_EQ(call.eax, v) << name.str() << ": the view comes back in EAX";
      EXPECT_EQ(call.ecx, v) << name.str();
      EXPECT_EQ(call.edx, edxSentinel) << name.str();
      EXPECT_EQ(call.ebx, ebxSentinel) << name.str();
      EXPECT_EQ(call.esi, esiSentinel) << name.str();
      EXPECT_EQ(call.edi, ediSentinel) << name.str();
      EXPECT_EQ(call.ebp, ebpSentinel) << name.str();
      // 0x40 is the zero flag. The patched cmp ecx, 1 runs after the hook returns, and neither the
      // nops nor ret alter flags, so the flag is set for view 1 alone. This also requires the hook
      // to have kept ECX.
      EXPECT_EQ((call.flags & 0x40) != 0, v == 1) << name.str() << ": the game's cmp ecx, 1 after the call";
      // A push lowers the top index by one modulo 8, and adding 7 does the same without going
      // negative: from 0 it gives 7. A leaked or missing value would shift the index by a
      // different amount.
      EXPECT_EQ(x87Top(call.statusAfter), (x87Top(call.statusBefore) + 7) % 8)
          << name.str() << ": exactly one value on the x87 stack";
    }
  }
  EXPECT_EQ(hex(bitsOf(WindowedMode::aspectCorrection.load())), "0x3F800000") << "4:3 needs no correction";
}

//-----------------------------------------------------------------------------
// [SECTION] Resizing
//-----------------------------------------------------------------------------

LPARAM sizeParam(int width, int height) { return MAKELPARAM(width, height); }

// The volatile read makes the compiler load the byte on each call, since the code under test
// changes it through raw addresses.
std::uint8_t byteAt(std::uintptr_t address) { return *reinterpret_cast<const volatile std::uint8_t*>(address); }

// Walks through one full resize: the handler applies the size, clears the settled byte and
// requests a reset, and restoreAfterReset then sets the byte again. The steps share state, and
// each cycles() call drains the recorder, so their order cannot be changed freely.
TEST_F(WindowedModeTest, AResizeAppliesTheSizeAndAsksForAResetWhichRestoresTheByte) {
  ASSERT_EQ(byteAt(game::settledAfterResize), 1);
  EXPECT_EQ(resizeHandler(nullptr, WM_SIZE, SIZE_RESTORED, sizeParam(1280, 720)), 1);
  EXPECT_EQ(currentResolution(0).width, 1280);
  EXPECT_EQ(currentResolution(1).height, 720);
  EXPECT_EQ(hex(wordAt(game::dSites[0])), "0x43D55555");
  EXPECT_TRUE(WindowedMode::resizePending.load());
  EXPECT_EQ(byteAt(game::settledAfterResize), 0);
  EXPECT_EQ(byteAt(game::deviceResetWanted), 1);
  std::vector<Cycle> made = cycles();
  // Guards the iterator arithmetic below: end() - 2 is valid only with at least two cycles.
  ASSERT_GE(made.size(), 2u);
  // The two flag bytes must be the last stores, the settled byte before the reset request. The new
  // size's values are then already in place when the request becomes visible.
  const std::vector<Cycle> lastTwo(made.end() - 2, made.end());
  const std::vector<Cycle> expectedBytes = {{game::settledAfterResize, 1}, {game::deviceResetWanted, 1}};
  EXPECT_EQ(lastTwo, expectedBytes) << describe(made);
  expectCodeProtected(game::settledAfterResize);

  int width = 0, height = 0;
  ASSERT_TRUE(simulation::takeResetRequest(width, height)) << "the game sees the request";
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  restoreAfterReset(nullptr, 0);
  EXPECT_EQ(byteAt(game::settledAfterResize), 1);
  EXPECT_FALSE(WindowedMode::resizePending.load());
  EXPECT_EQ(cycles(), (std::vector<Cycle>{{game::settledAfterResize, 1}}));

  // The pending flag was cleared by the first call, so this one must leave the byte alone and open
  // no protection cycle.
  restoreAfterReset(nullptr, 0);
  EXPECT_TRUE(cycles().empty()) << "a reset no resize asked for writes nothing";

  // The handler must not skip a size it has already applied; the settled byte was restored above,
  // and it has to drop to 0 again.
  EXPECT_EQ(resizeHandler(nullptr, WM_SIZE, SIZE_RESTORED, sizeParam(1280, 720)), 1) << "the same size again";
  EXPECT_EQ(byteAt(game::deviceResetWanted), 1) << "asks for a reset again";
  EXPECT_EQ(byteAt(game::settledAfterResize), 0);
}

TEST_F(WindowedModeTest, ASizeWithoutAreaAndOtherMessagesChangeNothing) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // WM_SIZE returns 1 even when its size is ignored, while the other messages return 0.
    LRESULT result;
  };
  const Case cases[] = {
      {"minimised", WM_SIZE, SIZE_MINIMIZED, sizeParam(0, 0), 1},
      {"no width", WM_SIZE, SIZE_RESTORED, sizeParam(0, 720), 1},
      {"no height", WM_SIZE, SIZE_RESTORED, sizeParam(1280, 0), 1},
      {"WM_MOVE", WM_MOVE, 0, sizeParam(1280, 720), 0},
      {"WM_SIZING", WM_SIZING, WMSZ_RIGHT, 0, 0},
      {"WM_EXITSIZEMOVE", WM_EXITSIZEMOVE, 0, 0, 0},
  };
  // The baseline is whatever set-up left behind. No case may change it, so it is read once before
  // the loop.
  const std::uint32_t halfWidth = wordAt(game::dSites[0]);
  const float correction = WindowedMode::aspectCorrection.load();
  for (const Case& c : cases) {
    EXPECT_EQ(resizeHandler(nullptr, c.message, c.wParam, c.lParam), c.result) << c.name;
    // Stricter than comparing values: writing back an identical number would leave memory
    // unchanged but still record a cycle.
    EXPECT_TRUE(cycles().empty()) << c.name << ": no store";
    EXPECT_EQ(wordAt(game::dSites[0]), halfWidth) << c.name;
    EXPECT_EQ(WindowedMode::aspectCorrection.load(), correction) << c.name;
    EXPECT_FALSE(WindowedMode::resizePending.load()) << c.name;
    EXPECT_EQ(byteAt(game::settledAfterResize), 1) << c.name;
    EXPECT_EQ(byteAt(game::deviceResetWanted), 0) << c.name;
  }
}

}  // namespace
