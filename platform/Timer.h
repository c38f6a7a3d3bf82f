// TTimer: a timer whose events arrive on the drawing thread through the
// program's event loop. The loop asks the timer list when the next timer is
// due, waits for that time or for input, and then lets the list fire the
// timers that are due. Nothing here sleeps or uses threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace show {

class TTimer;

// Milliseconds on a clock that only moves forward.
class TTimerClock {
 public:
  virtual ~TTimerClock() = default;
  virtual int64_t NowMs() const = 0;
};

// The system's monotonic clock.
class TSteadyClock : public TTimerClock {
 public:
  int64_t NowMs() const override;
};

// A clock that moves only when told to: for tools and tests that run the
// show without real waiting.
class TManualClock : public TTimerClock {
 public:
  int64_t NowMs() const override { return now_; }
  void Set(int64_t ms) { now_ = ms; }

 private:
  int64_t now_ = 0;
};

// The timers of one event loop.
class TTimerList {
 public:
  explicit TTimerList(const TTimerClock& clock) : clock_(clock) {}
  TTimerList(const TTimerList&) = delete;
  TTimerList& operator=(const TTimerList&) = delete;

  // The list new timers join when they are created without one: a list over
  // the steady clock unless a loop or a tool installed its own.
  static TTimerList& Default();
  static void SetDefault(TTimerList* list);  // nullptr restores the steady one

  const TTimerClock& Clock() const { return clock_; }
  // When the earliest enabled timer is due, or -1 when none is enabled.
  int64_t NextDue() const;
  // Fires the timers that are due now, earliest first, each at most once per
  // call. Returns how many fired. A handler may enable, disable, create or
  // destroy timers.
  int FireDue();

 private:
  friend class TTimer;
  const TTimerClock& clock_;
  std::vector<TTimer*> timers_;
};

class TTimer {
 public:
  TTimer() : TTimer(TTimerList::Default()) {}
  explicit TTimer(TTimerList& list);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int32_t Interval() const { return interval_; }
  // Now on the clock of the timer's list.
  int64_t NowMs() const { return list_.clock_.NowMs(); }
  // Restarts the wait when the timer is enabled.
  void SetInterval(int32_t ms);
  bool Enabled() const { return enabled_; }
  // Enabling starts a wait of one interval from now.
  void SetEnabled(bool enabled);

  // Called about one interval after the timer was enabled, and again after
  // every further interval while it stays enabled.
  std::function<void()> OnTimer;

 private:
  friend class TTimerList;
  TTimerList& list_;
  int32_t interval_ = 1000;
  bool enabled_ = true;
  int64_t due_ = 0;
};

}  // namespace show
