/*
 * Works from monitor rectangles: which windows the full-screen show opens, and, for a window
 * placed by an idle daemon, which monitor it belongs to and whether it is a preview or plays
 * sound.
 */
#include "showsaver/host/HackRules.h"

#include <cstddef>

namespace show {

namespace {

// The product is taken in 64 bits, so large rectangles' areas do not overflow.
int64_t Area(const TRect& r) { return r.IsEmpty() ? 0 : int64_t{r.Width()} * r.Height(); }

bool Inside(const TRect& inner, const TRect& outer) { return Intersect(inner, outer) == inner; }

}  // namespace

TFullScreenLayout FullScreenLayout(const std::vector<TRect>& monitors) {
  TFullScreenLayout layout;
  if (monitors.empty()) return layout;
  layout.Show = monitors.front();
  for (size_t i = 1; i < monitors.size(); ++i) {
    const TRect& m = monitors[i];
    if (m.IsEmpty() || Inside(m, layout.Show)) continue;
    bool covered = false;
    for (size_t j = 1; j < monitors.size() && !covered; ++j)
      covered = j != i && Inside(m, monitors[j]) && (m != monitors[j] || j < i);
    if (!covered) layout.Covers.push_back(m);
  }
  return layout;
}

THackRules HackRules(const TRect& window, const std::vector<TRect>& monitors) {
  size_t mine = 0;
  int64_t best = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const int64_t overlap = Area(Intersect(window, monitors[i]));
    // The test is strictly greater, so a tie keeps the earlier monitor, and a window overlapping
    // none keeps the primary.
    if (overlap > best) {
      best = overlap;
      mine = i;
    }
  }
  const TRect& monitor = monitors[mine];
  THackRules rules;
  // Doubling is done in 64 bits; an 800 x 600 window on a 1920-wide monitor gives 1600 < 1920, so
  // it is a preview.
  rules.Preview = int64_t{window.Width()} * 2 < monitor.Width() || int64_t{window.Height()} * 2 < monitor.Height();
  rules.Sound = !rules.Preview && best > 0 && mine == 0;
  if (rules.Preview) {
    rules.ScreenWidth = monitors.front().Width();
    rules.ScreenHeight = monitors.front().Height();
  } else {
    rules.ScreenWidth = window.Width();
    rules.ScreenHeight = window.Height();
  }
  return rules;
}

}  // namespace show
