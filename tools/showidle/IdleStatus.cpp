#include "tools/showidle/IdleStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Files.h"

namespace show {

namespace {

// A folder only this user can write to, as the show's lock uses.
std::string PrivateTmpFolder() {
  const std::string folder = "/tmp/showsaver-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder;
}

}  // namespace

std::string IdleRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return runtime;
  return PrivateTmpFolder();
}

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
    s.Running = ::fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    ::close(fd);
  }
  std::vector<uint8_t> bytes;
  TReadLimits limits;
  limits.MaxBytes = 64 * 1024;
  limits.Truncate = true;
  if (ReadWholeFile(IdleStatusPath(), bytes, limits) != 0) return s;
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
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
