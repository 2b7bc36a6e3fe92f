#include "overlay/overlay.h"

#include <initializer_list>

#include <d3d9.h>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"
#include "imgui_internal.h"
#include "overlay/font_scale.h"
#include "overlay/font_texture.h"
#include "overlay/overlay_input.h"
#include "overlay/overlay_renderer.h"

// Index of this file:
// [SECTION] State
// [SECTION] Set-up and teardown
// [SECTION] The frame
// [SECTION] Device extensions

std::atomic<bool> isImGuiInitialized{false};
std::atomic<ImGuiIO*> imguiIO{nullptr};
std::atomic<bool> isMainWindowVisible{true};

// [SECTION] State
// ---------------------------------------------------------------------------
// The overlay's state is one OverlayData, made with the widget-library context
// at set-up and destroyed with it at teardown, so that an overlay set up anew
// starts clean. What outlives it belongs to the process: what start-up hands
// over once, the nesting of callbacks on the render thread, and a shutdown
// asked for from another thread.

namespace {

struct OverlayData {
  explicit OverlayData(HWND window, IDirect3DDevice9* device)
      : device(device), input(window), renderer(device), fontTexture(device) {}

  // The device the overlay was set up on; a frame on another device rebuilds
  // the overlay.
  IDirect3DDevice9* device;
  OverlayInput input;
  OverlayRenderer renderer;
  FontTexture fontTexture;
  // The renderer's buffers were released while a frame was being built (a
  // reset from a message pumped by a box inside a callback): that frame is
  // not drawn, and the next one makes them anew.
  bool frameLostDeviceObjects = false;
  // The scale the style's sizes were last set for; 0 before the first.
  float styleScale = 0.0f;
  // The back buffer's size, read at set-up and after every reset, the only
  // times it changes (a new device sets the overlay up anew).
  ImVec2 backBuffer;
};
OverlayData* od = nullptr;

HWND gameWindow = nullptr;
OverlayPages pages = {};
// A back end that could not be set up leaves the overlay off for the rest of
// the run: no context, nothing drawn, the game's input untouched.
bool overlayUnavailable = false;
// Set by shutdownOverlay() on any thread, carried out on the render thread.
std::atomic<bool> shutdownRequested{false};
// Overlay callbacks running on the render thread; a callback entered from
// inside another (a message pumped by a modal box) does nothing.
int callbackDepth = 0;

// [SECTION] Set-up and teardown
// ---------------------------------------------------------------------------

void tearDown() {
  if (od != nullptr) {
    delete od;
    od = nullptr;
    ImGui_ImplDX9_Shutdown();
    ImGui_ImplWin32_Shutdown();
    imguiIO.store(nullptr);
    ImGui::DestroyContext();
  }
  isImGuiInitialized.store(false, std::memory_order_release);
}

void carryOutRequestedShutdown() {
  if (shutdownRequested.exchange(false)) tearDown();
}

// Creates the context and both back ends; false, with nothing left behind,
// when a back end cannot be set up.
bool setUpBackEnds(IDirect3DDevice9* device) {
  ImGuiContext* context = ImGui::CreateContext();
#ifdef IMGUI_ENABLE_TEST_ENGINE
  // Test builds record every item, so that tests can find and click widgets.
  context->TestEngineHookItems = true;
#else
  (void)context;
#endif
  // The Win32 back end fails when the performance counter cannot be read.
  if (!ImGui_ImplWin32_Init(gameWindow)) {
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplDX9_Init(device)) {
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  return true;
}

// The menu's fonts, and its style's sizes with them.
void scaleMenu(float clientWidth, float clientHeight) {
  const float scale = menuTextScale(clientWidth, clientHeight);
  for (int font : {defaultFont, titleMediumFont, titleBoldFont}) setFontTextScale(font, scale);
  if (scale == od->styleScale) return;
  applyOverlayStyle(scale);
  od->styleScale = scale;
}

// The back buffer's size; zero when it cannot be read.
ImVec2 backBufferSize(IDirect3DDevice9* device) {
  IDirect3DSurface9* backBuffer = nullptr;
  D3DSURFACE_DESC desc = {};
  if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
    const bool described = SUCCEEDED(backBuffer->GetDesc(&desc));
    backBuffer->Release();
    if (described && desc.Width > 0 && desc.Height > 0)
      return ImVec2(static_cast<float>(desc.Width), static_cast<float>(desc.Height));
  }
  return ImVec2(0.0f, 0.0f);
}

// The display the widgets are laid out on: the back buffer they are drawn
// into, which Present stretches over the client area when the two differ (a
// game that renders smaller than its window, the frames between a resize and
// its reset); the client area when the back buffer cannot be read.
ImVec2 displaySize(ImVec2 backBuffer) {
  if (backBuffer.x > 0.0f) return backBuffer;
  RECT client = {};
  GetClientRect(gameWindow, &client);
  return ImVec2(static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top));
}

// The atlas is baked for the scales the fonts are first drawn at.
void bakeFonts(ImGuiIO& io, ImVec2 display) {
  scaleMenu(display.x, display.y);
  if (pages.scaleFonts != nullptr) pages.scaleFonts(display.x, display.y);
  addBakedFonts(*io.Fonts);
  io.Fonts->Build();
  io.FontDefault = io.Fonts->Fonts[defaultFont];
}

