/*
 * Derives the service's lock and status paths from the runtime folder, and reads back what the
 * running service wrote. ReadIdleStatus first asks whether the lock is held, then parses the
 * status file's key=value lines.
 */
#include "tools/showidle/IdleStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Files.h"

namespace show {

std::string IdleRuntimeFolder() { return UserRuntimeFolder(); }

// An empty folder gives an empty path, which callers test for.
std::string IdleStatusPath() {
  const std::string f = IdleRuntimeFolder();
  return f.empty() ? f : f + "/showsaver-idle.status";
}

std::string IdleLockPath() {
  const std::string f = IdleRuntimeFolder();
  return f.empty() ? f : f + "/showsaver-idle.lock";
}

TIdleStatus ReadIdleStatus() {
  TIdleStatus s;
  const std::string lockPath = IdleLockPath();
  if (lockPath.empty()) return s;
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_OFD_GETLK leaves l_type at F_UNLCK when no one holds a conflicting lock; a missing lock
    // file leaves Running false.
    s.Running = ::fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    ::close(fd);
  }
  std::vector<uint8_t> bytes;
  TReadLimits limits;
  limits.MaxBytes = 64 * 1024;
  limits.Truncate = true;
  // Without a readable status file the result keeps only Running.
  if (ReadWholeFile(IdleStatusPath(), bytes, limits) != 0) return s;
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // Lines without '=' are skipped and unknown names ignored; the split is at the first '=', so
    // "error=a=b" gives Error "a=b", and held= may repeat.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "pid") s.Pid = std::atol(value.c_str());
    else if (name == "source") s.Source = value;
    else if (name == "state") s.State = value;
    else if (name == "error") s.Error = value;
    else if (name == "held") s.Held.push_back(value);
  }
  return s;
}

}  // namespace show
