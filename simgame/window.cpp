// The game's main window and its own window procedure.
#include <mutex>

#include "internal.h"
#include "simgame.h"

namespace simgame {
namespace {

// Makes the game's window and answers its messages. createGameWindow registers the class and sizes
// the window, and from then on gameWindowProc gets each message that is passed on to it. Delivery
// marks are reported through markTaken and go no further; other messages are logged first and then
// handled. The log is shared between threads, so its readers and writers take messagesMutex.
constexpr const char* windowClassName = "SimGameWindow";
constexpr const char* windowTitle = "Simulated Game";
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD fullScreenStyle = WS_POPUP;

// Never destroyed: the window procedure may run while the process exits.
std::mutex& messagesMutex = *new std::mutex;
std::vector<Message>& messages = *new std::vector<Message>;

// The game's procedure: it sees what the plug-ins' subclass passes on.
LRESULT CALLBACK gameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Tested before the logging, so a mark does not show up in gameMessages(). Its wParam carries
  // the number that markTaken gets.
  if (message == detail::deliveryMark()) {
    detail::markTaken(std::uint64_t(wParam));
    return 0;
  }
  detail::recordMessage(message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      // DestroyWindow sends WM_DESTROY back into this procedure, and that case posts the quit
      // message that ends the thread's message loop.
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case resetMessage:
      detail::resetFromWindowProcedure();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool registerWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = gameWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = windowClassName;
  // The class stays registered after its window is gone, so a second start in the same process
  // finds it there; that counts as success.
  return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

namespace detail {

UINT deliveryMark() {
  // Registered once, on the first call. Windows gives registered messages numbers from 0xC000 up,
  // so the mark cannot collide with resetMessage, which lies in the WM_APP range.
  static const UINT mark = RegisterWindowMessageA("SimGameDeliveryMark");
  return mark;
}

void recordMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(messagesMutex);
  messages.push_back({message, wParam, lParam});
}

HWND createGameWindow(int clientWidth, int clientHeight, bool show, bool fullScreen) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!registerWindowClass(instance)) return nullptr;
  const DWORD style = fullScreen ? fullScreenStyle : windowStyle;
  const int position = fullScreen ? 0 : CW_USEDEFAULT;
  RECT frame = {0, 0, clientWidth, clientHeight};
  // Grows the client rectangle by the borders and caption of the style. Left and top turn
  // negative, so the outer size is taken as a difference; a popup has no frame and keeps the
  // client size.
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExA(0, windowClassName, windowTitle, style, position, position, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;
  if (show) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
  }
  return window;
}

}  // namespace detail

std::vector<Message> gameMessages() {
  std::lock_guard<std::mutex> lock(messagesMutex);
  // The copy is made while the lock is still held, so the caller's list is unaffected by later
  // messages.
  return messages;
}

void clearGameMessages() {
  std::lock_guard<std::mutex> lock(messagesMutex);
  messages.clear();
}

}  // namespace simgame
