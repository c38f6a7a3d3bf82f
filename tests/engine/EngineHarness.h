// A virtual clock, a window bitmap and a recording sound back end around an
// engine, so that tests can run ticks without waiting. The engine takes them
// through Context(); nothing program-wide changes but the shared generator,
// which starts from seed 0.
#pragma once

#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Screen.h"
#include "platform/SoundBackend.h"
#include "showsaver/engine/CbScreenSaver.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"
#include "tests/support/RecordingSound.h"

namespace show::test {

class EngineHarness {
 public:
  EngineHarness(int32_t screenW, int32_t screenH, int32_t windowW, int32_t windowH)
      : screen{screenW, screenH}, timers(clock) {
    RandSeed = 0;
    clock.Set(1000);
    window.SetSize(windowW, windowH);
  }
  // What an engine under test is made with.
  TShowContext Context() { return TShowContext{screen, &timers, &sound}; }
  // Runs the next timer event; false when no timer is armed (the show halted
  // or has not started).
  bool Tick() {
    const int64_t due = timers.NextDue();
    if (due < 0) return false;
    clock.Set(due);
    timers.FireDue();
    return true;
  }
  TRect WindowRect() const { return Rect(0, 0, window.Width(), window.Height()); }

  TScreen screen;
  TManualClock clock;
  TTimerList timers;
  TRecordingBackend sound;
  TBitmap window;
};

}  // namespace show::test