bool setUpOverlay(IDirect3DDevice9* device) {
  if (!setUpBackEnds(device)) return false;
  od = new OverlayData(gameWindow, device);
  ImGuiIO& io = ImGui::GetIO();
  imguiIO.store(&io);
  od->backBuffer = backBufferSize(device);
  bakeFonts(io, displaySize(od->backBuffer));
  io.IniFilename = nullptr;  // no window layout file is read or written

  ImGui::SetColorEditOptions(ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_Uint8 |
                             ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_AlphaBar |
                             ImGuiColorEditFlags_AlphaPreview | ImGuiColorEditFlags_NoOptions);
  applyOverlayStyle(od->styleScale);
  shutdownRequested.store(false);
  isImGuiInitialized.store(true, std::memory_order_release);
  return true;
}

void setCullModeNone(IDirect3DDevice9* device) { device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); }

}  // namespace

void prepareOverlay(HWND window, const OverlayPages& overlayPages) {
  gameWindow = window;
  pages = overlayPages;
}

HWND overlayWindow() { return gameWindow; }

bool overlayTakesInput() { return isImGuiInitialized.load(std::memory_order_acquire) && !shutdownRequested.load(); }

OverlayCallbackScope::OverlayCallbackScope() : nested_(callbackDepth++ > 0) {
  if (!nested_) carryOutRequestedShutdown();
}

OverlayCallbackScope::~OverlayCallbackScope() {
  if (--callbackDepth == 0) carryOutRequestedShutdown();
}

void shutdownOverlay() {
  if (!isImGuiInitialized.load(std::memory_order_acquire)) return;
  shutdownRequested.store(true);
}

float menuTextScale(float clientWidth, float clientHeight) {
  const float byWidth = clientWidth / menuDesignWidth;
  const float byHeight = clientHeight / menuDesignHeight;
  const float scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < smallestTextScale ? smallestTextScale : scale;
}

// [SECTION] The frame
// ---------------------------------------------------------------------------
// The frame begins in extension 0: the queued input, a new atlas when the
// text has settled at other sizes, the platform part and the widget frame,
// then the items' own frame work. It ends in extension 1: the menu's windows,
// then the render. Both run on the render thread, between the game's
// BeginScene and EndScene.

namespace {

void beginFrame() {
  od->frameLostDeviceObjects = false;
  od->input.deliverQueuedMessages();
  // A new atlas needs a new font texture. The overlay makes it itself from
  // the atlas's one-byte pixels (font_texture.h), in place of the renderer
  // back end's new frame, which would make a four-byte colour copy for it.
  if (rebakeFontsWhenSettled(ImGui::GetIO().DeltaTime)) od->fontTexture.release();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  od->fontTexture.make();
  od->input.beginFrame(counter, isMainWindowVisible.load(), displaySize(od->backBuffer));
  ImGui::NewFrame();
  publishOverlayCapture();
  // The text is scaled to the display, the back buffer, so that stretched
  // over a client area of another size it shows as large as for that client.
  scaleMenu(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
  if (pages.onFrame != nullptr) pages.onFrame();
}

// A frame with nothing to draw leaves the device alone: saving the device's
// states, setting the overlay's and restoring them to draw nothing gives the
// same picture and states.
void endFrame() {
  if (pages.draw != nullptr) pages.draw();
  ImGui::Render();
  ImDrawData* drawData = ImGui::GetDrawData();
  if (drawData->CmdListsCount == 0 || od->frameLostDeviceObjects) return;
  od->renderer.render(*drawData);
}

}  // namespace

// [SECTION] Device extensions
// ---------------------------------------------------------------------------

void __stdcall onFrameBegin(IDirect3DDevice9* device) {
  OverlayCallbackScope scope;
  if (scope.nested() || overlayUnavailable) return;
  // A game that made a new device draws on that one: the back end lets go of
  // the old device and everything made on it, and the overlay starts anew.
  if (od != nullptr && device != od->device) {
    tearDown();
    setCullModeNone(device);
  }
  if (od == nullptr && !setUpOverlay(device)) {
    overlayUnavailable = true;
    return;
  }
  beginFrame();
}

void __stdcall onFrameEnd(std::uint32_t) {
  OverlayCallbackScope scope;
  if (scope.nested() || od == nullptr || !isImGuiInitialized.load()) return;
  endFrame();
}

// The renderer's buffers go even when the reset comes from inside a callback
// (a single-thread game resetting from its window procedure while a box pumps
// messages): Reset fails while they are held. The font texture is in the
// managed pool, which the device keeps across the reset.
void __stdcall onBeforeReset(std::uint32_t, std::uint32_t) {
  OverlayCallbackScope scope;
  if (od == nullptr) return;
  od->renderer.invalidate();
  if (scope.nested()) od->frameLostDeviceObjects = true;
}

// Inside another callback only the device's state is seen to: the frame in
// progress is not drawn, and the next one makes the buffers again. The font
// texture outlives the reset in the managed pool; nothing is made here, so a
// host that calls this without a before-reset call leaks nothing. A device
// other than the overlay's means the overlay's is gone: everything made on it
// is let go of as this callback ends, and the next frame builds the overlay
// on the new one.
void __stdcall onAfterReset(IDirect3DDevice9* device, std::uint32_t) {
  OverlayCallbackScope scope;
  if (device && device->TestCooperativeLevel() == D3D_OK) {
    setCullModeNone(device);
    if (od != nullptr && device != od->device) {
      shutdownOverlay();
      return;
    }
    if (od != nullptr) od->backBuffer = backBufferSize(device);
    return;
  }
  // The device cannot be drawn on: the overlay is torn down as this callback
  // ends and rebuilt on the next frame.
  shutdownOverlay();
  isImGuiInitialized.store(false, std::memory_order_release);
}
