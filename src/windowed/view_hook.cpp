// The hook on the game's per-view aspect computation, and the variables that
// the game's view code reads through its patched operands (windowed_mode.h).
//
// The game calls the hook from its per-view routine with the view number in
// ECX and compares ECX with 1 right after the call, so the hook is written in
// assembly: it must leave every register but EAX as it found it.
#include "windowed/windowed_mode.h"

namespace WindowedMode {

std::atomic<float> aspectCorrection{1.0f};
float viewOperandA = 1.0f;
float viewOperandB = 0.5f;
float viewOperandC = 1.0f;
std::uint32_t fixedOperand = 0x4010;
std::atomic<bool> resizePending{false};

// The hook reads aspectCorrection as a plain 32-bit float.
static_assert(sizeof(std::atomic<float>) == sizeof(float) && std::atomic<float>::is_always_lock_free);

// The hook's results, loaded onto the x87 stack (1.0 comes from fld1).
[[gnu::used]] const float viewAspectUsual asm("vellmaredViewAspectUsual") = 0.75f;
[[gnu::used]] const float viewAspectNarrow asm("vellmaredViewAspectNarrow") = 0.4f;

}  // namespace WindowedMode

// By view number v (unsigned):
//   1 or 4        A = aspectCorrection, B = 0.6, C = 1.25; result 0.75
//   3             A = 1.0, B = 0.5, C = 1.0;                result 0.4
//   0, 2, 5..10   A = 1.0, B = 0.5, C = 1.0;                result 0.75
//   above 10      A = 1.0, B = 0.5, C = 1.0;                result 1.0
// The operands are stored as their single-precision bit patterns:
// 1.0 = 0x3F800000, 0.5 = 0x3F000000, 0.6 = 0x3F19999A, 1.25 = 0x3FA00000.
extern "C" __attribute__((naked)) void viewAspectHook() {
  asm(".intel_syntax noprefix\n"
      "  mov eax, ecx\n"  // the view number goes back in EAX
      "  cmp eax, 1\n"
      "  je 1f\n"
      "  cmp eax, 4\n"
      "  je 1f\n"
      "  mov dword ptr [vellmaredViewOperandA], 0x3F800000\n"
      "  mov dword ptr [vellmaredViewOperandB], 0x3F000000\n"
      "  mov dword ptr [vellmaredViewOperandC], 0x3F800000\n"
      "  cmp eax, 3\n"
      "  je 2f\n"
      "  cmp eax, 10\n"
      "  ja 3f\n"
      "  fld dword ptr [vellmaredViewAspectUsual]\n"
      "  ret\n"
      "1:\n"  // views 1 and 4 follow the window's ratio
      "  push dword ptr [vellmaredAspectCorrection]\n"
      "  pop dword ptr [vellmaredViewOperandA]\n"
      "  mov dword ptr [vellmaredViewOperandB], 0x3F19999A\n"
      "  mov dword ptr [vellmaredViewOperandC], 0x3FA00000\n"
      "  fld dword ptr [vellmaredViewAspectUsual]\n"
      "  ret\n"
      "2:\n"
      "  fld dword ptr [vellmaredViewAspectNarrow]\n"
      "  ret\n"
      "3:\n"
      "  fld1\n"
      "  ret\n"
      ".att_syntax prefix\n");
}
