// Protected stores, call patches and pointer chains on pages of this process
// that stand in for the game's code.
#include <gtest/gtest.h>

#include <cstring>

#include "memory/memory.h"

namespace {

// Two pages of "game code", executable and read-only like the game's.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Memory::initialize();
    pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 0x2000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    // The fill has to come before VirtualProtect below, while the pages can still be written. 0xCC
    // marks untouched bytes, which lets the tests see a store that runs past its range.
    std::memset(pages, 0xCC, 0x2000);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(pages, 0x2000, PAGE_EXECUTE_READ, &old));
  }
  void TearDown() override { VirtualFree(pages, 0, MEM_RELEASE); }

  // Absolute address of an offset into the two pages, for calls that pass true as their second
  // argument.
  std::uintptr_t at(std::size_t offset) const { return reinterpret_cast<std::uintptr_t>(pages) + offset; }

  // Asks the system for the page's current protection, so the tests do not rely on what Memory
  // believes it restored.
  DWORD protectionAt(std::size_t offset) const {
    MEMORY_BASIC_INFORMATION info = {};
    VirtualQuery(pages + offset, &info, sizeof info);
    return info.Protect;
  }

  // Checks that a store left nothing open: the recorded address and size are back to 0, and both
  // pages, at 0 and 0x1000, are execute-read again, whichever of them was written.
  void expectCycleClosed(const char* what) const {
    EXPECT_EQ(Memory::protectionCycle.address, 0u) << what;
    EXPECT_EQ(Memory::protectionCycle.size, 0u) << what;
    EXPECT_EQ(protectionAt(0), static_cast<DWORD>(PAGE_EXECUTE_READ)) << what;
    EXPECT_EQ(protectionAt(0x1000), static_cast<DWORD>(PAGE_EXECUTE_READ)) << what;
  }

  std::uint8_t* pages = nullptr;
};

TEST_F(MemoryTest, WriteRawWritesTheBytesInOrderAndRestoresProtection) {
  Memory::writeRaw(at(0x10), true, 4, 0x90, 0x83, 0xF9, 0x01);
  // The comparison starts one byte before the store and ends one byte after it, so the 0xCC at
  // either end proves that exactly four bytes changed.
  const std::uint8_t expected[] = {0xCC, 0x90, 0x83, 0xF9, 0x01, 0xCC};
  EXPECT_EQ(std::memcmp(pages + 0x0F, expected, sizeof expected), 0);
  expectCycleClosed("writeRaw");
}

TEST_F(MemoryTest, WriteRawOnlyWritesTheLowByteOfEachArgument) {
  // The arguments arrive as ints and are cut to a byte each: 0x1234 leaves 0x34, and -1 leaves
  // 0xFF.
  Memory::writeRaw(at(0x20), true, 2, 0x1234, -1);
  EXPECT_EQ(pages[0x20], 0x34);
  EXPECT_EQ(pages[0x21], 0xFF);
}

TEST_F(MemoryTest, RelativeAddressesAddTheImageBase) {
  // The base is shared by the whole process, so a test that passes relative addresses sets it
  // first. Here it makes offset 0x100 mean pages + 0x100.
  Memory::baseAddress = at(0);
  // The last two bytes of the second page: 0x1FFE + 2 is 0x2000, the exact end of the allocation.
  Memory::writeRaw(0x1FFE, false, 2, 0xAB, 0xCD);
  EXPECT_EQ(pages[0x1FFE], 0xAB);
  EXPECT_EQ(pages[0x1FFF], 0xCD);
  Memory::writeCall(0x100, false, pages + 0x200);
  EXPECT_EQ(pages[0x100], 0xE8);
  expectCycleClosed("relative writes");
}

TEST_F(MemoryTest, WriteRawAcrossAPageBoundaryRestoresBothPages) {
  // Two bytes fall on each side of the boundary at 0x1000, so the store has to unprotect and
  // restore both pages.
  Memory::writeRaw(at(0xFFE), true, 4, 1, 2, 3, 4);
  const std::uint8_t expected[] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(pages + 0xFFE, expected, 4), 0);
  expectCycleClosed("page boundary");
}

