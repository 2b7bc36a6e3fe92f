// The Windows clipboard as Unicode text (CF_UNICODETEXT), handed to and from
// the rest of the add-on in UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include <windows.h>

namespace Clipboard {

// Replaces the clipboard's contents with the text, `owner` owning them;
// false when the clipboard could not be opened or written.
bool putText(HWND owner, const std::string& utf8);

enum class ReadResult {
  text,         // utf8 holds the clipboard's text
  noText,       // the clipboard holds no text
  tooLong,      // the text is longer than asked for; utf8 is left alone
  unavailable,  // another program holds the clipboard open
};
// Reads the clipboard's text into utf8 when it has at most maxCharacters
// UTF-16 characters; a longer text is not converted at all.
ReadResult takeText(HWND owner, std::string& utf8, std::size_t maxCharacters);

}  // namespace Clipboard
