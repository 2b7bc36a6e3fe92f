#include "overlay/overlay_input.h"

#include <atomic>
#include <bitset>

#include <windowsx.h>

#include "imgui_impl_win32.h"
#include "overlay/overlay.h"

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

// The messages the overlay acts on; others never reach the queue. The Win32
// back end takes all of them but the button messages (handled here, see
// Mouse buttons), the pointer's moves and the window's activation (see The
// pointer) and the loss of the capture or the application's focus.
// WM_SETCURSOR is left out: its answer would come too late to count, and the
// frame sets the cursor anyway.
bool overlayTakes(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE: case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_MBUTTONUP:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: case WM_XBUTTONUP:
    case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL:
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ACTIVATEAPP: case WM_ACTIVATE: case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
    case WM_CHAR: case WM_DEVICECHANGE:
      return true;
    default:
      return false;
  }
}

// Not a window message: queued when the menu is hidden or shown, it releases
// every key and button the widgets hold, since their releases are not seen
// while the menu is hidden.
constexpr UINT releaseHeldInput = WM_APP + 0x3E1;

// [SECTION] Mouse buttons
// ---------------------------------------------------------------------------

// The widgets' button for a button message (0 left, 1 right, 2 middle, 3 and
// 4 the side buttons), with whether it went down; -1 for other messages.
int mouseButtonOf(UINT message, WPARAM wParam, bool& down) {
  down = true;
  switch (message) {
    case WM_LBUTTONUP: down = false; [[fallthrough]];
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: return 0;
    case WM_RBUTTONUP: down = false; [[fallthrough]];
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: return 1;
    case WM_MBUTTONUP: down = false; [[fallthrough]];
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: return 2;
    case WM_XBUTTONUP: down = false; [[fallthrough]];
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 3 : 4;
    default: return -1;
  }
}

// After these no button pressed over the window can still be held for it:
// the window lost the keyboard focus, the application lost the foreground,
// another window took the capture, or a dialog cancelled the mode.
bool endsHeldButtons(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KILLFOCUS: case WM_CANCELMODE: return true;
    case WM_ACTIVATEAPP: return wParam == 0;
    case WM_CAPTURECHANGED: return reinterpret_cast<HWND>(lParam) != window;
    default: return false;
  }
}

// After these no key can still be held for the window either: the keyboard
// focus or the foreground went elsewhere, and the releases go there.
bool endsHeldKeys(UINT message, WPARAM wParam) {
  return message == WM_KILLFOCUS || (message == WM_ACTIVATEAPP && wParam == 0);
}

