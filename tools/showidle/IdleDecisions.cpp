/*
 * Turns each idle-service event into one action while keeping the service's flags in TIdleState,
 * so the loop only carries out what DecideIdle returns. MayStart is the single test for starting a
 * show, used on Idle, after a rerun idle time and after a failure.
 */
#include "tools/showidle/IdleDecisions.h"

namespace show {

namespace {

// A chosen show not given up on, an idle user, no inhibitor, no pending rerun timer, none of our
// shows running and no other full-screen show.
bool MayStart(const TIdleState& s, const TIdleFacts& f) {
  return s.Chosen && !s.GaveUp && s.UserIdle && !s.Inhibited && !s.Waiting && !s.ShowRunning &&
         !f.OtherShowOnScreen;
}

}  // namespace

TIdleAction DecideIdle(TIdleState& s, TIdleEvent event, const TIdleFacts& f) {
  switch (event) {
    case TIdleEvent::Idle:
      // Recorded even when no show may start, so a later InhibitOff or IdleTimeAgain can still
      // start one.
      s.UserIdle = true;
      return MayStart(s, f) ? TIdleAction::StartShow : TIdleAction::Nothing;

    case TIdleEvent::Active: {
      s.UserIdle = false;
      // A running show is stopped first; only otherwise is a pending timer cancelled.
      if (s.ShowRunning) return TIdleAction::StopShow;
      if (s.Waiting) {
        s.Waiting = false;
        return TIdleAction::CancelIdleTime;
      }
      return TIdleAction::Nothing;
    }

    case TIdleEvent::InhibitOn:
      s.Inhibited = true;
      if (s.Waiting) {
        s.Waiting = false;
        return TIdleAction::CancelIdleTime;
      }
      // A call coming in while the show runs takes the screen back.
      return s.ShowRunning ? TIdleAction::StopShow : TIdleAction::Nothing;

    case TIdleEvent::InhibitOff:
      // A repeated InhibitOff changes nothing.
      if (!s.Inhibited) return TIdleAction::Nothing;
      s.Inhibited = false;
      // The video ended while nobody touched anything: the idle time starts
      // now, as though the video had been input, not at once.
      if (s.UserIdle && !s.ShowRunning) {
        s.Waiting = true;
        return TIdleAction::RunIdleTimeAgain;
      }
      return TIdleAction::Nothing;

    case TIdleEvent::IdleTimeAgain:
      // A timer firing after Waiting was cleared is ignored.
      if (!s.Waiting) return TIdleAction::Nothing;
      s.Waiting = false;
      return MayStart(s, f) ? TIdleAction::StartShow : TIdleAction::Nothing;

    case TIdleEvent::ShowEnded:
      // Re-armed: the next idle time after the user's next input starts it.
      s.ShowRunning = false;
      return TIdleAction::Nothing;

    case TIdleEvent::ShowFailed: {
      s.ShowRunning = false;
      s.Failures.push_back(f.Now);
      while (!s.Failures.empty() && f.Now - s.Failures.front() > kIdleFailureSpan) s.Failures.pop_front();
      if (static_cast<int>(s.Failures.size()) >= kIdleMaxFailures) {
        s.GaveUp = true;
        return TIdleAction::Nothing;
      }
      // Tried again while nobody is there; a show that cannot run gives up
      // after three tries.
      return MayStart(s, f) ? TIdleAction::StartShow : TIdleAction::Nothing;
    }

    case TIdleEvent::DesktopLocked:
      return s.ShowRunning ? TIdleAction::StopShow : TIdleAction::Nothing;

    case TIdleEvent::ChoiceMade:
      // The only way out of GaveUp, with a fresh failure count; it starts nothing itself.
      s.Chosen = true;
      s.GaveUp = false;
      s.Failures.clear();
      return TIdleAction::Nothing;

    case TIdleEvent::ChoiceGone:
      s.Chosen = false;
      if (s.Waiting) s.Waiting = false;
      return s.ShowRunning ? TIdleAction::StopShow : TIdleAction::Nothing;
  }
  return TIdleAction::Nothing;
}

const char* IdleEventName(TIdleEvent event) {
  switch (event) {
    case TIdleEvent::Idle: return "idle";
    case TIdleEvent::Active: return "active";
    case TIdleEvent::InhibitOn: return "held back";
    case TIdleEvent::InhibitOff: return "no longer held back";
    case TIdleEvent::IdleTimeAgain: return "idle time over again";
    case TIdleEvent::ShowEnded: return "show ended";
    case TIdleEvent::ShowFailed: return "show failed";
    case TIdleEvent::DesktopLocked: return "desktop locked";
    case TIdleEvent::ChoiceMade: return "show chosen";
    case TIdleEvent::ChoiceGone: return "no show chosen";
  }
  return "?";
}

TIdleSourceKind ChooseIdleSource(const TIdleEnvironment& env) {
  if (env.MutterIdleMonitor) return TIdleSourceKind::Mutter;
  // Wayland protocols count only with a Wayland display; with nothing offered the result is None.
  if (env.Wayland && env.ExtIdleNotify) return TIdleSourceKind::ExtIdleNotify;
  if (env.Wayland && env.KdeIdle) return TIdleSourceKind::KdeIdle;
  if (env.X11) return TIdleSourceKind::XSync;
  return TIdleSourceKind::None;
}

}  // namespace show
