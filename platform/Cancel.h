// Giving up long work on request: decoding a picture and scaling it can take
// tens of milliseconds, and a show that composes its next slide on a worker
// thread must be able to end without waiting for them. The worker names its
// flag with a TCancelScope; the decoder and the scaler look at it now and
// then (CancelRequested) and end their work early with ECancelled.
//
// The flag is per thread: work on other threads is never affected.
#pragma once

#include <atomic>

#include "platform/SysUtils.h"

namespace show {

// Raised by work that was asked to stop.
class ECancelled : public Exception {
 public:
  ECancelled() : Exception("cancelled") {}
};

// While the object lives, long work on this thread stops once flag is set.
class TCancelScope {
 public:
  explicit TCancelScope(const std::atomic<bool>& flag);
  ~TCancelScope();
  TCancelScope(const TCancelScope&) = delete;
  TCancelScope& operator=(const TCancelScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Whether the work on this thread was asked to stop.
bool CancelRequested();
// Raises ECancelled when it was.
void CheckCancel();

}  // namespace show