bool isKeyPress(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
bool isKeyRelease(UINT message) { return message == WM_KEYUP || message == WM_SYSKEYUP; }

// The mouse capture, taken on the window's thread: only the thread that
// takes the window's messages can capture the mouse for it, and in a game
// that pumps its window on a thread of its own the render thread, where the
// back end runs, cannot. The window is captured from the first button
// pressed over it until the last is released, so that a release outside the
// window still comes back to it. Window thread only.
class WindowCapture {
 public:
  void button(HWND window, int button, bool down) {
    if (down) {
      if (buttonsDown_ == 0 && GetCapture() == nullptr) {
        SetCapture(window);
        taken_ = GetCapture() == window;
      }
      buttonsDown_ |= 1u << button;
    } else {
      buttonsDown_ &= ~(1u << button);
      if (buttonsDown_ == 0) release(window);
    }
  }
  // Every button counts as released; a capture taken here is given back.
  void releaseAll(HWND window) {
    buttonsDown_ = 0;
    release(window);
  }
  // The capture is being given back here: the WM_CAPTURECHANGED it sends
  // follows the release of the last button and takes nothing from the widgets.
  bool releasing() const { return releasing_; }

 private:
  void release(HWND window) {
    if (!taken_) return;
    taken_ = false;  // before ReleaseCapture, which sends WM_CAPTURECHANGED back here
    releasing_ = true;
    if (GetCapture() == window) ReleaseCapture();
    releasing_ = false;
  }
  unsigned buttonsDown_ = 0;
  bool taken_ = false;
  bool releasing_ = false;
};
WindowCapture windowCapture;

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
// or take messages, never during a callback. A mouse move right after another
// replaces it. When the queue is full (a box or a loading screen holds the
// frames up while the pointer moves) the oldest move makes room; a key or
// button change is never dropped for a move. A full queue that holds no move
// drops what comes, and then the next delivery releases every key and button,
// so that none stays held for a release that was lost.
class MessageQueue {
 public:
  MessageQueue() { InitializeCriticalSection(&lock_); }

  void add(const QueuedMessage& queued) {
    EnterCriticalSection(&lock_);
    if (queued.message == WM_MOUSEMOVE && count_ > 0 && messages_[count_ - 1].message == WM_MOUSEMOVE) {
      messages_[count_ - 1] = queued;
    } else if (count_ < queueCapacity || dropOldestMove()) {
      messages_[count_++] = queued;
    } else if (queued.message != WM_MOUSEMOVE) {
      lostMessages_ = true;
    }
    LeaveCriticalSection(&lock_);
  }
  // Moves the queued messages into `into`; returns how many. `lost` tells
  // whether any but a move was dropped since the last take.
  int take(QueuedMessage (&into)[queueCapacity], bool& lost) {
    EnterCriticalSection(&lock_);
    const int n = count_;
    for (int i = 0; i < n; ++i) into[i] = messages_[i];
    count_ = 0;
    lost = lostMessages_;
    lostMessages_ = false;
    LeaveCriticalSection(&lock_);
    return n;
  }
  // Puts `n` messages taken but not delivered back in front of those that
  // came since. Newer ones that no longer fit are lost.
  void putBack(const QueuedMessage* rest, int n) {
    EnterCriticalSection(&lock_);
    int kept = count_;
    while (kept > queueCapacity - n) {
      if (messages_[kept - 1].message != WM_MOUSEMOVE) lostMessages_ = true;
      --kept;
    }
    for (int i = kept - 1; i >= 0; --i) messages_[i + n] = messages_[i];
    for (int i = 0; i < n; ++i) messages_[i] = rest[i];
    count_ = kept + n;
    LeaveCriticalSection(&lock_);
  }
  void clear() {
    EnterCriticalSection(&lock_);
    count_ = 0;
    lostMessages_ = false;
    LeaveCriticalSection(&lock_);
  }

 private:
  bool dropOldestMove() {
    for (int i = 0; i < count_; ++i) {
      if (messages_[i].message != WM_MOUSEMOVE) continue;
      for (int j = i + 1; j < count_; ++j) messages_[j - 1] = messages_[j];
      --count_;
      return true;
    }
    return false;
  }

  CRITICAL_SECTION lock_;
  QueuedMessage messages_[queueCapacity];
  int count_ = 0;
  bool lostMessages_ = false;
};
MessageQueue messageQueue;

// [SECTION] Batches
// ---------------------------------------------------------------------------
// The widget library looks at each key and button once per frame, so a press
// and its release handed over before the same frame cancel out: a tap on a
// touchpad clicks nothing, and keys typed faster than the frames come (or
// held up by a box) lose their order. A delivery therefore ends before the
// release of a key or button pressed earlier in it; that release and all
// that follows, characters in their place among the keys, wait for the next
// frame.

class BatchPresses {
 public:
  // Whether `queued` releases a key or button pressed earlier in the batch.
  bool endsBatch(const QueuedMessage& queued) const {
    bool down;
    const int button = mouseButtonOf(queued.message, queued.wParam, down);
    if (button >= 0) return !down && (buttons_ & (1u << button)) != 0;
    return isKeyRelease(queued.message) && queued.wParam < keys_.size() && keys_[queued.wParam];
  }
  void delivered(const QueuedMessage& queued) {
    bool down;
    const int button = mouseButtonOf(queued.message, queued.wParam, down);
    if (button >= 0 && down) buttons_ |= 1u << button;
    if (isKeyPress(queued.message) && queued.wParam < keys_.size()) keys_[queued.wParam] = true;
  }
  // Everything was let go of: a release that follows ends nothing.
  void releasedAll() {
    buttons_ = 0;
    keys_.reset();
  }

 private:
  unsigned buttons_ = 0;
  std::bitset<256> keys_;
};

// [SECTION] The pointer
// ---------------------------------------------------------------------------
// The pointer as the window's own messages give it: the last WM_MOUSEMOVE in
// client coordinates (outside the client area too while the mouse is
// captured), off the window after WM_MOUSELEAVE and when the window loses the
// foreground or the focus, until the pointer moves over it again. Only when
// the messages cannot say (the menu was hidden, the window has come back to
// the front) does a frame ask the window system, once; asking every frame
// (cursor position, foreground window) would cost round trips to the window
// server in every frame.

// Window thread: a WM_MOUSELEAVE has been asked for and has not come yet. A
// hidden frame clears it: a leave while the menu is hidden never reaches the
// overlay, and the next move must ask again.
std::atomic<bool> leaveTracked{false};

void trackLeave(HWND window) {
  if (leaveTracked.exchange(true)) return;
  TRACKMOUSEEVENT request = {sizeof request, TME_LEAVE, window, 0};
  if (!TrackMouseEvent(&request)) leaveTracked.store(false);
}


// The capture flags of the last frame, one bit each.
enum CaptureBit : std::uint8_t { captureKeyboardBit = 1, captureTextBit = 2, captureMouseBit = 4 };
std::atomic<std::uint8_t> publishedCapture{0};

const ImVec2 offWindow(-FLT_MAX, -FLT_MAX);

}  // namespace

