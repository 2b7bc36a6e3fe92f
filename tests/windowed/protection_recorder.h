// Records the protection cycles that code in this program makes: the
// program's import of VirtualProtect is pointed at a recorder while a
// ProtectionRecorder lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windowed_test {

struct Cycle {
  std::uintptr_t address;
  std::uint32_t size;
  bool operator==(const Cycle& other) const { return address == other.address && size == other.size; }
};
std::string describe(const std::vector<Cycle>& cycles);

class ProtectionRecorder {
 public:
  ProtectionRecorder();
  ~ProtectionRecorder();
  ProtectionRecorder(const ProtectionRecorder&) = delete;
  ProtectionRecorder& operator=(const ProtectionRecorder&) = delete;

  // The cycles since the last call: each a VirtualProtect to
  // PAGE_EXECUTE_READWRITE directly followed by one that puts the same range
  // back to the protection it had. Any other pattern fails the test and is
  // described in `problem`.
  std::vector<Cycle> takeCycles();
  // Forgets the calls so far and any problem with them.
  void clear();
  std::string problem;
};

}  // namespace windowed_test
