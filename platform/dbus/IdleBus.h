// The service's D-Bus side, through sd-bus (libsystemd): on the session bus
// the org.freedesktop.ScreenSaver inhibitors (the name taken where nobody
// owns it, KDE PowerDevil's followed where Plasma owns it), GNOME's and
// KDE's screen savers' ActiveChanged, and Mutter's IdleMonitor as an idle
// source; on the system bus logind's BlockInhibited and the session's Lock.
// Its descriptors join the service's one loop: it never waits and runs no
// thread of its own.
#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/idle/IdleSource.h"

namespace show {

class TIdleBus {
 public:
  // Connects to the session bus and the system bus, each when there is
  // one; log receives one line per thing that could not be had.
  static std::unique_ptr<TIdleBus> Open(std::vector<std::string>& log);
  virtual ~TIdleBus() = default;

  // Appends the descriptors to wait on, with their events, and lowers
  // timeoutMs (-1: none) to the buses' own deadlines.
  virtual void AddFds(std::vector<pollfd>& fds, int& timeoutMs) = 0;
  // Handles everything that arrived, never waiting.
  virtual void Process() = 0;

  // What holds idle back now, one line each ("mpv: video playing").
  virtual std::vector<std::string> Holders() const = 0;
  // Whether the desktop locked since the last call.
  virtual bool TakeLocked() = 0;

  // Mutter's IdleMonitor, when GNOME's compositor is on the session bus.
  virtual std::unique_ptr<TIdleSource> OpenMutterIdle(std::string& why) = 0;
};

}  // namespace show
