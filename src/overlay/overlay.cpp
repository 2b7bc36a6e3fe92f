#include "overlay/overlay.h"

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <initializer_list>

#include <d3d9.h>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"
#include "imgui_internal.h"
#include "menu/menu_item.h"
#include "overlay/font_scale.h"
#include "startup/globals.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// [SECTION] Threads
// ---------------------------------------------------------------------------
// The overlay belongs to the render thread: only its callbacks create, use and
// destroy the widget-library context. The window thread and the input thread
// never wait for them, not even while a callback shows a message box: they
// read the capture flags the last frame published, leave window messages in a
// queue that the next frame hands to the back end, and ask for a shutdown
// (WM_QUIT) that the render thread carries out between callbacks.

namespace {

// The messages the Win32 back end acts on; others never reach the queue.
bool backEndTakes(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE: case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_MBUTTONUP:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: case WM_XBUTTONUP:
    case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL:
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_SETFOCUS: case WM_KILLFOCUS:
    case WM_CHAR: case WM_SETCURSOR: case WM_DEVICECHANGE:
      return true;
    default:
      return false;
  }
}

constexpr int queueCapacity = 512;

struct QueuedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // For Ctrl, Shift and Alt: which of the left and right keys were down when
  // the window's thread took the message (bit 0 left, bit 1 right).
  std::uint8_t sides;
};

bool isModifierKeyMessage(UINT message, WPARAM wParam) {
  const bool keyMessage = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  return keyMessage && (wParam == VK_CONTROL || wParam == VK_SHIFT || wParam == VK_MENU);
}

// The left and right keys behind a modifier's virtual key.
void sidesOf(WPARAM modifier, int& left, int& right) {
  left = modifier == VK_CONTROL ? VK_LCONTROL : modifier == VK_SHIFT ? VK_LSHIFT : VK_LMENU;
  right = modifier == VK_CONTROL ? VK_RCONTROL : modifier == VK_SHIFT ? VK_RSHIFT : VK_RMENU;
}

// Key state is kept per thread: only the thread that took the message from
// the window's queue knows which side of a modifier is down. The back end
// asks its own thread, the render thread, which in a game that pumps its
// window elsewhere never sees a key; the sides are read here instead.
std::uint8_t sidesDown(UINT message, WPARAM wParam) {
  if (!isModifierKeyMessage(message, wParam)) return 0;
  int left, right;
  sidesOf(wParam, left, right);
  return std::uint8_t(((GetKeyState(left) & 0x8000) ? 1 : 0) | ((GetKeyState(right) & 0x8000) ? 2 : 0));
}

// After the back end has taken a modifier's message: the sides and the
// modifier flag as the window's thread saw them.
void applySides(const QueuedMessage& queued) {
  if (!isModifierKeyMessage(queued.message, queued.wParam)) return;
  int left, right;
  sidesOf(queued.wParam, left, right);
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[left] = (queued.sides & 1) != 0;
  io.KeysDown[right] = (queued.sides & 2) != 0;
  const bool down = queued.sides != 0;
  if (queued.wParam == VK_CONTROL) io.KeyCtrl = down;
  if (queued.wParam == VK_SHIFT) io.KeyShift = down;
  if (queued.wParam == VK_MENU) io.KeyAlt = down;
}

// Window messages on their way to the back end. The lock is held only to add
// or take messages, never during a callback. Consecutive mouse moves are
// folded into the last one; when the queue is full (a box kept open for a very
// long time) further messages are dropped.
class MessageQueue {
 public:
  MessageQueue() { InitializeCriticalSection(&lock_); }

  void add(const QueuedMessage& queued) {
    EnterCriticalSection(&lock_);
    if (queued.message == WM_MOUSEMOVE && count_ > 0 && messages_[count_ - 1].message == WM_MOUSEMOVE)
      messages_[count_ - 1] = queued;
    else if (count_ < queueCapacity)
      messages_[count_++] = queued;
    LeaveCriticalSection(&lock_);
  }
  // Moves the queued messages into `into`; returns how many.
  int take(QueuedMessage (&into)[queueCapacity]) {
    EnterCriticalSection(&lock_);
    const int n = count_;
    for (int i = 0; i < n; ++i) into[i] = messages_[i];
    count_ = 0;
    LeaveCriticalSection(&lock_);
    return n;
  }
  void clear() {
    EnterCriticalSection(&lock_);
    count_ = 0;
    LeaveCriticalSection(&lock_);
  }

 private:
  CRITICAL_SECTION lock_;
  QueuedMessage messages_[queueCapacity];
  int count_ = 0;
};
MessageQueue messageQueue;

// The capture flags of the last frame, one bit each.
enum CaptureBit : std::uint8_t { captureKeyboardBit = 1, captureTextBit = 2, captureMouseBit = 4 };
std::atomic<std::uint8_t> publishedCapture{0};

// Set by shutdownOverlay() on any thread, carried out on the render thread.
std::atomic<bool> shutdownRequested{false};
// Overlay callbacks running on the render thread; a callback entered from
// inside another (a message pumped by a modal box) does nothing.
int callbackDepth = 0;

void tearDown() {
  if (ImGui::GetCurrentContext()) {
    ImGui_ImplDX9_Shutdown();
    ImGui_ImplWin32_Shutdown();
    imguiIO.store(nullptr);
    ImGui::DestroyContext();
  }
  messageQueue.clear();
  publishedCapture.store(0);
  isImGuiInitialized.store(false, std::memory_order_release);
}

void carryOutRequestedShutdown() {
  if (shutdownRequested.exchange(false)) tearDown();
}

}  // namespace

bool overlayTakesInput() { return isImGuiInitialized.load(std::memory_order_acquire) && !shutdownRequested.load(); }

