// The test build's item recorder: the widget library calls these hooks for
// every item while its context's TestEngineHookItems is set.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <d3d9.h>

#include "imgui.h"
#include "hud/custom_hud.h"
#include "imgui_internal.h"
#include "menu/main_menu.h"
#include "menu/tooltips.h"
#include "overlay/font_scale.h"
#include "overlay/overlay.h"
#include "overlay/overlay_renderer.h"
#include "probe.h"
#include "startup/globals.h"
#include "window/window_procedure.h"

namespace {

// Guards the recorder's state, which the library's hooks write and the exported functions read,
// possibly from another thread. std::mutex is not recursive, so nothing called while it is held
// may add an item or set clipboard text, since both lead back to a function that locks it.
std::mutex probeMutex;
// Items gather in currentFrame and are copied to lastFrame once the frame has ended, so a reader
// gets a whole frame and not a half-filled one.
std::vector<ProbeItem> currentFrame, lastFrame;
std::vector<ProbeVertex> hudVertices;
// Tells a HUD window that was begun but drew nothing from one that was not begun at all;
// hudVertices is empty in both cases.
bool hudDrawn = false;
// The text the frame rendered, as the library's log to the clipboard gathers
// it: begun after each NewFrame, handed over when a top-level window ends.
std::string currentText, lastText;
// The clipboard function the context had before takeLoggedText took its place; null until a
// context is hooked.
void (*systemSetClipboardText)(void* user, const char* text) = nullptr;
// Stays -1 until a hooked context has ended a frame.
int lastFrameCount = -1;
int contextsCreated = 0;
ImGuiContext* hookedContext = nullptr;

// A null source becomes an empty string. strncpy writes no terminator when the source fills the
// space, so the last byte is set by hand: with size 8, "#COLLAPSE" is cut to "#COLLAP". The size
// must be at least 1.
void copyText(char* to, std::size_t size, const char* from) {
  std::strncpy(to, from ? from : "", size - 1);
  to[size - 1] = 0;
}

// Each window drawn this frame, as an item labelled "#WINDOW" with the
// window's rectangle, so that tests see windows that hold only text.
void addWindows(ImGuiContext* context) {
  for (ImGuiWindow* window : context->Windows) {
    // The library keeps windows in its list after they are no longer begun, so the list alone does
    // not say what this frame shows.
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

// The "##HUD" window's vertices, when the frame began it.
void copyHudVertices(ImGuiContext* context) {
  // Emptied first, so a frame without the HUD does not keep the vertices of the one before.
  hudVertices.clear();
  hudDrawn = false;
  for (ImGuiWindow* window : context->Windows) {
    if (!window->Active || std::strcmp(window->Name, "##HUD") != 0) continue;
    hudDrawn = true;
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer)
      hudVertices.push_back({vertex.pos.x, vertex.pos.y, vertex.uv.x, vertex.uv.y, vertex.col});
  }
}

// The log's text arrives here when logging finishes; any other clipboard
// text goes to the system's clipboard as before.
void takeLoggedText(void* user, const char* text) {
  // The callback is given the clipboard's user pointer and not a context, so the log state comes
  // from the current context.
  ImGuiContext& g = *GImGui;
  if (g.LogEnabled && g.LogType == ImGuiLogType_Clipboard) {
    std::lock_guard<std::mutex> lock(probeMutex);
    // Appended because currentText is emptied only when the next frame starts: logs that finish
    // within one frame add up.
    currentText += text;
  } else if (systemSetClipboardText) {
    systemSetClipboardText(user, text);
  }
}

void onContextHook(ImGuiContext* context, ImGuiContextHook* hook) {
  std::lock_guard<std::mutex> lock(probeMutex);
  // One callback serves the four hook types and tells them apart here. A frame's recording is
  // emptied before NewFrame, filled by the item hooks and the log, and published after EndFrame.
  switch (hook->Type) {
    case ImGuiContextHookType_NewFramePre:
      currentFrame.clear();
      currentText.clear();
      break;
    // The library does not allow a log to begin while another one runs, hence the test for an open
    // log.
    case ImGuiContextHookType_NewFramePost:
      // Depth 0: logging opens no tree node by itself.
      if (!context->LogEnabled) ImGui::LogBegin(ImGuiLogType_Clipboard, 0);
      break;
    case ImGuiContextHookType_EndFramePost:
      // Must come before the copy to lastFrame; the window entries therefore follow the frame's
      // widgets in the list.
      addWindows(context);
      copyHudVertices(context);
      lastFrame = currentFrame;
      lastText = currentText;
      lastFrameCount = context->FrameCount;
      break;
    case ImGuiContextHookType_Shutdown:
      // Forgetting the context lets hookContext take on a later one, even if it is allocated at
      // the same address. contextsCreated and lastFrameCount are kept, so the count runs on across
      // contexts.
      hookedContext = nullptr;
      lastFrame.clear();
      currentFrame.clear();
      hudVertices.clear();
      hudDrawn = false;
      lastText.clear();
      currentText.clear();
      break;
    default:
      break;
  }
}

// Hooks a context the first time one of its items is added.
void hookContext(ImGuiContext* context) {
  // Reached for every added item, with probeMutex already held by the caller; for a context
  // already hooked the work ends here.
  if (hookedContext == context) return;
  hookedContext = context;
  ++contextsCreated;
  // Without this test, a context that already has takeLoggedText would make it its own fallback,
  // and ordinary clipboard text would recurse without end.
  if (context->IO.SetClipboardTextFn != takeLoggedText) {
    systemSetClipboardText = context->IO.SetClipboardTextFn;
    context->IO.SetClipboardTextFn = takeLoggedText;
  }
  for (ImGuiContextHookType type : {ImGuiContextHookType_NewFramePre, ImGuiContextHookType_NewFramePost,
                                    ImGuiContextHookType_EndFramePost, ImGuiContextHookType_Shutdown}) {
    ImGuiContextHook hook;
    hook.Type = type;
    hook.Callback = onContextHook;
    // The library stores a copy of the hook, so a local variable is enough.
    ImGui::AddContextHook(context, &hook);
  }
}

}  // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* context, const ImRect& bb, ImGuiID id) {
  std::lock_guard<std::mutex> lock(probeMutex);
  // Comes before the window test below, so that even an item of the implicit window gets its
  // context hooked.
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
    // The top of the ID stack is the seed for labels in the current scope; given to
    // VellmarEdProbe_hash with a label, it yields that widget's id.
    item.scopeId = window->IDStack.back();
    // The title bar's buttons carry no label of their own.
    if (id == ImHashStr("#CLOSE", 0, window->ID)) copyText(item.label, sizeof item.label, "#CLOSE");
    if (id == ImHashStr("#COLLAPSE", 0, window->ID)) copyText(item.label, sizeof item.label, "#COLLAPSE");
  }
  // The label normally arrives afterwards through ImGuiTestEngineHook_ItemInfo; an item that gets
  // none keeps an empty label.
  currentFrame.push_back(item);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
  std::lock_guard<std::mutex> lock(probeMutex);
  // Searched from the newest entry, so when an id occurs twice the label goes to the item added
  // last. An id that was not recorded, such as one from the implicit window, is ignored.
  for (auto it = currentFrame.rbegin(); it != currentFrame.rend(); ++it) {
    if (it->id == id) {
      copyText(it->label, sizeof it->label, label);
      return;
    }
  }
}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }

