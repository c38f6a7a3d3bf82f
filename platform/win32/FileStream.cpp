// TFileStream over Windows file handles, seen through C runtime descriptors.
// A file opened for reading denies writers, as the system's share modes do.
// The path is UTF-8 and opened through the wide call; a failure is told
// with the system's text for its code (SysErrorMessage).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/win32/Errno.h"
#include "platform/win32/Utf16.h"

namespace show {

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
  const bool read = mode == fmOpenRead;
  const std::wstring wide = Wide(fileName);
  if (read) {
    const DWORD a = GetFileAttributesW(wide.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) RaiseFOpenError(fileName, EISDIR);
  }
  const HANDLE h = CreateFileW(wide.c_str(), read ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               read ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int err = ErrnoOf(GetLastError());
    if (read) RaiseFOpenError(fileName, err);
    RaiseFCreateError(fileName, err);
  }
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), (read ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
  if (fd_ < 0) {
    CloseHandle(h);
    if (read) RaiseFOpenError(fileName, EMFILE);
    RaiseFCreateError(fileName, EMFILE);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::_close(fd_);
}

int64_t TFileStream::Size() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(HandleOf(fd_), &size) ? size.QuadPart : 0;
}

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const int n = ::_read(fd_, p + done, static_cast<unsigned>(std::min<size_t>(count - done, INT_MAX)));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// A positioned read moves a handle's own position on Windows: it is put
// back, so that Read goes on where it was.
size_t TFileStream::ReadAt(uint64_t position, void* buffer, size_t count) const {
  const HANDLE h = HandleOf(fd_);
  LARGE_INTEGER zero{}, here{};
  const bool kept = SetFilePointerEx(h, zero, &here, FILE_CURRENT);
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const uint64_t at = position + done;
    if (at > static_cast<uint64_t>(INT64_MAX)) break;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(h, p + done, ask, &n, &where) || n == 0) break;
    done += n;
  }
  if (kept) SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return done;
}

void TFileStream::Write(const void* buffer, size_t count) {
  if (const int err = WriteAll(fd_, buffer, count)) RaiseFCreateError(fileName_, err);
}

}  // namespace show
