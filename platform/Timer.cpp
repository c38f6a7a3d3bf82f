/*
 * Keeps each timer in the vector of its list: a timer adds itself when constructed and removes
 * itself when destroyed, so the list must outlive its timers. The event loop reads NextDue to know
 * how long to wait, then calls FireDue; a timer with an interval of 0 or less never fires.
 */
#include "platform/Timer.h"

#include <algorithm>
#include <chrono>

namespace show {

int64_t TSteadyClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
TSteadyClock gSteadyClock;
TTimerList* gDefaultList = nullptr;
}  // namespace

TTimerList& TTimerList::Default() {
  static TTimerList steady(gSteadyClock);
  return gDefaultList ? *gDefaultList : steady;
}

void TTimerList::SetDefault(TTimerList* list) { gDefaultList = list; }

int64_t TTimerList::NextDue() const {
  int64_t next = -1;
  for (const TTimer* t : timers_)
    if (t->enabled_ && t->interval_ > 0 && (next < 0 || t->due_ < next)) next = t->due_;
  return next;
}

int TTimerList::FireDue() {
  const int64_t now = clock_.NowMs();
  std::vector<TTimer*> fired;
  int count = 0;
  // The scan restarts after every handler because a handler may add or remove timers and so change
  // timers_; fired limits each timer to one call.
  for (;;) {
    TTimer* earliest = nullptr;
    for (TTimer* t : timers_)
      if (t->enabled_ && t->interval_ > 0 && t->due_ <= now &&
          std::find(fired.begin(), fired.end(), t) == fired.end() && (!earliest || t->due_ < earliest->due_))
        earliest = t;
    if (!earliest) return count;
    fired.push_back(earliest);
    // Set before the handler so that the handler's own SetInterval or SetEnabled wins; counted
    // from now, a late timer does not catch up on missed intervals.
    earliest->due_ = now + earliest->interval_;
    ++count;
    if (earliest->OnTimer) earliest->OnTimer();
  }
}

TTimer::TTimer(TTimerList& list) : list_(list) {
  due_ = list_.clock_.NowMs() + interval_;
  list_.timers_.push_back(this);
}

TTimer::~TTimer() {
  auto& v = list_.timers_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TTimer::SetInterval(int32_t ms) {
  interval_ = ms;
  if (enabled_) due_ = list_.clock_.NowMs() + interval_;
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled && !enabled_) due_ = list_.clock_.NowMs() + interval_;
  enabled_ = enabled;
}

}  // namespace show
