// Whole files in and out on Windows, over the C runtime's descriptors (all
// in binary mode) and the system's replace-on-rename.
#include "platform/Files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

#include "platform/SysUtils.h"
#include "platform/ReadToLimit.h"
#include "platform/win32/Errno.h"

namespace show {

namespace {

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const int n = ::_write(fd, p, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
    if (n < 0) return errno;
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, const TReadLimits& limits) {
  out.clear();
  if (IsFolder(path)) return EISDIR;
  const size_t limit = limits.MaxBytes;
  const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return errno;
  int err = 0;
  // Only disk files are regular here: consoles, pipes and devices are not.
  const bool regular = GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) == FILE_TYPE_DISK;
  const int64_t size = regular ? ::_filelengthi64(fd) : -1;
  if (limits.RegularOnly && !regular) err = EINVAL;
  else if (!limits.Truncate && size > 0 && static_cast<uint64_t>(size) > limit) err = EFBIG;
  if (err == 0) {
    const auto read = [fd](void* buffer, size_t size) -> int64_t {
      const int n = ::_read(fd, buffer, static_cast<unsigned>(size));
      return n < 0 ? -errno : n;
    };
    err = ReadToLimit(read, out, limits, size);
  }
  ::_close(fd);
  if (err != 0) out.clear();
  return err;
}

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)) {}

TAtomicFile::~TAtomicFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!temp_.empty() && !committed_) ::_unlink(temp_.c_str());
}

// The new file inherits the folder's access rights, as every new file here.
int TAtomicFile::Open() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  const std::string base = TemporaryTemplate(path_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = base;
    for (size_t i = temp.size() - 6; i < temp.size(); ++i) temp[i] = kLetters[pick() % (sizeof kLetters - 1)];
    const int fd = ::_open(temp.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(temp);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int TAtomicFile::Write(const void* data, size_t size) { return fd_ < 0 ? EBADF : WriteAll(fd_, data, size); }

int TAtomicFile::Close() {
  if (fd_ < 0) return EBADF;
  const int fd = fd_;
  fd_ = -1;
  int err = ::_commit(fd) != 0 ? errno : 0;
  if (::_close(fd) != 0 && err == 0) err = errno;
  return err;
}

int TAtomicFile::Commit() {
  if (temp_.empty() || fd_ >= 0) return EBADF;
  if (!MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ErrnoOf(GetLastError());
  committed_ = true;
  return 0;
}

const char* const ProgramExt = ".exe";

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return names;
}

// Hidden and system files are the system's, not the user's.
bool IsPlainFile(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

bool SameFileName(const std::string& a, const std::string& b) { return LowerCase(a) == LowerCase(b); }

// DeleteFileA removes a link as a link and fails on a folder.
int RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) ? 0 : ErrnoOf(GetLastError()); }

}  // namespace show
