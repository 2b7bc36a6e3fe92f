// version_info.exe FILE: prints a file's version resource as Windows reads it
// (GetFileVersionInfo), one "Name: value" line each:
//   FileVersion, ProductVersion, ProductName, OriginalFilename   the strings of
//                                   the resource's first translation
//   FixedFileVersion, FixedProductVersion                       the four numbers
// Exits with 1 when the file has no readable version resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passing -1 makes the count include the terminating null, so "1.2" gives size 4 and a string of 3
// characters. The second call writes that null onto the string's own terminator. Empty text (size
// 1) and a failed conversion (size 0) both return an empty string.
std::string narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

// Same two-call scheme as narrow, but from the ANSI code page, in which Windows hands main its
// arguments.
std::wstring widen(const char* text) {
  const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring result(size > 0 ? size - 1 : 0, L'\0');
  if (size > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), size);
  return result;
}

// Each DWORD packs two 16-bit parts, the upper one first: high 0x00010002 and low 0x00030004 print
// as 1.2.3.4.
void printNumbers(const char* name, DWORD high, DWORD low) {
  std::printf("%s: %u.%u.%u.%u\n", name, unsigned(HIWORD(high)), unsigned(LOWORD(high)), unsigned(HIWORD(low)),
              unsigned(LOWORD(low)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: version_info.exe FILE\n");
    return 2;
  }
  const std::wstring file = widen(argv[1]);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  // The pointers VerQueryValueW returns below point into this block, so it must outlive them.
  std::vector<unsigned char> block(size);
  if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
    std::fprintf(stderr, "version_info: %s has no version resource\n", argv[1]);
    return 1;
  }

  // Matches one 4-byte entry of the table; the length check below ensures at least one is there.
  struct Translation {
    WORD language, codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation)) {
    std::fprintf(stderr, "version_info: %s has no translation table\n", argv[1]);
    return 1;
  }
  for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"ProductName", L"OriginalFilename"}) {
    wchar_t path[96];
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\FileVersion; the four
    // zero-padded hex digits per number are part of the key.
    swprintf(path, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
    wchar_t* value = nullptr;
    // An absent string prints as "(missing)" and leaves the exit code alone.
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &length) || length == 0) value = nullptr;
    std::printf("%s: %s\n", narrow(name).c_str(), value ? narrow(value).c_str() : "(missing)");
  }

  // The root block holds the numbers; by now the string lines are already printed, even if this
  // fails.
  VS_FIXEDFILEINFO* fixed = nullptr;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof(*fixed)) {
    std::fprintf(stderr, "version_info: %s has no fixed version numbers\n", argv[1]);
    return 1;
  }
  printNumbers("FixedFileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  printNumbers("FixedProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  return 0;
}