// [SECTION] Window thread
// ---------------------------------------------------------------------------

OverlayCapture overlayCapture() {
  if (!overlayTakesInput()) return {false, false, false};
  const std::uint8_t bits = publishedCapture.load();
  return {(bits & captureKeyboardBit) != 0, (bits & captureTextBit) != 0, (bits & captureMouseBit) != 0};
}

void passMessageToOverlay(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!overlayTakesInput() || !overlayTakes(message)) return;
  // Queued before the release that gave the capture back, it would let go of
  // the button ahead of that release.
  if (message == WM_CAPTURECHANGED && windowCapture.releasing()) return;
  if (message == WM_MOUSEMOVE) trackLeave(window);
  if (message == WM_MOUSELEAVE) leaveTracked.store(false);
  bool down;
  const int button = mouseButtonOf(message, wParam, down);
  if (button >= 0) windowCapture.button(window, button, down);
  if (endsHeldButtons(window, message, wParam, lParam)) windowCapture.releaseAll(window);
  messageQueue.add({window, message, wParam, lParam, sidesDown(message, wParam)});
}

void releaseOverlayInput(HWND window) {
  windowCapture.releaseAll(window);
  if (overlayTakesInput()) messageQueue.add({window, releaseHeldInput, 0, 0, 0});
}

// [SECTION] Render thread
// ---------------------------------------------------------------------------

namespace {

void releaseMouseButtons() {
  for (bool& down : ImGui::GetIO().MouseDown) down = false;
}

void releaseKeysAndButtons() {
  ImGui::GetIO().ClearInputKeys();
  releaseMouseButtons();
}

}  // namespace

void publishOverlayCapture() {
  const ImGuiIO& io = ImGui::GetIO();
  publishedCapture.store(std::uint8_t((io.WantCaptureKeyboard ? captureKeyboardBit : 0) |
                                      (io.WantTextInput ? captureTextBit : 0) |
                                      (io.WantCaptureMouse ? captureMouseBit : 0)));
}

// The messages of one delivery, taken from the queue at once so that the
// window thread never waits while they are handed over.
struct OverlayInput::Taken {
  QueuedMessage messages[queueCapacity];
};

OverlayInput::OverlayInput(HWND window) : window_(window), taken_(new Taken) {}

OverlayInput::~OverlayInput() {
  delete taken_;
  messageQueue.clear();
  leaveTracked.store(false);
  publishedCapture.store(0);
}

// Takes the pointer and activation messages; false for those the back end
// handles (the focus messages go to both).
bool OverlayInput::takePointerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      pointer_ = ImVec2(static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
      pointerUnknown_ = false;
      return true;
    case WM_MOUSELEAVE:
      pointer_ = offWindow;
      pointerUnknown_ = false;
      return true;
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE: {
      // Back in front, the pointer may rest where it was left without moving:
      // the next frame asks once where it is.
      const bool active = message == WM_ACTIVATEAPP ? wParam != 0 : LOWORD(wParam) != WA_INACTIVE;
      pointer_ = offWindow;
      pointerUnknown_ = active;
      return true;
    }
    case WM_KILLFOCUS:
      pointer_ = offWindow;
      pointerUnknown_ = false;
      return false;
    default:
      return false;
  }
}

