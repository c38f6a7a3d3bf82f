// The file routines that ask the system: existence, the working folder, the
// program's own path.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/SysUtils.h"

namespace show {

namespace {
std::string gExeName;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ExpandFileName(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return path;
  std::string cwd(buf);
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  // "./Sunset.scr" is the folder's own Sunset.scr: messages name it plainly.
  size_t skip = 0;
  while (path.compare(skip, 2, "./") == 0) skip += 2;
  return cwd + path.substr(skip);
}

void SetExeName(const char* argv0) {
  std::string a = argv0 ? argv0 : "";
  if (a.find('/') != std::string::npos) {
    gExeName = ExpandFileName(a);
    return;
  }
  // Started by name through PATH: the first folder that holds it.
  if (const char* p = std::getenv("PATH")) {
    std::string paths(p);
    size_t start = 0;
    while (start <= paths.size()) {
      size_t end = paths.find(':', start);
      if (end == std::string::npos) end = paths.size();
      std::string dir = paths.substr(start, end - start);
      if (dir.empty()) dir = ".";
      std::string candidate = dir + "/" + a;
      if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) {
        gExeName = ExpandFileName(candidate);
        return;
      }
      start = end + 1;
    }
  }
  gExeName = ExpandFileName(a);
}

const std::string& ExeName() { return gExeName; }

}  // namespace show
