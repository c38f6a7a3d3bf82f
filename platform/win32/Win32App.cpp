#include "platform/win32/Win32App.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/Timer.h"
#include "platform/win32/Win32Window.h"

namespace show {

namespace {
TWin32App* gCurrent = nullptr;
}

TWin32App::TWin32App() : previous_(gCurrent) { gCurrent = this; }

TWin32App::~TWin32App() { gCurrent = previous_; }

TWin32App* TWin32App::Current() { return gCurrent; }

void TWin32App::Report(const std::exception& e) {
  if (OnException)
    OnException(e);
  else
    std::fprintf(stderr, "%s\n", e.what());
}

void TWin32App::RemoveWindow(TWin32Window* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

// The messages waiting now; false once WM_QUIT came.
bool TWin32App::HandleMessages() {
  MSG msg;
  while (!terminated_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return !terminated_;
}

void TWin32App::FireTimers() {
  try {
    TTimerList::Default().FireDue();
  } catch (const std::exception& e) {
    Report(e);
  }
}

void TWin32App::PresentWindows() {
  for (TWin32Window* window : windows_) window->Present();
}

// Each round: the messages that are waiting (input first, so that a key
// never waits behind drawing), the timers that are due, then one frame per
// window of what they drew; then a wait for a message or the next timer.
void TWin32App::Run() {
  while (!terminated_) {
    if (!HandleMessages()) break;
    FireTimers();
    if (terminated_) break;
    PresentWindows();
    TTimerList& timers = TTimerList::Default();
    const int64_t due = timers.NextDue();
    DWORD timeout = INFINITE;
    if (due >= 0) timeout = static_cast<DWORD>(std::clamp<int64_t>(due - timers.Clock().NowMs(), 0, INT_MAX));
    if (timeout != 0) MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace show
