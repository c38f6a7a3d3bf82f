/*
 * Provides POSIX file helpers: full writes, bounded whole-file reads, a temporary file renamed
 * onto its target, folder listing and path checks, the user's data and runtime folders, and
 * reopening closed standard descriptors. TAtomicFile is used in order: Open, Write, Close (sync),
 * then Commit (rename); without Commit the destructor removes the temporary. Most functions return
 * 0 or an errno value.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ReadToLimit.h"

namespace show {

int WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write of zero bytes would loop forever, so it ends as EIO.
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, const TReadLimits& limits) {
  out.clear();
  const size_t limit = limits.MaxBytes;
  // Where only regular files are wanted, opened without waiting, so that a
  // named pipe is refused before it blocks for a writer. Otherwise a pipe is
  // waited for and read to its end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (limits.RegularOnly ? O_NONBLOCK : 0));
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  // O_NONBLOCK served only the open; it is cleared so that the reads wait normally.
  if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (limits.RegularOnly && !S_ISREG(st.st_mode)) err = EINVAL;
  else if (!limits.Truncate && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) err = EFBIG;
  if (err == 0) {
    const auto read = [fd](void* buffer, size_t size) -> int64_t {
      for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -errno;
      }
    };
    // Only a regular file passes its size as the expected length; pipes and devices pass 0.
    err = ReadToLimit(read, out, limits, S_ISREG(st.st_mode) ? st.st_size : 0);
  }
  ::close(fd);
  // Any failure leaves out empty, never partly filled.
  if (err != 0) out.clear();
  return err;
}

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)) {}

TAtomicFile::~TAtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

int TAtomicFile::Open() {
  std::string temp = TemporaryTemplate(path_);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  fd_ = fd;
  temp_ = std::move(temp);
  struct stat old {};
  mode_t mode;
  // The temporary takes the existing file's permission bits, or 0644 less the umask for a new
  // file: with umask 022, 0644.
  if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  ::fchmod(fd_, mode);
  return 0;
}

int TAtomicFile::Write(const void* data, size_t size) { return fd_ < 0 ? EBADF : WriteAll(fd_, data, size); }

int TAtomicFile::Close() {
  if (fd_ < 0) return EBADF;
  const int fd = fd_;
  fd_ = -1;
  // Some file systems cannot flush (EINVAL): their data is as safe as it gets.
  int err = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  // A close error counts only when fsync succeeded.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

int TAtomicFile::Commit() {
  // Commit needs a successful Open followed by Close; otherwise it returns EBADF.
  if (temp_.empty() || fd_ >= 0) return EBADF;
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return errno;
  committed_ = true;
  return 0;
}

const char* const ProgramExt = "";

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so any symbolic link counts, even one whose target is missing.
  return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

int LookAtPath(const std::string& path, TPathInfo& info) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  info.Folder = S_ISDIR(st.st_mode);
  // Writable needs both the owner's write bit and write access for this process.
  info.Writable = (st.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
  return 0;
}

bool SameFileName(const std::string& a, const std::string& b) { return a == b; }

// unlink removes a link, never its target, and fails on a folder.
int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

std::string UserDataFolder() {
  // Relative values of XDG_DATA_HOME are invalid and ignored.
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    data = xdg;
  } else {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty()) return "";
    data = home + "/.local/share";
  }
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  return data;
}

std::string UserRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return runtime;
  const std::string folder = "/tmp/showsaver-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // The fallback is refused unless it is a real folder, not a link, owned by this user and closed
  // to everyone else.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder;
}

void OpenStandardFilesIfClosed() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only a descriptor that is closed (EBADF) is reopened.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself, the lower ones being open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // If another number was returned, it is closed again, leaving the slot as it was.
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace show
