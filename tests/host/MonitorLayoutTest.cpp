// The full-screen show's windows over monitor lists as the systems report
// them, primary first: the show on the primary, one black cover for each
// monitor that the show or another cover does not already hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "showsaver/host/HackRules.h"

namespace show {
namespace {

TEST(FullScreenLayout, TheShowOnThePrimaryAndACoverOnEveryOtherMonitorOnce) {
  struct Case {
    std::string what;
    std::vector<TRect> monitors;  // primary first
    TRect show;
    std::vector<TRect> covers;
  };
  const TRect primary = Bounds(0, 0, 1920, 1080);
  const std::vector<Case> cases{
      {"one monitor", {primary}, primary, {}},
      {"two side by side", {primary, Bounds(1920, 0, 1280, 1024)}, primary, {Bounds(1920, 0, 1280, 1024)}},
      // Windows counts from the primary's corner: a monitor to its left has
      // negative coordinates.
      {"the primary on the right, the other at negative x",
       {primary, Bounds(-1280, 56, 1280, 1024)},
       primary,
       {Bounds(-1280, 56, 1280, 1024)}},
      // X counts from the screen's corner: there the primary on the right
      // lies at positive x.
      {"the primary on the right of an X screen",
       {Bounds(1280, 0, 1920, 1080), Bounds(0, 0, 1280, 1024)},
       Bounds(1280, 0, 1920, 1080),
       {Bounds(0, 0, 1280, 1024)}},
      {"a monitor above", {primary, Bounds(320, -900, 1440, 900)}, primary, {Bounds(320, -900, 1440, 900)}},
      {"mirrored onto the primary", {primary, primary}, primary, {}},
      {"two other monitors mirrored with each other",
       {primary, Bounds(1920, 0, 1280, 1024), Bounds(1920, 0, 1280, 1024)},
       primary,
       {Bounds(1920, 0, 1280, 1024)}},
      {"a smaller monitor showing part of the primary", {primary, Bounds(0, 0, 1280, 720)}, primary, {}},
      {"a smaller monitor inside another one, listed first",
       {primary, Bounds(1920, 0, 1280, 720), Bounds(1920, 0, 2560, 1440)},
       primary,
       {Bounds(1920, 0, 2560, 1440)}},
      // The show's window goes up last and stays on top where they overlap.
      {"a monitor overlapping the primary in part",
       {primary, Bounds(1600, 0, 1280, 1024)},
       primary,
       {Bounds(1600, 0, 1280, 1024)}},
      {"three of mixed sizes, the primary in the middle",
       {Bounds(0, 0, 3840, 2160), Bounds(-1920, 1080, 1920, 1080), Bounds(3840, -400, 1440, 2560)},
       Bounds(0, 0, 3840, 2160),
       {Bounds(-1920, 1080, 1920, 1080), Bounds(3840, -400, 1440, 2560)}},
      {"an empty monitor rectangle", {primary, Bounds(1920, 0, 0, 0)}, primary, {}},
      {"no monitors at all", {}, TRect{}, {}},
  };
  for (const Case& c : cases) {
    const TFullScreenLayout layout = FullScreenLayout(c.monitors);
    EXPECT_EQ(layout.Show, c.show) << c.what;
    EXPECT_EQ(layout.Covers, c.covers) << c.what;
  }
}

}  // namespace
}  // namespace show
