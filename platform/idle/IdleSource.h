// Where the service learns that the session is idle and that the user came
// back. One source per desktop kind, one file each: the XSync IDLETIME
// counter on X11 (x11/XSyncIdle.cpp), ext-idle-notify-v1 or
// org_kde_kwin_idle on Wayland compositors (wayland/WaylandIdle.cpp), and
// Mutter's IdleMonitor on GNOME's session bus (dbus/MutterIdle.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace show {

enum class TIdleChange {
  Idle,    // the idle time passed without input
  Active,  // input again after Idle
};

class TIdleSource {
 public:
  virtual ~TIdleSource() = default;
  // What it is, for the log and `showidle status`: "X11 (XSync IDLETIME)".
  virtual std::string Name() const = 0;
  // The descriptor to wait on for its events; -1 for a source that rides on
  // the session bus, whose changes come out of Take after the bus's own.
  virtual int Fd() const = 0;
  // Starts watching anew: Idle once the session has been without input for
  // idleTime (at once when it already has), Active at the next input after.
  virtual void Watch(std::chrono::milliseconds idleTime) = 0;
  // Reads what arrived on Fd (never waits) and appends the changes in order.
  // Raises Exception when the connection is gone.
  virtual void Take(std::vector<TIdleChange>& changes) = 0;
  // Sends what is queued before the loop waits.
  virtual void Flush() {}
  // Whether changes are already in hand, so that the loop takes them before
  // it waits: found by Watch, or read off Fd while sending or on a round
  // trip, where the descriptor itself no longer shows them.
  virtual bool HasChanges() const { return false; }
};

// The sources a build has, each returning null where its desktop is not
// there (no display, no protocol, nobody owns the name); why says so.
std::unique_ptr<TIdleSource> OpenXSyncIdle(std::string& why);
std::unique_ptr<TIdleSource> OpenWaylandIdle(std::string& why);

}  // namespace show
