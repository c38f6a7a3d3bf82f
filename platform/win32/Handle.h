// A kernel object's handle (a file, a process, a token), closed when its
// owner goes. The system marks a missing handle two ways, by the call that
// failed: CreateFileW gives INVALID_HANDLE_VALUE, most others null; both
// are none here.
#pragma once

#include <windows.h>

namespace show {

class THandle {
 public:
  explicit THandle(HANDLE h = nullptr) : h_(h) {}
  ~THandle() {
    if (Valid()) CloseHandle(h_);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  // Where a call that opens one puts it; the object must hold none.
  HANDLE* Out() { return &h_; }

 private:
  HANDLE h_;
};

}  // namespace show
