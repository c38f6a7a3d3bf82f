// What the service does on each event: start the show, stop it, run the
// idle time again, or nothing. Pure functions of the events and the facts
// the loop hands in, so that every rule is tested as a table.
#pragma once

#include <chrono>
#include <deque>
#include <string>

namespace show {

using TIdleClock = std::chrono::steady_clock;

enum class TIdleEvent {
  Idle,          // the source: the idle time passed
  Active,        // the source: the user is back
  InhibitOn,     // something holds idle back (a video, a call)
  InhibitOff,    // nothing holds it back any more
  IdleTimeAgain, // the idle time, run again after an inhibitor went, is over
  ShowEnded,     // the show ended by itself, exit code 0
  ShowFailed,    // the show did not start, or ended with an error
  DesktopLocked, // the desktop's own lock came up
  ChoiceMade,    // a show was chosen (again)
  ChoiceGone,    // no show is chosen (off, or the file is damaged)
};

enum class TIdleAction {
  Nothing,
  StartShow,
  StopShow,
  RunIdleTimeAgain,  // arm the service's own timer for the idle time
  CancelIdleTime,    // disarm it
};

struct TIdleState {
  bool Chosen = false;      // a show is chosen and readable
  bool UserIdle = false;    // the source said Idle and no Active since
  bool Inhibited = false;
  bool Waiting = false;     // the idle time runs again (timer armed)
  bool ShowRunning = false; // our show, until its process ends
  bool GaveUp = false;      // three failures within a minute
  std::deque<TIdleClock::time_point> Failures;
};

// What the loop knows beside the event.
struct TIdleFacts {
  TIdleClock::time_point Now{};
  bool OtherShowOnScreen = false;  // a full-screen show holds this desktop
};

// Failures that make the service give up, and the span they fall within.
constexpr int kIdleMaxFailures = 3;
constexpr std::chrono::seconds kIdleFailureSpan{60};

// Changes state for the event and returns what to do.
TIdleAction DecideIdle(TIdleState& state, TIdleEvent event, const TIdleFacts& facts);

const char* IdleEventName(TIdleEvent event);

// ---- Choosing the source ------------------------------------------------------

enum class TIdleSourceKind { Mutter, ExtIdleNotify, KdeIdle, XSync, None };

// What the session offers, as the service finds it.
struct TIdleEnvironment {
  bool MutterIdleMonitor = false;  // org.gnome.Mutter.IdleMonitor on the session bus
  bool Wayland = false;            // a Wayland display to connect to
  bool ExtIdleNotify = false;      // its globals
  bool KdeIdle = false;
  bool X11 = false;                // an X display with the SYNC extension's IDLETIME
};

// Mutter first (it honours GNOME's inhibitors and sees Wayland input), then
// the Wayland protocols (an X server under XWayland sees only X clients'
// input), then X11.
TIdleSourceKind ChooseIdleSource(const TIdleEnvironment& env);

}  // namespace show