OverlayCallbackScope::OverlayCallbackScope() : nested_(callbackDepth++ > 0) {
  if (!nested_) carryOutRequestedShutdown();
}

OverlayCallbackScope::~OverlayCallbackScope() {
  if (--callbackDepth == 0) carryOutRequestedShutdown();
}

void shutdownOverlay() {
  publishedCapture.store(0);
  shutdownRequested.store(true);
}

OverlayCapture overlayCapture() {
  if (!overlayTakesInput()) return {false, false, false};
  const std::uint8_t bits = publishedCapture.load();
  return {(bits & captureKeyboardBit) != 0, (bits & captureTextBit) != 0, (bits & captureMouseBit) != 0};
}

void publishOverlayCapture() {
  const ImGuiIO& io = ImGui::GetIO();
  publishedCapture.store(std::uint8_t((io.WantCaptureKeyboard ? captureKeyboardBit : 0) |
                                      (io.WantTextInput ? captureTextBit : 0) |
                                      (io.WantCaptureMouse ? captureMouseBit : 0)));
}

void passMessageToOverlay(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (overlayTakesInput() && backEndTakes(message))
    messageQueue.add({window, message, wParam, lParam, sidesDown(message, wParam)});
}

void deliverQueuedMessages() {
  static QueuedMessage taken[queueCapacity];
  const int n = messageQueue.take(taken);
  for (int i = 0; i < n; ++i) {
    ImGui_ImplWin32_WndProcHandler(taken[i].window, taken[i].message, taken[i].wParam, taken[i].lParam);
    applySides(taken[i]);
  }
}

// [SECTION] Set-up
// ---------------------------------------------------------------------------

namespace {

// A back end that could not be set up leaves the overlay off for the rest of
// the run: no context, nothing drawn, the game's input untouched.
bool overlayUnavailable = false;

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
  if (!ImGui_ImplWin32_Init(windowHandle)) {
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

void scaleMenuFonts() {
  RECT client = {};
  GetClientRect(windowHandle, &client);
  const float scale = fontScaleForWidth(client.right - client.left);
  for (int font : {defaultFont, titleMediumFont, titleBoldFont}) setFontTextScale(font, scale);
}

// The HUD sets its fonts' scale on the frames it draws; a new atlas is baked
// for the scale it will draw at.
void scaleHudFontsForSetUp() {
  RECT client = {};
  GetClientRect(windowHandle, &client);
  const float scale = hudFontScaleFor(hudScaleForClient(client.right - client.left, client.bottom - client.top));
  for (int font : {hudSmallFont, hudLargeFont}) setFontTextScale(font, scale);
}

bool setUpOverlay(IDirect3DDevice9* device) {
  if (!setUpBackEnds(device)) return false;
  ImGuiIO& io = ImGui::GetIO();
  imguiIO.store(&io);

  scaleMenuFonts();
  scaleHudFontsForSetUp();
  addBakedFonts(*io.Fonts);
  io.Fonts->Build();
  io.FontDefault = io.Fonts->Fonts[defaultFont];
  io.IniFilename = nullptr;  // no window layout file is read or written

  ImGui::SetColorEditOptions(ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_Uint8 |
                             ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_AlphaBar |
                             ImGuiColorEditFlags_AlphaPreview | ImGuiColorEditFlags_NoOptions);
  applyOverlayStyle();
  isImGuiInitialized.store(true, std::memory_order_release);
  return true;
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

float hudScaleForClient(LONG clientWidth, LONG clientHeight) {
  const float byWidth = static_cast<float>(clientWidth) * 0.00078125f;
  const float byHeight = static_cast<float>(clientHeight) / 720.0f;
  const float scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 0.6f ? 0.6f : scale;
}

// [SECTION] Device extensions
// ---------------------------------------------------------------------------

void __stdcall onFrameBegin(IDirect3DDevice9* device) {
  OverlayCallbackScope scope;
  if (scope.nested() || overlayUnavailable) return;
  if (!isImGuiInitialized.load() && !setUpOverlay(device)) {
    overlayUnavailable = true;
    return;
  }

  deliverQueuedMessages();
  // A new atlas needs a new font texture, which the back end's new frame makes.
  if (rebakeFontsWhenSettled(ImGui::GetIO().DeltaTime)) ImGui_ImplDX9_InvalidateDeviceObjects();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  ImGui_ImplDX9_NewFrame();
  releaseAtlasColourCopy();
  if (isMainWindowVisible.load()) {
    ImGui_ImplWin32_NewFrame();
  } else {
    beginHiddenPlatformFrame(counter);
  }
  lastFrameCounter = counter;
  ImGui::NewFrame();
  publishOverlayCapture();
  scaleMenuFonts();

  for (Extensions::InGameMenu::_BaseInGameMenuItem* item : menuItems) {
    if (item->enabled()) item->onFrame();
  }
}

void __stdcall onBeforeReset(std::uint32_t, std::uint32_t) {
  OverlayCallbackScope scope;
  if (!scope.nested() && isImGuiInitialized.load()) ImGui_ImplDX9_InvalidateDeviceObjects();
}

void __stdcall onAfterReset(IDirect3DDevice9* device, std::uint32_t) {
  OverlayCallbackScope scope;
  if (scope.nested()) return;
  if (device && device->TestCooperativeLevel() == D3D_OK) {
    setCullModeNone(device);
    if (isImGuiInitialized.load()) ImGui_ImplDX9_CreateDeviceObjects();
    return;
  }
  // The device cannot be drawn on: the overlay is torn down as this callback
  // ends and rebuilt on the next frame.
  if (isImGuiInitialized.load()) shutdownOverlay();
  isImGuiInitialized.store(false, std::memory_order_release);
}
