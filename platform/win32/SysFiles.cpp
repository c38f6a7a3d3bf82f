// The file routines that ask the system: existence, the working folder, the
// program's own path. Paths are in the system's ANSI code page.
#include <windows.h>

#include <string>

#include "platform/SysUtils.h"

namespace show {

namespace {
std::string gExeName;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return path;
  const DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::string full(n, '\0');
  const DWORD used = GetFullPathNameA(path.c_str(), n, full.data(), nullptr);
  if (used == 0 || used >= n) return path;
  full.resize(used);
  return full;
}

// The program's entry passes nullptr: the system knows the program's file,
// whatever argv[0] says. Tools and tests may name another path.
void SetExeName(const char* argv0) {
  if (argv0) {
    gExeName = ExpandFileName(argv0);
    return;
  }
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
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
  gExeName = path;
}

const std::string& ExeName() { return gExeName; }

}  // namespace show
