/*
 * Converts Windows-1252 text to UTF-16 and back with the system's code page calls, each made
 * twice: once to measure the result, once to fill a buffer of that size.
 */
#include "platform/win32/Text1252.h"

#include <windows.h>

namespace show {

std::wstring Wide1252(const std::string& text) {
  // Empty input returns early, since the system calls fail on a length of zero.
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow1252(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(1252, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(1252, 0, wide.data(), n, text.data(), bytes, nullptr, nullptr);
  return text;
}

}  // namespace show
