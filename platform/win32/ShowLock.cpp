#include "platform/ShowLock.h"

#include <windows.h>

namespace show {

namespace {

// In the session's own namespace: each signed-in user's desktop has its own.
constexpr wchar_t kShowMutex[] = L"Local\\showsaver-show";

}  // namespace

TShowLock::TShowLock() {
  mutex_ = ::CreateMutexW(nullptr, FALSE, kShowMutex);
  // The mutex lives while a handle to it is open; the system closes a
  // process's handles when it ends, so a crashed show leaves none behind.
  if (mutex_ && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex_);
    mutex_ = nullptr;
    taken_ = false;
    return;
  }
  taken_ = true;
}

TShowLock::~TShowLock() {
  if (mutex_) ::CloseHandle(mutex_);
}

bool FullScreenShowRunning() {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, kShowMutex);
  if (!mutex) return false;
  ::CloseHandle(mutex);
  return true;
}

}  // namespace show
