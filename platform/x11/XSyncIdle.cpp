// Idle on X11: the SYNC extension's IDLETIME counter (milliseconds since the
// last input of any client or device), watched with two alarms: one that
// fires when it reaches the idle time, one that fires when it falls back
// below, which is the user's return. The server wakes the service twice per
// idle period and never in between. The screen-saver extension's state is
// not used: it follows `xset s`, which the desktop may have turned off.
// When the server goes away, Xlib's I/O error handler ends the service with
// the session it watched.
#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <cstdlib>
#include <cstring>

#include "platform/SysUtils.h"
#include "platform/idle/IdleSource.h"

namespace show {

namespace {

class TXSyncIdle final : public TIdleSource {
 public:
  TXSyncIdle(Display* display, XSyncCounter counter, int eventBase)
      : display_(display), counter_(counter), eventBase_(eventBase) {}
  ~TXSyncIdle() override {
    if (idleAlarm_) XSyncDestroyAlarm(display_, idleAlarm_);
    if (backAlarm_) XSyncDestroyAlarm(display_, backAlarm_);
    XCloseDisplay(display_);
  }

  std::string Name() const override { return "X11 (XSync IDLETIME)"; }
  int Fd() const override { return ConnectionNumber(display_); }

  void Watch(std::chrono::milliseconds idleTime) override {
    idleTime_ = idleTime.count() > 0 ? idleTime.count() : 1;
    idle_ = false;
    pending_.clear();
    // A session already idle for longer than the time counts as idle now.
    // The counter is read rather than left to the alarm: the server's
    // cached IDLETIME may be stale when the alarm is armed, and an alarm
    // already true fires while the request is sent, into Xlib's queue and
    // not onto the descriptor the loop waits on.
    XSyncValue now;
    if (XSyncQueryCounter(display_, counter_, &now) && Value(now) >= idleTime_) {
      Disarm(idleAlarm_);
      BecameIdle();
    } else {
      Set(idleAlarm_, XSyncPositiveComparison, idleTime_);
      Disarm(backAlarm_);
    }
    XFlush(display_);
  }

  void Take(std::vector<TIdleChange>& changes) override {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != eventBase_ + XSyncAlarmNotify) continue;
      const auto* alarm = reinterpret_cast<XSyncAlarmNotifyEvent*>(&event);
      if (alarm->state == XSyncAlarmDestroyed) continue;
      if (alarm->alarm == idleAlarm_ && !idle_) {
        BecameIdle();
      } else if (alarm->alarm == backAlarm_ && idle_) {
        idle_ = false;
        pending_.push_back(TIdleChange::Active);
        Set(idleAlarm_, XSyncPositiveComparison, idleTime_);
      }
    }
    changes.insert(changes.end(), pending_.begin(), pending_.end());
    pending_.clear();
    XFlush(display_);
  }

  bool HasChanges() const override {
    return !pending_.empty() || XEventsQueued(display_, QueuedAlready) > 0;
  }

  void Flush() override { XFlush(display_); }

 private:
  // Arms the alarm (made on first use) for counter test value; with a delta
  // of 0 a comparison alarm fires once and then stays inactive.
  void Set(XSyncAlarm& alarm, XSyncTestType test, int64_t value) {
    XSyncAlarmAttributes a{};
    a.trigger.counter = counter_;
    a.trigger.value_type = XSyncAbsolute;
    a.trigger.test_type = test;
    XSyncIntsToValue(&a.trigger.wait_value, static_cast<unsigned>(value & 0xFFFFFFFF),
                     static_cast<int>(value >> 32));
    XSyncIntToValue(&a.delta, 0);
    a.events = True;
    const unsigned long flags =
        XSyncCACounter | XSyncCAValueType | XSyncCATestType | XSyncCAValue | XSyncCADelta | XSyncCAEvents;
    if (alarm)
      XSyncChangeAlarm(display_, alarm, flags, &a);
    else
      alarm = XSyncCreateAlarm(display_, flags, &a);
  }
  // An alarm that cannot fire: a counter never below zero.
  void Disarm(XSyncAlarm& alarm) { Set(alarm, XSyncNegativeComparison, -1); }

  void BecameIdle() {
    idle_ = true;
    pending_.push_back(TIdleChange::Idle);
    // Back: the counter below the idle time again, which only input does.
    // True at once when input came meanwhile.
    Set(backAlarm_, XSyncNegativeComparison, idleTime_ - 1);
  }
  static int64_t Value(const XSyncValue& v) {
    return (static_cast<int64_t>(XSyncValueHigh32(v)) << 32) | XSyncValueLow32(v);
  }

  Display* display_;
  XSyncCounter counter_;
  int eventBase_;
  XSyncAlarm idleAlarm_ = 0, backAlarm_ = 0;
  int64_t idleTime_ = 1;
  bool idle_ = false;
  std::vector<TIdleChange> pending_;  // found by Watch, for the next Take
};

}  // namespace

std::unique_ptr<TIdleSource> OpenXSyncIdle(std::string& why) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    why = "no X display (DISPLAY is not set)";
    return nullptr;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    why = std::string("cannot open the X display ") + name;
    return nullptr;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XSyncQueryExtension(display, &eventBase, &errorBase) || !XSyncInitialize(display, &major, &minor)) {
    XCloseDisplay(display);
    why = std::string("the X display ") + name + " has no SYNC extension";
    return nullptr;
  }
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  XSyncCounter idle = 0;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(counters[i].name, "IDLETIME") == 0) idle = counters[i].counter;
  if (counters) XSyncFreeSystemCounterList(counters);
  if (!idle) {
    XCloseDisplay(display);
    why = std::string("the X display ") + name + " has no IDLETIME counter";
    return nullptr;
  }
  return std::make_unique<TXSyncIdle>(display, idle, eventBase);
}

}  // namespace show
