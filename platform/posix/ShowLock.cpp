#include "platform/ShowLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Files.h"

namespace show {

namespace {

// The desktop the show is on: a Wayland session's display names it (an X11
// show under XWayland belongs to the same desktop), else the X display.
// The same desktop has one key however it is named: a Wayland socket by its
// full path or by its name in the runtime folder, an X display with or
// without its screen (":0" and ":0.0").
std::string DesktopKey() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  std::string key;
  if (wayland && *wayland) {
    key = wayland;
    const size_t slash = key.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < key.size()) key.erase(0, slash + 1);
  } else if (x && *x) {
    key = x;
    const size_t colon = key.rfind(':'), dot = key.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) key.erase(dot);
  } else {
    key = "none";
  }
  for (char& c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return key;
}

// The whole file, as an open-file-description lock: it belongs to the open
// file, not the process's other descriptors, and goes when the last
// descriptor of it closes, at the latest when the process ends.
struct flock WholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

int OpenLockFile() {
  const std::string path = ShowLockPath();
  if (path.empty()) return -1;
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string ShowLockPath() {
  const std::string folder = UserRuntimeFolder();
  return folder.empty() ? std::string() : folder + "/showsaver-show-" + DesktopKey() + ".lock";
}

TShowLock::TShowLock() {
  fd_ = OpenLockFile();
  if (fd_ < 0) {
    taken_ = true;
    return;
  }
  struct flock range = WholeFile(F_WRLCK);
  int r;
  do r = ::fcntl(fd_, F_OFD_SETLK, &range);
  while (r != 0 && errno == EINTR);
  // Only a lock held elsewhere refuses the show; any other failure lets it run.
  taken_ = r == 0 || (errno != EAGAIN && errno != EACCES);
}

TShowLock::~TShowLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FullScreenShowRunning() {
  const int fd = OpenLockFile();
  if (fd < 0) return false;
  // Asked, not taken: a show starting meanwhile still gets it.
  struct flock range = WholeFile(F_WRLCK);
  const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace show
