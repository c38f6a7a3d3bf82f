/*
 * Holds one cancel flag per thread; each TCancelScope installs its flag and restores the previous
 * one when destroyed, so scopes nest.
 */
#include "platform/Cancel.h"

namespace show {

namespace {
thread_local const std::atomic<bool>* tCancelFlag = nullptr;
}  // namespace

TCancelScope::TCancelScope(const std::atomic<bool>& flag) : previous_(tCancelFlag) { tCancelFlag = &flag; }

TCancelScope::~TCancelScope() { tCancelFlag = previous_; }

// With no scope on this thread, nothing is ever cancelled.
bool CancelRequested() { return tCancelFlag && tCancelFlag->load(std::memory_order_relaxed); }

void CheckCancel() {
  if (CancelRequested()) throw ECancelled();
}

}  // namespace show