// The queued messages of this frame (see Batches) into the widgets' input:
// buttons straight into the mouse state (the back end would also take the
// capture, on the wrong thread), the pointer and the activation into the
// pointer's state, the rest through the back end. A loss of the focus lets
// go of every key and button at once: the back end's own focus flag would be
// set back by a WM_SETFOCUS later in the same batch before the frame reads it.
void OverlayInput::deliverQueuedMessages() {
  bool lost = false;
  const int n = messageQueue.take(taken_->messages, lost);
  BatchPresses presses;
  int i = 0;
  for (; i < n; ++i) {
    const QueuedMessage& queued = taken_->messages[i];
    if (presses.endsBatch(queued)) break;
    presses.delivered(queued);
    if (queued.message == releaseHeldInput) {
      releaseKeysAndButtons();
      presses.releasedAll();
      continue;
    }
    bool down;
    const int button = mouseButtonOf(queued.message, queued.wParam, down);
    if (button >= 0) {
      ImGui::GetIO().MouseDown[button] = down;
      continue;
    }
    if (!takePointerMessage(queued.message, queued.wParam, queued.lParam)) {
      ImGui_ImplWin32_WndProcHandler(queued.window, queued.message, queued.wParam, queued.lParam);
      applySides(queued);
    }
    if (endsHeldKeys(queued.message, queued.wParam)) {
      releaseKeysAndButtons();
      presses.releasedAll();
    } else if (endsHeldButtons(queued.window, queued.message, queued.wParam, queued.lParam)) {
      releaseMouseButtons();
    }
  }
  if (i < n) messageQueue.putBack(taken_->messages + i, n - i);
  if (lost) releaseKeysAndButtons();
}

// Where the pointer is when no message has said it: over the client area of
// the window in front, otherwise off the window.
ImVec2 OverlayInput::askPointer() const {
  POINT at;
  if (GetForegroundWindow() != window_ || !GetCursorPos(&at) || !ScreenToClient(window_, &at)) return offWindow;
  return ImVec2(static_cast<float>(at.x), static_cast<float>(at.y));
}

// The Windows cursor for the widget library's wish, set only when the wish
// changes, as the Win32 back end does.
void OverlayInput::applyCursorShape(const ImGuiIO& io) {
  const ImGuiMouseCursor wanted = io.MouseDrawCursor ? ImGuiMouseCursor_None : ImGui::GetMouseCursor();
  if (wanted == appliedCursor_) return;
  appliedCursor_ = wanted;
  if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
  if (wanted == ImGuiMouseCursor_None) {
    SetCursor(nullptr);
    return;
  }
  static const LPCSTR shapes[ImGuiMouseCursor_COUNT] = {
      IDC_ARROW, IDC_IBEAM, IDC_SIZEALL, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENWSE, IDC_HAND, IDC_NO};
  const bool known = wanted >= 0 && wanted < ImGuiMouseCursor_COUNT;
  SetCursor(LoadCursorA(nullptr, known ? shapes[wanted] : IDC_ARROW));
}

void OverlayInput::forgetPointer() {
  pointer_ = offWindow;
  pointerUnknown_ = true;
  leaveTracked.store(false);
}

// The pointer, in the client's pixels, is scaled to the display, which
// Present stretches over the client area when their sizes differ. The
// modifiers are the window thread's, set as their messages are delivered.
// Nothing of the overlay takes input while the menu is hidden: no pointer,
// no modifiers.
void OverlayInput::beginFrame(LARGE_INTEGER counter, bool shown, ImVec2 displaySize) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = displaySize;
  const LONGLONG ticks = counter.QuadPart - lastFrameCounter_;
  const bool stepKnown = lastFrameCounter_ != 0 && ticks > 0 && frequency.QuadPart > 0;
  io.DeltaTime = stepKnown ? static_cast<float>(static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart))
                           : 1.0f / 60.0f;
  lastFrameCounter_ = counter.QuadPart;
  if (!shown) {
    forgetPointer();
    io.MousePos = offWindow;
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    return;
  }
  if (pointerUnknown_) {
    pointer_ = askPointer();
    pointerUnknown_ = false;
  }
  RECT client = {};
  GetClientRect(window_, &client);
  const ImVec2 clientSize(static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top));
  const bool scaled = clientSize.x > 0.0f && clientSize.y > 0.0f && pointer_.x != offWindow.x;
  io.MousePos = scaled ? ImVec2(pointer_.x * io.DisplaySize.x / clientSize.x, pointer_.y * io.DisplaySize.y / clientSize.y)
                       : pointer_;
  applyCursorShape(io);
}
