#include "overlay/overlay.h"

#include <cfloat>
#include <initializer_list>

#include <d3d9.h>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"
#include "imgui_internal.h"
#include "menu/menu_item.h"
#include "overlay/fonts/fonts.h"
#include "startup/globals.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// [SECTION] The overlay lock
// ---------------------------------------------------------------------------

namespace {

struct OverlayLock {
  CRITICAL_SECTION section;
  OverlayLock() { InitializeCriticalSection(&section); }
};
OverlayLock overlayLock;
// Depth of overlay callbacks running on the thread that holds the lock.
int callbackDepth = 0;
// A shutdown asked for from inside a callback, done when it ends.
bool shutdownPending = false;

void tearDown() {
  ImGui_ImplDX9_Shutdown();
  ImGui_ImplWin32_Shutdown();
  imguiIO.store(nullptr);
  ImGui::DestroyContext();
  isImGuiInitialized.store(false, std::memory_order_release);
}

}  // namespace

OverlayCallbackScope::OverlayCallbackScope() {
  EnterCriticalSection(&overlayLock.section);
  ++callbackDepth;
}

OverlayCallbackScope::~OverlayCallbackScope() {
  if (--callbackDepth == 0 && shutdownPending) {
    shutdownPending = false;
    if (ImGui::GetCurrentContext()) tearDown();
  }
  LeaveCriticalSection(&overlayLock.section);
}

void shutdownOverlay() {
  EnterCriticalSection(&overlayLock.section);
  if (callbackDepth > 0) {
    shutdownPending = true;
  } else if (ImGui::GetCurrentContext()) {
    tearDown();
  }
  isImGuiInitialized.store(false, std::memory_order_release);
  LeaveCriticalSection(&overlayLock.section);
}

OverlayCapture overlayCapture() {
  EnterCriticalSection(&overlayLock.section);
  OverlayCapture capture = {false, false, false};
  ImGuiIO* io = imguiIO.load();
  if (isImGuiInitialized.load() && io) capture = {io->WantCaptureKeyboard, io->WantTextInput, io->WantCaptureMouse};
  LeaveCriticalSection(&overlayLock.section);
  return capture;
}

void passMessageToOverlay(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EnterCriticalSection(&overlayLock.section);
  if (isImGuiInitialized.load() && callbackDepth == 0) ImGui_ImplWin32_WndProcHandler(window, message, wParam, lParam);
  LeaveCriticalSection(&overlayLock.section);
}

// [SECTION] Set-up
// ---------------------------------------------------------------------------

namespace {

void addFonts(ImFontAtlas& atlas) {
  const Fonts::CompressedFont* faces[] = {&Fonts::robotoMedium, &Fonts::cooperHewittMedium,
                                          &Fonts::cooperHewittBold, &Fonts::numericDisplay,
                                          &Fonts::numericDisplay};
  const float pixelSizes[] = {21.0f, 64.0f, 64.0f, 22.0f, 100.0f};
  for (int i = 0; i < 5; ++i) atlas.AddFontFromMemoryCompressedTTF(faces[i]->data, faces[i]->size, pixelSizes[i]);
}

void setUpOverlay(IDirect3DDevice9* device) {
  ImGuiContext* context = ImGui::CreateContext();
#ifdef IMGUI_ENABLE_TEST_ENGINE
  // Test builds record every item, so that tests can find and click widgets.
  context->TestEngineHookItems = true;
#else
  (void)context;
#endif
  ImGuiIO& io = ImGui::GetIO();
  imguiIO.store(&io);

  // The Win32 back end reads the performance counter; when that fails it keeps
  // no key map or capabilities, and set-up goes on all the same.
  ImGui_ImplWin32_Init(windowHandle);
  ImGui_ImplDX9_Init(device);

  addFonts(*io.Fonts);
  io.Fonts->Build();
  io.FontDefault = io.Fonts->Fonts[defaultFont];
  io.IniFilename = nullptr;  // no window layout file is read or written

  ImGui::SetColorEditOptions(ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_Uint8 |
                             ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_AlphaBar |
                             ImGuiColorEditFlags_AlphaPreview | ImGuiColorEditFlags_NoOptions);
  applyOverlayStyle();
  isImGuiInitialized.store(true, std::memory_order_release);
}

void scaleMenuFonts() {
  RECT client = {};
  GetClientRect(windowHandle, &client);
  const float scale = fontScaleForWidth(client.right - client.left);
  ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
  for (int i : {defaultFont, titleMediumFont, titleBoldFont}) fonts[i]->Scale = scale;
}

LARGE_INTEGER lastFrameCounter = {};  // the performance counter at the last frame's begin

// The platform part of a frame while the menu is hidden. Nothing of the
// overlay takes input then, so the frame needs only the window's size and the
// time step; the Win32 back end's own step would also read the modifier keys,
// the foreground window and the cursor position, each a round trip to the
// window system that costs more than the whole widget frame. The back end
// takes over again on the first frame the menu is shown.
void beginHiddenPlatformFrame(LARGE_INTEGER counter) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ImGuiIO& io = ImGui::GetIO();
  RECT client = {};
  GetClientRect(windowHandle, &client);
  io.DisplaySize = ImVec2(static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top));
  const LONGLONG ticks = counter.QuadPart - lastFrameCounter.QuadPart;
  const bool stepKnown = lastFrameCounter.QuadPart != 0 && ticks > 0 && frequency.QuadPart > 0;
  io.DeltaTime = stepKnown ? static_cast<float>(static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart))
                           : 1.0f / 60.0f;
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
}

void setCullModeNone(IDirect3DDevice9* device) { device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); }

}  // namespace

float fontScaleForWidth(LONG clientWidth) {
  const float scale = static_cast<float>(clientWidth) * 0.00052083336f;
  return scale < 0.6f ? 0.6f : scale;
}

// [SECTION] Device extensions
// ---------------------------------------------------------------------------

void __stdcall onFrameBegin(IDirect3DDevice9* device) {
  OverlayCallbackScope scope;
  if (!isImGuiInitialized.load()) setUpOverlay(device);

  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  ImGui_ImplDX9_NewFrame();
  if (isMainWindowVisible.load()) {
    ImGui_ImplWin32_NewFrame();
  } else {
    beginHiddenPlatformFrame(counter);
  }
  lastFrameCounter = counter;
  ImGui::NewFrame();
  scaleMenuFonts();

  for (Extensions::InGameMenu::_BaseInGameMenuItem* item : menuItems) {
    if (item->enabled()) item->onFrame();
  }
}

void __stdcall onBeforeReset(std::uint32_t, std::uint32_t) {
  OverlayCallbackScope scope;
  if (isImGuiInitialized.load()) ImGui_ImplDX9_InvalidateDeviceObjects();
}

void __stdcall onAfterReset(IDirect3DDevice9* device, std::uint32_t) {
  OverlayCallbackScope scope;
  if (device && device->TestCooperativeLevel() == D3D_OK) {
    setCullModeNone(device);
    if (isImGuiInitialized.load()) ImGui_ImplDX9_CreateDeviceObjects();
    return;
  }
  // The device cannot be drawn on: rebuild everything on the next frame.
  if (isImGuiInitialized.load()) shutdownOverlay();
  isImGuiInitialized.store(false, std::memory_order_release);
}
