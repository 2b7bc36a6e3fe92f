#include "menu/clipboard.h"

#include <cwchar>

#include <windows.h>


namespace Clipboard {

bool putText(HWND owner, const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int wideSize = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  // The clipboard is opened for the game's window, so that it has an owner.
  if (!OpenClipboard(owner)) return false;
  bool written = false;
  if (EmptyClipboard()) {
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(wideSize) + 1) * sizeof(wchar_t))) {
      auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
      if (wide != nullptr) {
        if (wideSize > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide, wideSize);
        wide[wideSize] = L'\0';
        GlobalUnlock(memory);
        written = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      // Once set, the memory is the clipboard's.
      if (!written) GlobalFree(memory);
    }
  }
  CloseClipboard();
  return written;
}

ReadResult takeText(HWND owner, std::string& utf8, std::size_t maxCharacters) {
  if (!OpenClipboard(owner)) return ReadResult::unavailable;
  ReadResult result = ReadResult::noText;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The text ends at its terminator; only so much of it is looked at.
      const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
      const std::size_t length = wcsnlen(wide, capacity < maxCharacters + 1 ? capacity : maxCharacters + 1);
      if (length > maxCharacters) {
        result = ReadResult::tooLong;
      } else {
        const int wideLength = static_cast<int>(length);
        const int size =
            wideLength == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
        utf8.assign(static_cast<std::size_t>(size), '\0');
        if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8.data(), size, nullptr, nullptr);
        result = ReadResult::text;
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

}  // namespace Clipboard
