// How the show lies over the monitors. In full screen the program covers
// them all itself: the show on the primary monitor, a black window on each
// other one. An idle daemon instead starts one program per monitor, each in
// a window of that monitor's size, and its settings program starts one in a
// small preview window.
#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace show {

// The full-screen show's windows, in the desktop's coordinates.
struct TFullScreenLayout {
  // The show's window: the primary monitor. Its size is the size the show
  // composes its pictures at (Screen()).
  TRect Show;
  // A black window without a cursor for each other monitor, ending the show
  // on the same input as the show's window.
  std::vector<TRect> Covers;
};

// monitors: primary first (none gives an empty layout). A monitor that lies
// wholly inside another one gets no window of its own: inside the primary
// the show already covers it, inside another one that one's cover does; of
// equal ones (mirrored outputs) the first counts. Empty rectangles are left
// out. Monitors that overlap only in part each get their window: the show's
// window comes out on top of the covers.
TFullScreenLayout FullScreenLayout(const std::vector<TRect>& monitors);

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