TEST_F(MemoryTest, WriteValueStoresExactlyTheValuesWidth) {
  // The sites lie 16 bytes apart, so the byte after each value still holds the 0xCC fill unless
  // the store was too wide.
  Memory::writeValue<std::uint8_t>(at(0x40), 0x12);
  Memory::writeValue<std::int16_t>(at(0x50), -2);
  Memory::writeValue<std::uint32_t>(at(0x60), 0xA1B2C3D4u);
  Memory::writeValue<float>(at(0x70), 1.5f);
  EXPECT_EQ(pages[0x3F], 0xCC);
  EXPECT_EQ(pages[0x40], 0x12);
  EXPECT_EQ(pages[0x41], 0xCC);
  EXPECT_EQ(*reinterpret_cast<std::int16_t*>(pages + 0x50), -2);
  EXPECT_EQ(pages[0x52], 0xCC);
  EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(pages + 0x60), 0xA1B2C3D4u);
  EXPECT_EQ(pages[0x64], 0xCC);
  EXPECT_EQ(*reinterpret_cast<float*>(pages + 0x70), 1.5f);
  EXPECT_EQ(pages[0x74], 0xCC);
  expectCycleClosed("writeValue");
}

TEST_F(MemoryTest, WriteCallEncodesTheDisplacementFromTheNextInstruction) {
  struct Case {
    std::size_t site;
    std::intptr_t targetOffset;  // from the pages' start
  };
  // A forward call, a backward one and one to the very next instruction. From 0x100 to 0x1000 the
  // displacement is 0x1000 - 0x105 = 0xEFB, from 0x1800 to 0x10 it is -0x17F5, and from 0x300 to
  // 0x305 it is 0.
  const Case cases[] = {{0x100, 0x1000}, {0x1800, 0x10}, {0x300, 0x305}};
  for (const Case& c : cases) {
    const void* target = reinterpret_cast<const void*>(at(0) + c.targetOffset);
    Memory::writeCall(at(c.site), true, target);
    std::int32_t displacement;
    // The displacement follows the opcode at an odd address, hence the copy instead of a cast
    // pointer.
    std::memcpy(&displacement, pages + c.site + 1, 4);
    EXPECT_EQ(pages[c.site], 0xE8) << "site " << c.site;
    EXPECT_EQ(static_cast<std::intptr_t>(at(c.site)) + 5 + displacement, static_cast<std::intptr_t>(at(0) + c.targetOffset))
        << "site " << c.site;
    // The call takes five bytes, one of opcode and four of displacement, and the sixth must be
    // left as it was.
    EXPECT_EQ(pages[c.site + 5], 0xCC) << "site " << c.site;
  }
  expectCycleClosed("writeCall");
}

