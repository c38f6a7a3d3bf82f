// How the show behaves in a daemon's window. An idle daemon starts one
// program per monitor, each in a window of that monitor's size, and its
// settings program starts one in a small preview window.
#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace show {

struct THackRules {
  // The preview's rules: pictures forced to fit, no sound, composed at the
  // primary monitor's size. Otherwise the full screen's: fit and sound as
  // the show says, composed at the window's own size.
  bool Preview = false;
  // Whether this window's program plays the show's sound: only the one on
  // the primary monitor does, so that several programs never play at once.
  bool Sound = false;
  // The size the show composes its pictures at (Screen()).
  int32_t ScreenWidth = 0, ScreenHeight = 0;
};

// window: the window's rectangle on the desktop; monitors: primary first,
// never empty. The window's monitor is the one it overlaps most (the primary
// on a tie, or when it overlaps none). A window less than half as wide or
// half as high as its monitor is a preview. A full-size window plays sound
// when its monitor is the primary one.
THackRules HackRules(const TRect& window, const std::vector<TRect>& monitors);

}  // namespace show
