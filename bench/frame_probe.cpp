// The frame benchmark's probe inside a plug-in (frame_probe.h). It counts
// every allocation of the plug-in: operator new is replaced for the whole
// module, and the widget library's allocator is pointed at counting wrappers of
// malloc and free, the library's own defaults.
#include "frame_probe.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include <windows.h>

#include "imgui.h"
#include "imgui_internal.h"

// [SECTION] Allocation counters
// ---------------------------------------------------------------------------

namespace {

// Both counters run from module load and are not reset; a recording takes its figures as the
// difference between two readings. Relaxed increments are enough, since the counts order no other
// memory.
std::atomic<std::uint64_t> ownAllocations{0};
std::atomic<std::uint64_t> imguiAllocations{0};

// A request for zero bytes becomes one byte, because malloc(0) may return null and that would be
// taken for exhausted memory and throw.
void* allocate(std::size_t size) {
  ownAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* imguiAllocate(std::size_t size, void*) {
  imguiAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void imguiFree(void* memory, void*) { std::free(memory); }

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Counts for itself instead of calling allocate, which throws on failure; here the caller gets
// null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ownAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
// Forwards to the single-object form, which does the counting, so an array allocation counts once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every form of new above takes its memory from malloc, so each form of delete must hand it to
// free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

// [SECTION] Frame recording
// ---------------------------------------------------------------------------

namespace {

constexpr int sampleCapacity = 8192;

LARGE_INTEGER counterFrequency;
// Zero until the first NewFrame after the hooks are added.
LONGLONG newFrameStart = 0;

bool recording = false;
int recordedFrames = 0;
double imguiSeconds[sampleCapacity];
std::uint64_t drawCalls = 0, vertices = 0;
std::uint64_t ownAtStart = 0, imguiAtStart = 0;

LONGLONG now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

// The draw commands the back end turns into draw calls, and the vertices.
void countDrawData(const ImDrawData* drawData) {
  if (!drawData || !drawData->Valid) return;
  for (int n = 0; n < drawData->CmdListsCount; ++n) {
    for (const ImDrawCmd& command : drawData->CmdLists[n]->CmdBuffer) {
      if (command.UserCallback == nullptr && command.ElemCount > 0) ++drawCalls;
    }
  }
  vertices += static_cast<std::uint64_t>(drawData->TotalVtxCount);
}

// Serves both hooks: the one before NewFrame stores the start time, the one after Render closes
// the frame. The clock is read before any bookkeeping, so counting the draw data stays out of the
// measured time.
void onContextHook(ImGuiContext*, ImGuiContextHook* hook) {
  if (hook->Type == ImGuiContextHookType_NewFramePre) {
    newFrameStart = now();
    return;
  }
  const LONGLONG end = now();
  if (!recording || newFrameStart == 0) return;
  // Frames past the capacity are still counted and their draw data summed; only their times are
  // dropped.
  if (recordedFrames < sampleCapacity)
    imguiSeconds[recordedFrames] = double(end - newFrameStart) / double(counterFrequency.QuadPart);
  ++recordedFrames;
  countDrawData(ImGui::GetDrawData());
}

}  // namespace

extern "C" __declspec(dllexport) void __cdecl FrameProbe_attach() {
  QueryPerformanceFrequency(&counterFrequency);
  // The context may already hold blocks from the default allocator; imguiFree can release them
  // because both use free.
  ImGui::SetAllocatorFunctions(imguiAllocate, imguiFree, nullptr);
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return;
  context->TestEngineHookItems = false;
  // AddContextHook appends a copy of the hook, so the local may go out of scope. Attaching twice
  // to one context would record each frame twice.
  for (ImGuiContextHookType type : {ImGuiContextHookType_NewFramePre, ImGuiContextHookType_RenderPost}) {
    ImGuiContextHook hook;
    hook.Type = type;
    hook.Callback = onContextHook;
    ImGui::AddContextHook(context, &hook);
  }
}

extern "C" __declspec(dllexport) void __cdecl FrameProbe_start() {
  recording = true;
  recordedFrames = 0;
  drawCalls = vertices = 0;
  ownAtStart = ownAllocations.load();
  imguiAtStart = imguiAllocations.load();
}

// The report covers every recorded frame, while the return value is the number of times copied:
// after 10000 frames with room for 8192, frames is 10000 and the result 8192.
extern "C" __declspec(dllexport) int __cdecl FrameProbe_stop(FrameProbeReport* report, double* samples, int capacity) {
  recording = false;
  report->frames = recordedFrames;
  report->drawCalls = drawCalls;
  report->vertices = vertices;
  report->ownAllocations = ownAllocations.load() - ownAtStart;
  report->imguiAllocations = imguiAllocations.load() - imguiAtStart;
  const int stored = recordedFrames < sampleCapacity ? recordedFrames : sampleCapacity;
  const int copied = stored < capacity ? stored : capacity;
  for (int i = 0; i < copied; ++i) samples[i] = imguiSeconds[i];
  return copied;
}

// [SECTION] Finding an item by its label
// ---------------------------------------------------------------------------

namespace {

char soughtLabel[128] = {};
ImGuiID lastItemId = 0;
ImRect lastItemRect;
float foundRect[4] = {};
std::atomic<bool> found{false};

}  // namespace

extern "C" __declspec(dllexport) void __cdecl FrameProbe_seek(const char* label) {
  found.store(false);
  // The last byte is never written and stays zero, so the text is always terminated; a label over
  // 127 characters is cut and cannot match. A null label leaves an empty string, which matches
  // nothing.
  std::strncpy(soughtLabel, label ? label : "", sizeof soughtLabel - 1);
  if (ImGuiContext* context = ImGui::GetCurrentContext()) context->TestEngineHookItems = label != nullptr;
}

extern "C" __declspec(dllexport) bool __cdecl FrameProbe_found(float* rectangle) {
  // Acquire pairs with the release store in the item hook, so a caller on another thread that sees
  // true also sees the complete rectangle.
  if (!found.load(std::memory_order_acquire)) return false;
  for (int i = 0; i < 4; ++i) rectangle[i] = foundRect[i];
  return true;
}

// The widget library calls these for every item while the context's
// TestEngineHookItems is set: first the item's rectangle, then its label.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, const ImRect& bb, ImGuiID id) {
  lastItemId = id;
  lastItemRect = bb;
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
  // The first match is kept until the next seek. The id check ensures that the stored rectangle
  // belongs to this item and not to one added before it.
  if (found.load() || soughtLabel[0] == 0 || id != lastItemId || !label || std::strcmp(label, soughtLabel) != 0)
    return;
  foundRect[0] = lastItemRect.Min.x;
  foundRect[1] = lastItemRect.Min.y;
  foundRect[2] = lastItemRect.Max.x;
  foundRect[3] = lastItemRect.Max.y;
  found.store(true, std::memory_order_release);
}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