// Stores over two pages whose protections differ, or whose protection cannot
// be changed at all (a page reserved but never committed): each page ends
// with its own protection, and a store whose range could not be made
// writable writes nothing and says so.
TEST(MemoryProtectionTest, EachPageKeepsItsOwnProtectionAndAFailedChangeSkipsTheStore) {
  struct Case {
    const char* name;
    DWORD first, second;  // 0: reserved, not committed
    bool stored;
  };
  const Case cases[] = {
      {"code then read-only data", PAGE_EXECUTE_READ, PAGE_READONLY, true},
      {"read-only data then writable data", PAGE_READONLY, PAGE_READWRITE, true},
      {"code then a page never committed", PAGE_EXECUTE_READ, 0, false},
  };
  Memory::initialize();
  for (const Case& c : cases) {
    // Only address space is reserved here. Pages are committed one by one below, which lets a case
    // leave its second page without memory.
    auto* pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 0x2000, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(pages, nullptr) << c.name;
    DWORD old;
    for (int page = 0; page < 2; ++page) {
      const DWORD protection = page == 0 ? c.first : c.second;
      if (protection == 0) continue;
      ASSERT_NE(VirtualAlloc(pages + page * 0x1000, 0x1000, MEM_COMMIT, PAGE_READWRITE), nullptr) << c.name;
      std::memset(pages + page * 0x1000, 0xCC, 0x1000);
      ASSERT_TRUE(VirtualProtect(pages + page * 0x1000, 0x1000, protection, &old)) << c.name;
    }
    // Two bytes before the second page, so the four-byte stores and the five-byte call all reach
    // into both pages.
    const std::uintptr_t site = reinterpret_cast<std::uintptr_t>(pages) + 0xFFE;
    EXPECT_EQ(Memory::writeRaw(site, true, 4, 1, 2, 3, 4), c.stored) << c.name;
    // In the failing case these bytes lie on a page that could have been made writable, yet they
    // must stay 0xCC: a store is done whole or not at all.
    EXPECT_EQ(pages[0xFFE], c.stored ? 1 : 0xCC) << c.name;
    EXPECT_EQ(pages[0xFFF], c.stored ? 2 : 0xCC) << c.name;
    EXPECT_EQ(Memory::writeValue<std::uint32_t>(site, 0xA1B2C3D4u), c.stored) << c.name;
    EXPECT_EQ(Memory::writeCall(site, true, pages), c.stored) << c.name;
    // The call is the last of the three stores at this site, so its opcode is what remains there.
    EXPECT_EQ(pages[0xFFE], c.stored ? 0xE8 : 0xCC) << c.name;
    for (int page = 0; page < 2; ++page) {
      MEMORY_BASIC_INFORMATION info = {};
      VirtualQuery(pages + page * 0x1000, &info, sizeof info);
      const DWORD protection = page == 0 ? c.first : c.second;
      // A page that is only reserved has no protection of its own to compare, so its state is
      // checked instead.
      if (protection != 0)
        EXPECT_EQ(info.Protect, protection) << c.name << ", page " << page;
      else
        EXPECT_EQ(info.State, static_cast<DWORD>(MEM_RESERVE)) << c.name << ", page " << page;
    }
    // The cycle has to be closed after a refused change as well as after a finished store.
    EXPECT_EQ(Memory::protectionCycle.address, 0u) << c.name;
    EXPECT_EQ(Memory::protectionCycle.size, 0u) << c.name;
    VirtualFree(pages, 0, MEM_RELEASE);
  }
}

// A chain of records: base -> a, a+0x7C -> b, b+0x108 -> c.
TEST(ReadPointerTest, FollowsChainsAndStopsAtNullLinks) {
  Memory::baseAddress = 0x400000;
  alignas(4) std::uint8_t a[0x200] = {}, b[0x200] = {}, c[0x10] = {};
  // Writes a link as the four bytes of a 32-bit address, so the records have to lie where 32 bits
  // can reach them.
  auto link = [](std::uint8_t* record, std::size_t offset, const void* to) {
    const std::uint32_t value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(to));
    std::memcpy(record + offset, &value, 4);
  };
  std::uint32_t base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(a));
  link(a, 0x7C, b);
  link(b, 0x108, c);
  const std::uintptr_t baseAddr = reinterpret_cast<std::uintptr_t>(&base);
  const std::uintptr_t aAddr = reinterpret_cast<std::uintptr_t>(a);
  const std::uintptr_t cAddr = reinterpret_cast<std::uintptr_t>(c);

  EXPECT_EQ(Memory::readPointer(baseAddr, true, 0), aAddr) << "no offsets: the pointer at the base";
  // With one offset only the base is read: the result is a + 0x10, and nothing is loaded from
  // there.
  EXPECT_EQ(Memory::readPointer(baseAddr, true, 1, 0x10), aAddr + 0x10) << "the last offset is only added";
  EXPECT_EQ(Memory::readPointer(baseAddr, true, 3, 0x7C, 0x108, 0x0), cAddr) << "three links";
  // The base address subtracted here is added back by readPointer, so both forms start at the same
  // variable.
  EXPECT_EQ(Memory::readPointer(baseAddr - 0x400000, false, 3, 0x7C, 0x108, 0x0), cAddr) << "relative base";

  link(b, 0x108, nullptr);
  EXPECT_EQ(Memory::readPointer(baseAddr, true, 3, 0x7C, 0x108, 0x0), 0u) << "null intermediate link";
  base = 0;
  EXPECT_EQ(Memory::readPointer(baseAddr, true, 0), 0u) << "null at the base";
  // The null has to be noticed before the offset is applied; otherwise the next read would be from
  // address 0x7C.
  EXPECT_EQ(Memory::readPointer(baseAddr, true, 2, 0x7C, 0x4), 0u) << "null at the base, with offsets";
}

}  // namespace
