#include "platform/Classes.h"

#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/SysUtils.h"

namespace show {

// ---- TFileStream --------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
  if (mode == fmOpenRead) {
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) RaiseFOpenError(fileName, errno);
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      RaiseFOpenError(fileName, EISDIR);
    }
    // Deny writers as far as advisory locks reach; a file that another
    // process holds locked for writing is refused as in use.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      const int err = errno;
      ::close(fd_);
      fd_ = -1;
      RaiseFOpenError(fileName, err);
    }
  } else {
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) RaiseFCreateError(fileName, errno);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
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
    if (at > static_cast<uint64_t>(INT64_MAX)) break;
    const ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t TMemorySource::ReadAt(uint64_t position, void* buffer, size_t count) const {
  if (position >= bytes_.size()) return 0;
  const size_t n = std::min<uint64_t>(count, bytes_.size() - position);
  std::memcpy(buffer, bytes_.data() + position, n);
  return n;
}

void TFileStream::Write(const void* buffer, size_t count) {
  if (const int err = WriteAll(fd_, buffer, count)) RaiseFCreateError(fileName_, err);
}

// ---- TMemoryStream ------------------------------------------------------

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, TFileStream::fmOpenRead);
  const int64_t size = f.Size();
  std::vector<uint8_t> data(static_cast<size_t>(size));
  data.resize(f.Read(data.data(), data.size()));
  data_ = std::move(data);
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, TFileStream::fmCreate);
  f.Write(data_.data(), data_.size());
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (position_ >= Size()) return 0;
  const size_t avail = static_cast<size_t>(Size() - position_);
  const size_t n = count < avail ? count : avail;
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  const size_t end = static_cast<size_t>(position_) + count;
  if (end > data_.size()) data_.resize(end);
  if (count) std::memcpy(data_.data() + position_, buffer, count);
  position_ = static_cast<int64_t>(end);
}

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0 || position > 0x7FFFFFFF) RaiseRangeError();
  position_ = position;
}

// ---- TStringList --------------------------------------------------------

void TStringList::SetText(const std::string& text) {
  lines_.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    lines_.push_back(text.substr(start, i - start));
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
}

}  // namespace show
