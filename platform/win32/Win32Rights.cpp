#include "platform/win32/Win32Rights.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/Errno.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Utf16.h"

namespace show {

namespace {

std::wstring OwnFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

bool IsElevated() {
  THandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

// The program's name ends at its closing quote, or unquoted at the first
// blank: the system's own rule for the first part of a command line, which
// knows no escapes there.
std::wstring OwnArguments() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

int RunElevated(const std::wstring& arguments, bool* declined) {
  if (declined) *declined = false;
  const std::wstring self = OwnFile();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.lpVerb = L"runas";
  info.lpFile = self.c_str();
  info.lpParameters = arguments.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (self.empty() || !ShellExecuteExW(&info)) {
    if (declined) *declined = GetLastError() == ERROR_CANCELLED;
    return -1;
  }
  THandle process(info.hProcess);
  if (!process.Valid()) return -1;
  WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 0;
  return GetExitCodeProcess(process.Get(), &code) ? static_cast<int>(code) : -1;
}

// A running program's file may be renamed on its own drive, though not
// deleted: it moves under a fresh name in the temporary folder. Moving it to
// another drive would copy it and leave it in place, so that is not allowed.
int RemoveOwnProgram(const std::string& path) {
  const std::wstring self = Wide(path);
  wchar_t folder[MAX_PATH + 1];
  wchar_t aside[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  DWORD error = ERROR_PATH_NOT_FOUND;
  if (n > 0 && n <= MAX_PATH && GetTempFileNameW(folder, L"shu", 0, aside)) {
    if (MoveFileExW(self.c_str(), aside, MOVEFILE_REPLACE_EXISTING)) {
      // Scheduling needs administrator rights; without them the file waits
      // in the temporary folder for the system's clean-up.
      MoveFileExW(aside, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      return 0;
    }
    error = GetLastError();
    DeleteFileW(aside);
  } else {
    error = GetLastError();
  }
  // It stays for now; where the rights allow, it goes when the system starts
  // again.
  MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return ErrnoOf(error);
}

void RemoveFolderWhenEmpty(const std::string& folder) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n > 0 && n <= MAX_PATH) SetCurrentDirectoryW(temp);
  // Only an empty folder is removed by the system.
  RemoveDirectoryW(Wide(folder).c_str());
}

}  // namespace show
