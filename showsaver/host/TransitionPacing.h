// How the saver paces its show: transitions last SHOWSAVER_TRANSITION_MS
// milliseconds (one second when it is not set), and the next slide is
// composed on a worker thread, so that input is handled at any moment.
#pragma once

#include <cstdint>

#include "showsaver/engine/CbScreenSaver.h"

namespace show {

constexpr int32_t kDefaultTransitionMs = 1000;
constexpr int32_t kMaxTransitionMs = 10000;

// The duration a value of SHOWSAVER_TRANSITION_MS asks for: a decimal number
// of milliseconds, held to 0..10000; no value, or one that is not a number,
// gives the default. 0 draws each transition at once.
int32_t TransitionMsFrom(const char* value);

// The pacing of the program's shows, from the environment.
TShowPacing SaverPacing();

}  // namespace show