// Writes at most capacity items but returns the full number, so a caller can see that its buffer
// was too small: with 70 items and a capacity of 64, 64 are written and 70 returned.
extern "C" __declspec(dllexport) int __cdecl VellmarEdProbe_items(ProbeItem* items, int capacity) {
  std::lock_guard<std::mutex> lock(probeMutex);
  const int n = static_cast<int>(lastFrame.size());
  for (int i = 0; i < n && i < capacity; ++i) items[i] = lastFrame[i];
  return n;
}

extern "C" __declspec(dllexport) int __cdecl VellmarEdProbe_text(char* text, int capacity) {
  std::lock_guard<std::mutex> lock(probeMutex);
  const int n = static_cast<int>(lastText.size());
  if (capacity > 0) {
    // Leaves room for the terminator: 25 characters with a capacity of 10 give 9 characters and a
    // zero, and 25 is returned. The whole text needs a capacity of one more than the returned
    // length.
    const int copied = n < capacity - 1 ? n : capacity - 1;
    std::memcpy(text, lastText.data(), copied);
    text[copied] = 0;
  }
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
    for (int i = 0; i < 5 && i < context->IO.Fonts->Fonts.Size; ++i) {
      state->fontScales[i] = fontTextScale(i);
      state->fontBakedSizes[i] = context->IO.Fonts->Fonts[i]->FontSize;
    }
    for (int key = 0; key < 256; ++key) state->keysDown[key] = context->IO.KeysDown[key];
    state->mousePos[0] = context->IO.MousePos.x;
    state->mousePos[1] = context->IO.MousePos.y;
    state->wantCaptureMouse = context->IO.WantCaptureMouse;
    copyText(state->tooltip, sizeof state->tooltip, Extensions::InGameMenu::shownTooltip().c_str());
  }
  const OverlayDrawCounts drawCounts = overlayDrawCounts();
  state->overlayFramesDrawn = drawCounts.frames;
  state->overlayFramesFromFilledBuffers = drawCounts.fromFilledBuffers;
  if (ImGuiContext* context = ImGui::GetCurrentContext()) {
    const ImFontAtlas& atlas = *context->IO.Fonts;
    state->atlasColourCopy = atlas.TexPixelsRGBA32 != nullptr;
    state->atlasOneByteCopy = atlas.TexPixelsAlpha8 != nullptr;
    state->atlasSize[0] = atlas.TexWidth;
    state->atlasSize[1] = atlas.TexHeight;
    state->fontTexture = atlas.TexID;
    D3DSURFACE_DESC texture = {};
    if (atlas.TexID && SUCCEEDED(static_cast<IDirect3DTexture9*>(atlas.TexID)->GetLevelDesc(0, &texture))) {
      state->fontTextureSize[0] = int(texture.Width);
      state->fontTextureSize[1] = int(texture.Height);
    }
  }
  void* callbacks[] = {reinterpret_cast<void*>(&gameWindowHandler),   reinterpret_cast<void*>(&overlayInputHandler),
                       reinterpret_cast<void*>(&onFrameBegin),        reinterpret_cast<void*>(&onFrameEnd),
                       reinterpret_cast<void*>(&onBeforeReset),       reinterpret_cast<void*>(&onAfterReset),
                       reinterpret_cast<void*>(&keyboardStateFilter), reinterpret_cast<void*>(&mouseStateFilter)};
  std::memcpy(state->callbacks, callbacks, sizeof callbacks);
}

