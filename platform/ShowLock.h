// One full-screen show at a time on a desktop. The show that takes the lock
// keeps the screen; a show started while it is held ends at once, so that
// two shows never stack over each other (each would take the other's input).
//
// The lock is one the system lets go of when its process ends, however it
// ends: on Linux an open-file-description lock (fcntl(2)) on a file in the user's runtime folder, one
// file per desktop (the Wayland display, else the X display, named in the
// environment); on Windows a named mutex in the session's namespace. A show
// that crashes or is killed cannot leave it held.
#pragma once

#include <string>

namespace show {

class TShowLock {
 public:
  // Tries to take the lock of this desktop.
  TShowLock();
  ~TShowLock();
  TShowLock(const TShowLock&) = delete;
  TShowLock& operator=(const TShowLock&) = delete;

  // False when another show holds the lock. A lock that cannot be made at all
  // (no folder to put it in) counts as taken: that is no reason to refuse
  // the screen.
  bool Taken() const { return taken_; }

 private:
  bool taken_ = false;
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Whether a full-screen show holds the lock of this desktop now.
bool FullScreenShowRunning();

#ifndef _WIN32
// The lock file of this desktop: FOLDER/showsaver-show-KEY.lock, FOLDER the
// user's runtime folder ($XDG_RUNTIME_DIR, else /tmp/showsaver-UID, made
// private), KEY the desktop's display name (a Wayland socket's base name, an
// X display without its screen number) with any character other than a
// letter, digit, '.', '-' or '_' as '_'. Empty when no folder can be had.
std::string ShowLockPath();
#endif

}  // namespace show
