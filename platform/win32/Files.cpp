// Whole files in and out on Windows, over the system's file handles (seen
// through C runtime descriptors where the shared interface holds one) and
// the system's replace-on-rename. Paths are UTF-8 and reach the system
// through the wide calls; every failure comes from a system call, so that
// its code is the one SysErrorMessage tells.
#include "platform/Files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/SysUtils.h"
#include "platform/ReadToLimit.h"
#include "platform/win32/Errno.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Utf16.h"

namespace show {

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

int WriteAll(int fd, const void* data, size_t size) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(h, p, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &n, nullptr))
      return ErrnoOf(GetLastError());
    if (n == 0) return EIO;
    p += n;
    size -= n;
  }
  return 0;
}

// Others may read and write the file meanwhile, as the C runtime's open
// lets them.
int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, const TReadLimits& limits) {
  out.clear();
  const std::wstring wide = Wide(path);
  if (IsFolder(wide)) return EISDIR;
  const size_t limit = limits.MaxBytes;
  const THandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return ErrnoOf(GetLastError());
  int err = 0;
  // Only disk files are regular here: consoles, pipes and devices are not.
  const bool regular = GetFileType(file.Get()) == FILE_TYPE_DISK;
  LARGE_INTEGER length{};
  const int64_t size = regular && GetFileSizeEx(file.Get(), &length) ? length.QuadPart : -1;
  if (limits.RegularOnly && !regular) err = EINVAL;
  else if (!limits.Truncate && size > 0 && static_cast<uint64_t>(size) > limit) err = EFBIG;
  if (err == 0) {
    const auto read = [&file](void* buffer, size_t size) -> int64_t {
      DWORD n = 0;
      if (ReadFile(file.Get(), buffer, static_cast<DWORD>(size), &n, nullptr)) return n;
      const DWORD error = GetLastError();
      return error == ERROR_BROKEN_PIPE ? 0 : -ErrnoOf(error);  // a pipe's writer is gone: its end
    };
    err = ReadToLimit(read, out, limits, size);
  }
  if (err != 0) out.clear();
  return err;
}

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)) {}

TAtomicFile::~TAtomicFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!temp_.empty() && !committed_) DeleteFileW(Wide(temp_).c_str());
}

// The new file inherits the folder's access rights, as every new file here;
// its handle is not inherited by programs started meanwhile.
int TAtomicFile::Open() {
  HANDLE h = INVALID_HANDLE_VALUE;
  std::string temp;
  const int err = MakeUnderTemporaryName(
      path_,
      [&h](const std::string& name) {
        h = CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        return h == INVALID_HANDLE_VALUE ? ErrnoOf(GetLastError()) : 0;
      },
      temp);
  if (err != 0) return err;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileW(Wide(temp).c_str());
    return EMFILE;
  }
  fd_ = fd;
  temp_ = std::move(temp);
  return 0;
}

int TAtomicFile::Write(const void* data, size_t size) { return fd_ < 0 ? EBADF : WriteAll(fd_, data, size); }

int TAtomicFile::Close() {
  if (fd_ < 0) return EBADF;
  const int fd = fd_;
  fd_ = -1;
  int err = FlushFileBuffers(HandleOf(fd)) ? 0 : ErrnoOf(GetLastError());
  if (::_close(fd) != 0 && err == 0) err = errno;
  return err;
}

int TAtomicFile::Commit() {
  if (temp_.empty() || fd_ >= 0) return EBADF;
  if (!MoveFileExW(Wide(temp_).c_str(), Wide(path_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ErrnoOf(GetLastError());
  committed_ = true;
  return 0;
}

const char* const ProgramExt = ".exe";

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Wide(folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// Hidden and system files are the system's, not the user's.
bool IsPlainFile(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

int LookAtPath(const std::string& path, TPathInfo& info) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return ErrnoOf(GetLastError());
  info.Folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.Writable = (a & FILE_ATTRIBUTE_READONLY) == 0;
  return 0;
}

// Without regard to case as the file system compares names: letter by
// letter through the system's table of capitals, whatever the language.
bool SameFileName(const std::string& a, const std::string& b) {
  const std::wstring wa = Wide(a), wb = Wide(b);
  if (wa.size() > INT_MAX || wb.size() > INT_MAX) return false;
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}

// DeleteFileW removes a link as a link and fails on a folder.
int RemoveFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) ? 0 : ErrnoOf(GetLastError());
}

std::string UserDataFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) return "";
  std::string data = Utf8(local);
  while (data.size() > 3 && (data.back() == '\\' || data.back() == '/')) data.pop_back();
  return data;
}

void OpenStandardFilesIfClosed() {}

}  // namespace show