// [SECTION] The widget library's allocations
// ---------------------------------------------------------------------------
// Every block the widget library allocates passes here, from the add-on's
// load on: the largest one since the watch was restarted is kept.

namespace {

std::atomic<std::uint64_t> largestBlock{0};

void* watchedAllocate(std::size_t size, void*) {
  std::uint64_t seen = largestBlock.load();
  while (size > seen && !largestBlock.compare_exchange_weak(seen, size)) {
  }
  return std::malloc(size);
}
void watchedFree(void* block, void*) { std::free(block); }

[[maybe_unused]] const bool allocationsWatched = [] {
  ImGui::SetAllocatorFunctions(watchedAllocate, watchedFree);
  return true;
}();

}  // namespace

extern "C" __declspec(dllexport) std::uint64_t __cdecl VellmarEdProbe_largestBlock(bool restart) {
  return restart ? largestBlock.exchange(0) : largestBlock.load();
}

// [SECTION] The custom HUD
// ---------------------------------------------------------------------------

namespace {

using Extensions::InGameMenu::CustomHUD;
using HUDColour = ImVec4 Settings::HUDColourPreset::*;
// Gives each colour a fixed index. probe->colours uses the same order for reading and writing, so
// a change of order or length must be matched by the tests and by the loops that count to 16.
const HUDColour hudColours[16] = {
    &Settings::HUDColourPreset::RPMGauge_BackColour,
    &Settings::HUDColourPreset::RPMGauge_NormalRange_Background_Colour,
    &Settings::HUDColourPreset::RPMGauge_NormalRange_Background_Colour_GradientEnd,
    &Settings::HUDColourPreset::RPMGauge_NormalRange_Foreground_Colour,
    &Settings::HUDColourPreset::RPMGauge_NormalRange_Foreground_Colour_GradientEnd,
    &Settings::HUDColourPreset::RPMGauge_Redline_Background_Colour,
    &Settings::HUDColourPreset::RPMGauge_Redline_Background_Colour_GradientEnd,
    &Settings::HUDColourPreset::RPMGauge_Redline_Foreground_Colour,
    &Settings::HUDColourPreset::RPMGauge_Redline_Foreground_Colour_GradientEnd,
    &Settings::HUDColourPreset::RPMGauge_Needle_Foreground_Colour,
    &Settings::HUDColourPreset::SpeedDisplay_FillerText_Colour,
    &Settings::HUDColourPreset::SpeedDisplay_ValueText_Colour,
    &Settings::HUDColourPreset::SpeedDisplay_UnitTypeText_Colour,
    &Settings::HUDColourPreset::NOSBar_Background_Colour,
    &Settings::HUDColourPreset::NOSBar_Value_Background_Colour,
    &Settings::HUDColourPreset::NOSBar_Value_Foreground_Colour,
};

CustomHUD* findHud() {
  for (Extensions::InGameMenu::_BaseInGameMenuItem* item : menuItems) {
    if (auto* hud = dynamic_cast<CustomHUD*>(item)) return hud;
  }
  return nullptr;
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl VellmarEdProbe_hudVertices(ProbeVertex* vertices, int capacity) {
  std::lock_guard<std::mutex> lock(probeMutex);
  // -1 means the last frame had no HUD window, and 0 that it had one without vertices.
  if (!hudDrawn) return -1;
  const int n = static_cast<int>(hudVertices.size());
  for (int i = 0; i < n && i < capacity; ++i) vertices[i] = hudVertices[i];
  return n;
}

// Works in both directions: with write set, the probe's values go into the HUD and the probe stays
// as it is; otherwise the probe is filled from the HUD. False means the menu has no HUD item, and
// nothing was changed.
extern "C" __declspec(dllexport) bool __cdecl VellmarEdProbe_hud(ProbeHud* probe, bool write) {
  CustomHUD* hud = findHud();
  if (!hud) return false;
  Settings::HUDColourPreset& colours = hud->currentColours;
  if (write) {
    hud->isHUDEnabled = probe->isHUDEnabled;
    colours.DrawGradients = probe->drawGradients;
    colours.ClearBackgroundColours = probe->clearBackgroundColours;
    for (int i = 0; i < 16; ++i) {
      const float* c = probe->colours[i];
      colours.*hudColours[i] = ImVec4(c[0], c[1], c[2], c[3]);
    }
    return true;
  }
  probe->isHUDEnabled = hud->isHUDEnabled;
  probe->drawGradients = colours.DrawGradients;
  probe->clearBackgroundColours = colours.ClearBackgroundColours;
  for (int i = 0; i < 16; ++i) {
    const ImVec4& c = colours.*hudColours[i];
    const float values[4] = {c.x, c.y, c.z, c.w};
    std::memcpy(probe->colours[i], values, sizeof values);
  }
  return true;
}

extern "C" __declspec(dllexport) bool __cdecl VellmarEdProbe_glyph(int font, unsigned codepoint, float* uv) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context || font < 0 || font >= context->IO.Fonts->Fonts.Size) return false;
  // The lookup without fallback makes a character the font lacks return false, not the coordinates
  // of the replacement glyph.
  const ImFontGlyph* glyph = context->IO.Fonts->Fonts[font]->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
  if (!glyph) return false;
  const float values[4] = {glyph->U0, glyph->V0, glyph->U1, glyph->V1};
  std::memcpy(uv, values, sizeof values);
  return true;
}

// Computes an id as the library does for a label in a scope; the length 0 makes ImHashStr read up
// to the terminator.
extern "C" __declspec(dllexport) std::uint32_t __cdecl VellmarEdProbe_hash(const char* label, std::uint32_t scopeId) {
  return ImHashStr(label, 0, scopeId);
}
