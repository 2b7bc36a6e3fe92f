// The test build's item recorder: the widget library calls these hooks for
// every item while its context's TestEngineHookItems is set.
#include <cstring>
#include <mutex>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "menu/main_menu.h"
#include "overlay/overlay.h"
#include "probe.h"
#include "startup/globals.h"
#include "window/window_procedure.h"

namespace {

std::mutex probeMutex;
std::vector<ProbeItem> currentFrame, lastFrame;
int lastFrameCount = -1;
int contextsCreated = 0;
ImGuiContext* hookedContext = nullptr;

void copyText(char* to, std::size_t size, const char* from) {
  std::strncpy(to, from ? from : "", size - 1);
  to[size - 1] = 0;
}

// Each window drawn this frame, as an item labelled "#WINDOW" with the
// window's rectangle, so that tests see windows that hold only text.
void addWindows(ImGuiContext* context) {
  for (ImGuiWindow* window : context->Windows) {
    if (!window->Active || window->Hidden || window->IsFallbackWindow) continue;
    ProbeItem item = {};
    item.id = window->ID;
    item.minX = window->Pos.x;
    item.minY = window->Pos.y;
    item.maxX = window->Pos.x + window->Size.x;
    item.maxY = window->Pos.y + window->Size.y;
    copyText(item.label, sizeof item.label, "#WINDOW");
    copyText(item.window, sizeof item.window, window->Name);
    currentFrame.push_back(item);
  }
}

void onContextHook(ImGuiContext* context, ImGuiContextHook* hook) {
  std::lock_guard<std::mutex> lock(probeMutex);
  switch (hook->Type) {
    case ImGuiContextHookType_NewFramePre:
      currentFrame.clear();
      break;
    case ImGuiContextHookType_EndFramePost:
      addWindows(context);
      lastFrame = currentFrame;
      lastFrameCount = context->FrameCount;
      break;
    case ImGuiContextHookType_Shutdown:
      hookedContext = nullptr;
      lastFrame.clear();
      currentFrame.clear();
      break;
    default:
      break;
  }
}

// Hooks a context the first time one of its items is added.
void hookContext(ImGuiContext* context) {
  if (hookedContext == context) return;
  hookedContext = context;
  ++contextsCreated;
  for (ImGuiContextHookType type : {ImGuiContextHookType_NewFramePre, ImGuiContextHookType_EndFramePost,
                                    ImGuiContextHookType_Shutdown}) {
    ImGuiContextHook hook;
    hook.Type = type;
    hook.Callback = onContextHook;
    ImGui::AddContextHook(context, &hook);
  }
}

}  // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* context, const ImRect& bb, ImGuiID id) {
  std::lock_guard<std::mutex> lock(probeMutex);
  hookContext(context);
  // The library's implicit window is begun every frame and never shown.
  if (context->CurrentWindow && std::strcmp(context->CurrentWindow->Name, "Debug##Default") == 0) return;
  ProbeItem item = {};
  item.id = id;
  item.minX = bb.Min.x;
  item.minY = bb.Min.y;
  item.maxX = bb.Max.x;
  item.maxY = bb.Max.y;
  if (ImGuiWindow* window = context->CurrentWindow) {
    copyText(item.window, sizeof item.window, window->Name);
    // The title bar's buttons carry no label of their own.
    if (id == ImHashStr("#CLOSE", 0, window->ID)) copyText(item.label, sizeof item.label, "#CLOSE");
    if (id == ImHashStr("#COLLAPSE", 0, window->ID)) copyText(item.label, sizeof item.label, "#COLLAPSE");
  }
  currentFrame.push_back(item);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
  std::lock_guard<std::mutex> lock(probeMutex);
  for (auto it = currentFrame.rbegin(); it != currentFrame.rend(); ++it) {
    if (it->id == id) {
      copyText(it->label, sizeof it->label, label);
      return;
    }
  }
}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }

extern "C" __declspec(dllexport) int __cdecl VellmarEdProbe_items(ProbeItem* items, int capacity) {
  std::lock_guard<std::mutex> lock(probeMutex);
  const int n = static_cast<int>(lastFrame.size());
  for (int i = 0; i < n && i < capacity; ++i) items[i] = lastFrame[i];
  return n;
}

extern "C" __declspec(dllexport) void __cdecl VellmarEdProbe_state(ProbeState* state) {
  *state = {};
  {
    std::lock_guard<std::mutex> lock(probeMutex);
    state->frame = lastFrameCount;
    state->contextsCreated = contextsCreated;
  }
  state->isImGuiInitialized = isImGuiInitialized.load();
  state->isMainWindowVisible = isMainWindowVisible.load();
  state->showUserGuide = showUserGuide;
  state->activeMenuItemSet = activeMenuItem != nullptr;
  state->wndProcExtensionCount = static_cast<int>(wndProcExtensions.size());
  for (int i = 0; i < state->wndProcExtensionCount && i < 8; ++i)
    state->wndProcExtensions[i] = reinterpret_cast<void*>(wndProcExtensions[i]);
  state->menuItemCount = static_cast<int>(menuItems.size());
  state->imguiIO = imguiIO.load();
  if (ImGuiContext* context = ImGui::GetCurrentContext()) {
    state->contextIO = &context->IO;
    state->mouseDrawCursor = context->IO.MouseDrawCursor;
    for (int i = 0; i < 5 && i < context->IO.Fonts->Fonts.Size; ++i) state->fontScales[i] = context->IO.Fonts->Fonts[i]->Scale;
    for (int key = 0; key < 256; ++key) state->keysDown[key] = context->IO.KeysDown[key];
  }
  void* callbacks[] = {reinterpret_cast<void*>(&gameWindowHandler),   reinterpret_cast<void*>(&overlayInputHandler),
                       reinterpret_cast<void*>(&onFrameBegin),        reinterpret_cast<void*>(&onFrameEnd),
                       reinterpret_cast<void*>(&onBeforeReset),       reinterpret_cast<void*>(&onAfterReset),
                       reinterpret_cast<void*>(&keyboardStateFilter), reinterpret_cast<void*>(&mouseStateFilter)};
  std::memcpy(state->callbacks, callbacks, sizeof callbacks);
}
