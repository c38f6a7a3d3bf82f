/*
 * Checks HackRules, which sorts a window against a monitor list given primary first. It decides
 * whether the window is a preview, whether it plays sound, and what screen size the show is told.
 * A table covers full-size, smaller and preview windows on both monitors, and a second test covers
 * a window split evenly or unevenly between two monitors.
 */
#include "showsaver/host/HackRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace show {
namespace {

// Two monitors side by side, the primary one on the right, as a daemon sees
// them; each window is one of the daemon's or a settings program's preview.
TEST(HackRules, OnlyTheFullSizeWindowOnThePrimaryMonitorPlaysSoundAndSmallOnesArePreviews) {
  // The primary is listed first even though it lies at x 1280, to the right of the other monitor.
  const std::vector<TRect> monitors{Bounds(1280, 0, 1920, 1080), Bounds(0, 0, 1280, 1024)};
  struct Case {
    std::string what;
    TRect window;
    bool preview, sound;
    int32_t screenW, screenH;
  };
  // The cases pin the boundaries. A window exactly half its monitor's height (540 of 1080) is not
  // a preview, while one 959 wide, just under half of 1920, is. Previews are told the primary's
  // 1920 x 1080, and a window off every monitor keeps its own size and stays silent.
  const std::vector<Case> cases{
      {"the primary monitor's window", Bounds(1280, 0, 1920, 1080), false, true, 1920, 1080},
      {"the other monitor's window", Bounds(0, 0, 1280, 1024), false, false, 1280, 1024},
      {"the whole desktop (the root)", Bounds(0, 0, 3200, 1080), false, true, 3200, 1080},
      {"a window a little smaller than the primary", Bounds(1300, 20, 1800, 1000), false, true, 1800, 1000},
      {"a settings preview on the primary", Bounds(1500, 300, 400, 300), true, false, 1920, 1080},
      {"a settings preview on the other monitor", Bounds(100, 100, 400, 300), true, false, 1920, 1080},
      {"half as high as its monitor, just", Bounds(1280, 0, 1920, 540), false, true, 1920, 540},
      {"less than half as wide", Bounds(1280, 0, 959, 1080), true, false, 1920, 1080},
      {"off every monitor", Bounds(5000, 5000, 1920, 1080), false, false, 1920, 1080},
  };
  for (const Case& c : cases) {
    const THackRules r = HackRules(c.window, monitors);
    EXPECT_EQ(r.Preview, c.preview) << c.what;
    EXPECT_EQ(r.Sound, c.sound) << c.what;
    EXPECT_EQ(r.ScreenWidth, c.screenW) << c.what;
    EXPECT_EQ(r.ScreenHeight, c.screenH) << c.what;
  }
}

// Each window overlaps each monitor by 500 pixels. Sound stays on in either listing order, so a
// tie goes to the primary whatever its position in the list.
TEST(HackRules, AWindowOverTwoMonitorsEquallyBelongsToThePrimary) {
  const std::vector<TRect> monitors{Bounds(0, 0, 1000, 800), Bounds(1000, 0, 1000, 800)};
  EXPECT_TRUE(HackRules(Bounds(500, 0, 1000, 800), monitors).Sound);
  const std::vector<TRect> swapped{monitors[1], monitors[0]};
  EXPECT_TRUE(HackRules(Bounds(500, 0, 1000, 800), swapped).Sound);
  // Mostly on the other one: silent.
  EXPECT_FALSE(HackRules(Bounds(900, 0, 1000, 800), monitors).Sound);
}

}  // namespace
}  // namespace show
