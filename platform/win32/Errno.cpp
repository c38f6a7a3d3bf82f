#include "platform/win32/Errno.h"

#include <cerrno>
#include <cstring>

#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"

namespace show {

namespace {

// The last code ErrnoOf saw on this thread and what it made of it.
thread_local DWORD tLastError = ERROR_SUCCESS;
thread_local int tLastErrno = 0;

// The system error that an errno value stands for where no call of this
// thread gave it: the code the file routines meet most for it. 0 for the
// values the system has no code for (EISDIR: the routines find a folder by
// its attributes, not by a failed call).
DWORD CodeOf(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return 0;
  }
}

}  // namespace

int ErrnoOf(DWORD error) {
  int err;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: err = ENOENT; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: err = EBUSY; break;  // another program holds the file
    case ERROR_ACCESS_DENIED: err = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: err = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: err = ENOSPC; break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: err = ENOMEM; break;
    default: err = EIO;
  }
  tLastError = error;
  tLastErrno = err;
  return err;
}

std::string SystemErrorText(DWORD error) {
  LPWSTR buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return Utf8(text);
}

// The recorded code answers only for the errno value it gave: an errno that
// came another way (a caller's own EACCES, a test's) is not explained by an
// older failure of a different kind. One of the same kind may be, which at
// worst names its sibling code (a missing path for a missing file).
std::string SysErrorMessage(int err) {
  const DWORD code = err == tLastErrno && tLastError != ERROR_SUCCESS ? tLastError : CodeOf(err);
  if (code != 0) {
    std::string text = SystemErrorText(code);
    if (!text.empty()) return text;
  }
  return std::strerror(err);
}

}  // namespace show
