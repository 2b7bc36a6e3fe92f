// The player car and the tuning routines (player_car.h).
//
// The routines record into the simulation's own memory (below the game's
// image), never into game addresses. Like a routine of the game that a foreign
// caller jumps into, they keep none of the caller's registers but ESP: EAX,
// EBX, ECX, EDX, ESI, EDI and EBP come back overwritten, so a caller that does
// not save its registers around them breaks.
#include "player_car.h"

#include <initializer_list>

#include "game_memory.h"
#include "simgame.h"

namespace simgame {
namespace {

using car::recordCapacity;
using car::TuningApplyCall;
using memory::CarRecord;

static_assert((recordCapacity & (recordCapacity - 1)) == 0, "the routines index their records with a mask");

// What the routines write and read; the machine code holds these addresses.
struct Records {
  std::uint32_t sourceCallCount;
  std::uint32_t applyCallCount;
  std::uint8_t applyRemovesArguments;
  std::uint8_t sourceReturnsNull;
  std::uint32_t sourceArguments[recordCapacity];
  TuningApplyCall applyCalls[recordCapacity];
};
Records records;

// The game's tuning object and player car record (the game allocates them; a
// fixed place is enough here).
alignas(16) std::uint8_t tuningObjectStorage[0x100];
CarRecord raceCarStorage;

std::uint32_t address(const volatile void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Machine code, assembled by hand: opcode bytes and little-endian operands.
class Code {
 public:
  Code& bytes(std::initializer_list<std::uint8_t> list) {
    code.insert(code.end(), list);
    return *this;
  }
  Code& word(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) code.push_back(std::uint8_t(value >> shift));
    return *this;
  }
  // Overwrites every general register but ESP (and EAX when `keepEax`).
  Code& wreckRegisters(bool keepEax) {
    if (!keepEax) bytes({0xB8}).word(0xBAD000AA);  // mov eax, imm32
    bytes({0xB9}).word(0xBAD000CC);                // mov ecx, imm32
    bytes({0xBA}).word(0xBAD000DD);                // mov edx, imm32
    bytes({0xBB}).word(0xBAD000BB);                // mov ebx, imm32
    bytes({0xBD}).word(0xBAD000BE);                // mov ebp, imm32
    bytes({0xBE}).word(0xBAD0005E);                // mov esi, imm32
    bytes({0xBF}).word(0xBAD000DE);                // mov edi, imm32
    return *this;
  }
  void placeAt(std::uintptr_t routine) const { memory::writeCode(routine, code.data(), code.size()); }

 private:
  std::vector<std::uint8_t> code;
};

// 0x627400 findTuning(int kind), cdecl: keeps `kind` in the next source
// record, counts the call and returns the tuning object in EAX (null while the
// switch says so).
void placeTuningSource() {
  Code code;
  code.bytes({0xA1}).word(address(&records.sourceCallCount))      // mov eax, [sourceCallCount]
      .bytes({0x89, 0xC2})                                         // mov edx, eax
      .bytes({0x81, 0xE2}).word(recordCapacity - 1)                // and edx, capacity - 1
      .bytes({0x8B, 0x4C, 0x24, 0x04})                             // mov ecx, [esp+4]      ; kind
      .bytes({0x89, 0x0C, 0x95}).word(address(records.sourceArguments))  // mov [sourceArguments+edx*4], ecx
      .bytes({0x40})                                               // inc eax
      .bytes({0xA3}).word(address(&records.sourceCallCount))       // mov [sourceCallCount], eax
      .wreckRegisters(false)
      .bytes({0xB8}).word(address(tuningObjectStorage))            // mov eax, tuningObject
      .bytes({0x80, 0x3D}).word(address(&records.sourceReturnsNull)).bytes({0x00})  // cmp byte [sourceReturnsNull], 0
      .bytes({0x74, 0x02})                                         // je +2
      .bytes({0x31, 0xC0})                                         // xor eax, eax
      .bytes({0xC3});                                              // ret
  code.placeAt(memory::findTuningRoutine);
}

// 0x625840 setTuning(flag, tuning), object in ECX: keeps the object, both
// arguments and the seven floats at `tuning` in the next apply record, counts
// the call, and returns with ret 8 or plain ret as the variant switch says.
void placeTuningApply() {
  static_assert(sizeof(TuningApplyCall) == 40 && offsetof(TuningApplyCall, tuning) == 12);
  Code code;
  code.bytes({0xA1}).word(address(&records.applyCallCount))        // mov eax, [applyCallCount]
      .bytes({0x89, 0xC2})                                         // mov edx, eax
      .bytes({0x81, 0xE2}).word(recordCapacity - 1)                // and edx, capacity - 1
      .bytes({0x6B, 0xD2, 0x28})                                   // imul edx, edx, 40
      .bytes({0x81, 0xC2}).word(address(records.applyCalls))       // add edx, applyCalls
      .bytes({0x89, 0x0A})                                         // mov [edx], ecx         ; object
      .bytes({0x8B, 0x5C, 0x24, 0x04})                             // mov ebx, [esp+4]       ; first
      .bytes({0x89, 0x5A, 0x04})                                   // mov [edx+4], ebx
      .bytes({0x8B, 0x74, 0x24, 0x08})                             // mov esi, [esp+8]       ; tuning
      .bytes({0x89, 0x72, 0x08})                                   // mov [edx+8], esi
      .bytes({0x8D, 0x7A, 0x0C})                                   // lea edi, [edx+12]
      .bytes({0xB9}).word(7)                                       // mov ecx, 7
      .bytes({0xFC})                                               // cld
      .bytes({0xF3, 0xA5})                                         // rep movsd              ; the seven floats
      .bytes({0x40})                                               // inc eax
      .bytes({0xA3}).word(address(&records.applyCallCount))        // mov [applyCallCount], eax
      .wreckRegisters(false)
      .bytes({0x80, 0x3D}).word(address(&records.applyRemovesArguments)).bytes({0x00})  // cmp byte [applyRemovesArguments], 0
      .bytes({0x74, 0x03})                                         // je +3
      .bytes({0xC2, 0x08, 0x00})                                   // ret 8
      .bytes({0xC3});                                              // ret
  code.placeAt(memory::setTuningRoutine);
}

// The routines write behind the compiler's back: read their words afresh.
std::uint32_t readRecorded(const std::uint32_t& word) {
  asm volatile("" ::: "memory");
  return word;
}

// The kept records of `count` calls, oldest first.
template <typename T>
std::vector<T> keptRecords(const T (&ring)[recordCapacity], std::uint32_t count) {
  const std::uint32_t kept = count < recordCapacity ? count : recordCapacity;
  std::vector<T> result;
  result.reserve(kept);
  for (std::uint32_t i = count - kept; i != count; ++i) {
    result.push_back(ring[i & (recordCapacity - 1)]);
  }
  return result;
}

CarRecord*& carPointer() { return memory::at<CarRecord*>(memory::raceCarPointer); }

}  // namespace

void memory::placePlayerCar() {
  placeTuningSource();
  placeTuningApply();
  records.applyRemovesArguments = 1;
  records.sourceReturnsNull = 0;
  at<CarRecord*>(raceCarPointer) = nullptr;
}

void car::startRace() {
  runOnGameThread([] {
    raceCarStorage = CarRecord{};
    raceCarStorage.mass = startMass;
    raceCarStorage.inverseMass = startInverseMass;
    raceCarStorage.raisedOnApply = startRaisedOnApply;
    carPointer() = &raceCarStorage;
  });
}

void car::removePlayerCar() {
  runOnGameThread([] { carPointer() = nullptr; });
}

memory::CarRecord* car::raceCar() {
  CarRecord* car = nullptr;
  runOnGameThread([&] { car = carPointer(); });
  return car;
}

std::uintptr_t car::tuningObject() { return reinterpret_cast<std::uintptr_t>(tuningObjectStorage); }

std::uint32_t car::tuningSourceCallCount() {
  std::uint32_t count = 0;
  runOnGameThread([&] { count = readRecorded(records.sourceCallCount); });
  return count;
}

std::uint32_t car::tuningApplyCallCount() {
  std::uint32_t count = 0;
  runOnGameThread([&] { count = readRecorded(records.applyCallCount); });
  return count;
}

std::vector<std::uint32_t> car::tuningSourceCalls() {
  std::vector<std::uint32_t> calls;
  runOnGameThread([&] { calls = keptRecords(records.sourceArguments, readRecorded(records.sourceCallCount)); });
  return calls;
}

std::vector<TuningApplyCall> car::tuningApplyCalls() {
  std::vector<TuningApplyCall> calls;
  runOnGameThread([&] { calls = keptRecords(records.applyCalls, readRecorded(records.applyCallCount)); });
  return calls;
}

void car::setApplyRemovesArguments(bool removes) {
  runOnGameThread([&] { records.applyRemovesArguments = removes ? 1 : 0; });
}

void car::setTuningSourceReturnsNull(bool returnsNull) {
  runOnGameThread([&] { records.sourceReturnsNull = returnsNull ? 1 : 0; });
}

}  // namespace simgame
