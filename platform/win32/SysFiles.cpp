// The file routines that ask the system: existence, the working folder, the
// program's own path. Paths are UTF-8 here and UTF-16 for the system.
#include <windows.h>

#include <string>

#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"

namespace show {

namespace {
std::string gExeName;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring wide = Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD used = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (used == 0 || used >= n) return path;
  full.resize(used);
  return Utf8(full);
}

// The program's entry passes nullptr: the system knows the program's file,
// whatever argv[0] says. Tools and tests may name another path.
void SetExeName(const char* argv0) {
  if (argv0) {
    gExeName = ExpandFileName(argv0);
    return;
  }
  // The module's path may be longer than MAX_PATH: the buffer grows until
  // the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      gExeName.clear();
      return;
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  gExeName = Utf8(path);
}

const std::string& ExeName() { return gExeName; }

}  // namespace show
