// Paths as std::filesystem takes them, and folder names as text. Every path
// of the programs is UTF-8 text; std::filesystem reads a narrow string in
// the ANSI code page on Windows, so paths go through PathOf and Utf8Of.
#pragma once

#include <filesystem>
#include <cstring>
#include <string>

#include "platform/SysUtils.h"

namespace show {

inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The folder without the separators at its end (a drive's root keeps its
// own: "C:\\").
inline std::string WithoutLastSeparator(std::string folder) {
  while (folder.size() > 1 && std::strchr(kPathDelimiters, folder.back()) && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return folder;
}

// The folder above a folder, ending with a separator; empty at the top.
inline std::string ParentFolder(const std::string& folder) {
  const std::string without = WithoutLastSeparator(folder);
  return without == folder ? std::string() : ExtractFilePath(without);
}

}  // namespace show
