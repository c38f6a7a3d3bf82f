// The service's rules as tables: a sequence of events, and what each one
// makes it do.
#include <gtest/gtest.h>

#include <vector>

#include "tools/showidle/IdleDecisions.h"

namespace show {
namespace {

using E = TIdleEvent;
using A = TIdleAction;

// One event given to DecideIdle and the action expected back. OtherShow and AtSeconds become that
// step's TIdleFacts.
struct TStep {
  E Event;
  A Expected;
  bool OtherShow = false;  // a full-screen show holds the desktop
  // The failure cases rely on this offset. Failures at 1, 2 and 3 seconds are three within a
  // minute, so the third gives Nothing. At 0, 50 and 100 they span 100 seconds, so the third still
  // gives StartShow.
  int AtSeconds = 0;       // when, from the start of the case
};

// The name is shown through SCOPED_TRACE, so a failure points to its case.
struct TCase {
  const char* Name;
  std::vector<TStep> Steps;
};

// Each case starts with a show chosen; ShowRunning follows StartShow as the
// loop does it.
const TCase kCases[] = {
    {"idle starts, input ends", {{E::Idle, A::StartShow}, {E::Active, A::StopShow}, {E::ShowEnded, A::Nothing}}},
    {"re-armed after the show ended by itself",
     {{E::Idle, A::StartShow}, {E::ShowEnded, A::Nothing}, {E::Active, A::Nothing}, {E::Idle, A::StartShow}}},
    {"input before the time: nothing", {{E::Active, A::Nothing}, {E::Idle, A::StartShow}}},
    {"held back while inhibited", {{E::InhibitOn, A::Nothing}, {E::Idle, A::Nothing}}},
    {"inhibitor gone: the idle time runs again, no show at once",
     {{E::InhibitOn, A::Nothing}, {E::Idle, A::Nothing}, {E::InhibitOff, A::RunIdleTimeAgain},
      {E::IdleTimeAgain, A::StartShow}}},
    {"input during the second idle time cancels it",
     {{E::InhibitOn, A::Nothing}, {E::Idle, A::Nothing}, {E::InhibitOff, A::RunIdleTimeAgain},
      {E::Active, A::CancelIdleTime}, {E::IdleTimeAgain, A::Nothing}, {E::Idle, A::StartShow}}},
    {"inhibitor gone while the user works: nothing to wait for",
     {{E::InhibitOn, A::Nothing}, {E::InhibitOff, A::Nothing}, {E::Idle, A::StartShow}}},
    {"a new inhibitor during the second idle time",
     {{E::InhibitOn, A::Nothing}, {E::Idle, A::Nothing}, {E::InhibitOff, A::RunIdleTimeAgain},
      {E::InhibitOn, A::CancelIdleTime}, {E::IdleTimeAgain, A::Nothing}}},
    {"a call while the show runs ends it", {{E::Idle, A::StartShow}, {E::InhibitOn, A::StopShow}}},
    {"another show on screen: none started", {{E::Idle, A::Nothing, true}, {E::Active, A::Nothing}}},
    {"the desktop locks", {{E::Idle, A::StartShow}, {E::DesktopLocked, A::StopShow}}},
    {"locked with no show: nothing", {{E::DesktopLocked, A::Nothing}}},
    {"off ends the show", {{E::Idle, A::StartShow}, {E::ChoiceGone, A::StopShow}, {E::ShowEnded, A::Nothing},
                           {E::Active, A::Nothing}, {E::Idle, A::Nothing}}},
    {"a failure is tried again while idle", {{E::Idle, A::StartShow}, {E::ShowFailed, A::StartShow, false, 1}}},
    {"three failures in a minute: given up until chosen again",
     {{E::Idle, A::StartShow}, {E::ShowFailed, A::StartShow, false, 1}, {E::ShowFailed, A::StartShow, false, 2},
      {E::ShowFailed, A::Nothing, false, 3}, {E::Active, A::Nothing}, {E::Idle, A::Nothing},
      {E::ChoiceMade, A::Nothing}, {E::Active, A::Nothing}, {E::Idle, A::StartShow}}},
    {"failures more than a minute apart do not add up",
     {{E::Idle, A::StartShow}, {E::ShowFailed, A::StartShow, false, 0}, {E::ShowFailed, A::StartShow, false, 50},
      {E::ShowFailed, A::StartShow, false, 100}}},
};

// Each case gets a fresh state, first given ChoiceMade at the start time with its action ignored,
// because without a choice Idle starts nothing (see the next test). Each step's time is then the
// start plus its AtSeconds.
TEST(IdleDecisions, EventsGiveActions) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TIdleState state;
    const auto start = TIdleClock::now();
    DecideIdle(state, E::ChoiceMade, {start, false});
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      const TStep& s = c.Steps[i];
      const TIdleFacts facts{start + std::chrono::seconds(s.AtSeconds), s.OtherShow};
      const A got = DecideIdle(state, s.Event, facts);
      // Compared as ints so a mismatch prints plain numbers; the step index and event name show
      // where the sequence went wrong.
      EXPECT_EQ(static_cast<int>(got), static_cast<int>(s.Expected))
          << "step " << i << " (" << IdleEventName(s.Event) << ")";
      // The test takes the service loop's place here: only a StartShow result sets ShowRunning.
      // Later steps depend on it, e.g. Active gives StopShow only after a show was started.
      if (got == A::StartShow) state.ShowRunning = true;
    }
  }
}

// A default state with no ChoiceMade and default facts: Idle must give Nothing.
TEST(IdleDecisions, NothingStartsWithoutAChoice) {
  TIdleState state;
  EXPECT_EQ(DecideIdle(state, E::Idle, {}), A::Nothing);
}

// TIdleEnvironment is filled in aggregate order. By the cases, the second flag is the Wayland
// display: without it the protocol flags count for nothing and XSync is chosen while the fifth
// flag is set. When both of the two idle protocols are there, ExtIdleNotify wins over KdeIdle. All
// false gives None.
TEST(IdleDecisions, EnvironmentGivesSource) {
  using K = TIdleSourceKind;
  struct {
    const char* Name;
    TIdleEnvironment Env;
    K Expected;
  } const cases[] = {
      {"GNOME on Wayland, with XWayland", {true, true, false, false, true}, K::Mutter},
      {"KWin: both protocols", {false, true, true, true, true}, K::ExtIdleNotify},
      {"sway 1.7 with XWayland", {false, true, false, true, true}, K::KdeIdle},
      {"a compositor without idle protocols, XWayland", {false, true, false, false, true}, K::XSync},
      {"protocols but no Wayland display", {false, false, true, true, true}, K::XSync},
      {"bare X11", {false, false, false, false, true}, K::XSync},
      {"nothing", {}, K::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseIdleSource(c.Env), c.Expected) << c.Name;
}

}  // namespace
}  // namespace show
