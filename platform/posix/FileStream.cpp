// TFileStream over POSIX file descriptors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace show {

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
  if (mode == fmOpenRead) {
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) RaiseFOpenError(fileName, errno);
    struct stat st;
    // A folder opens for reading, so fstat catches it and it is refused as EISDIR.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      RaiseFOpenError(fileName, EISDIR);
    }
    // Deny writers as far as advisory locks reach; a file that another
    // process holds locked for writing is refused as in use.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      // Only EWOULDBLOCK refuses the file; any other flock failure is ignored and the file is read
      // unlocked. errno is saved because close may change it.
      const int err = errno;
      ::close(fd_);
      fd_ = -1;
      RaiseFOpenError(fileName, err);
    }
  } else {
    // Writing always creates or truncates the file, mode 0644 before the umask.
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) RaiseFCreateError(fileName, errno);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Size() const {
  struct stat st;
  // A failed fstat reads as size 0.
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // Reads until count bytes are in or the file ends or fails; a short result does not say which.
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t TFileStream::ReadAt(uint64_t position, void* buffer, size_t count) const {
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const uint64_t at = position + done;
    // Stops before an offset too large for the signed position pread takes.
    if (at > static_cast<uint64_t>(INT64_MAX)) break;
    const ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void TFileStream::Write(const void* buffer, size_t count) {
  // WriteAll's errno is raised as a create error naming the file.
  if (const int err = WriteAll(fd_, buffer, count)) RaiseFCreateError(fileName_, err);
}

}  // namespace show
