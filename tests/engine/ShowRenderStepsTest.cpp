// What `showrender --steps` writes for every effect: the text it prints, and
// one PNG file per drawing operation of a transition, each the picture
// before it with the operation's rectangles drawn from the new frame. The
// rectangles are worked out here from the effects' formulas (every value
// rounded to the nearest integer, ties to even), apart from the code, for
// the engine's picture, which is one pixel wider and higher than the window
// so that rounding never leaves an edge uncovered. The new frame is the
// picture the tick ends on; its extra column and row, which only the slides
// bring into the window, are taken from the first step that shows them.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

// The show's background colour (a TColor, red in the lowest byte) and what
// the window shows of it.
constexpr TColor kBackColor = 0x203040;
const uint32_t kBack = ColorToPixel(kBackColor);

// Two slides of gradients, so that every position and every scaled pixel
// counts; in order, each show with one effect only, no title screen.
void WriteShow(const test::TempDir& dir, int32_t effect) {
  TSaverSettings s = ZeroSettings();
  s.ImageCount = 2;
  s.Sequential = 1;
  s.FitToScreen = 1;
  s.Interval = 1;
  s.BackColor = kBackColor;
  s.Effects[effect - 1] = 1;
  SaveSettingsFile(dir.File("Show.epc"), s);
  const auto a = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7) << 16 | (y * 5) << 8 | 0x40); };
  const auto b = [](int32_t x, int32_t y) { return static_cast<uint32_t>(0xC00000 | (y * 9) << 8 | (x * 3)); };
  test::WriteFile(dir.File("Show.epi"),
                  test::MakeContainer({{test::MakeJpeg(30, 20, a), ".jpg"}, {test::MakeJpeg(16, 24, b), ".jpg"}}));
}

// A picture read from a PNG file, 0x00RRGGBB.
struct TPicture {
  int32_t W = 0, H = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * W + x]; }
  uint32_t& At(int32_t x, int32_t y) { return Pixels[static_cast<size_t>(y) * W + x]; }
  bool operator==(const TPicture&) const = default;
};

TPicture ReadPng(const std::string& path) {
  TPicture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.W = cairo_image_surface_get_width(s);
    p.H = cairo_image_surface_get_height(s);
    const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    for (int32_t y = 0; y < p.H; ++y)
      for (int32_t x = 0; x < p.W; ++x) p.Pixels.push_back(d[y * stride + x] & 0xFFFFFF);
  }
  cairo_surface_destroy(s);
  return p;
}

// ---- The operations, from the formulas ---------------------------------------

// Round to nearest, ties to even, of a value in extended precision.
int32_t Rnd(long double v) {
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  return static_cast<int32_t>(std::nearbyintl(v));
}

// One drawing operation: the frame copied with its corner at (Rect.Left,
// Rect.Top), or the rectangle filled with the frame as the brush pattern.
struct TOp {
  bool Copy;
  TRect Rect;
};

// Every operation of effect e on a w x h window, but those of the random
// strips, which come in the shared generator's order: there, one strip
// (nothing but its thickness known) per operation, then the final fill.
std::vector<TOp> Ops(int32_t e, int32_t w, int32_t h) {
  using Ld = long double;
  std::vector<TOp> ops;
  const auto fill = [&](const TRect& r) { ops.push_back({false, r}); };
  if (e <= 8) {
    // The picture enters from the side it moves away from: Slide Left from
    // the right edge, the biases along both axes.
    const int dx[8] = {-1, +1, 0, 0, -1, -1, +1, +1}, dy[8] = {0, 0, -1, +1, -1, +1, -1, +1};
    for (int i = 1; i <= 100; ++i) {
      const int32_t x = dx[e - 1] < 0 ? Rnd(Ld(w) - Ld(w) * i / 100) : dx[e - 1] > 0 ? Rnd(Ld(w) * i / 100 - w) : 0;
      const int32_t y = dy[e - 1] < 0 ? Rnd(Ld(h) - Ld(h) * i / 100) : dy[e - 1] > 0 ? Rnd(Ld(h) * i / 100 - h) : 0;
      ops.push_back({true, Bounds(x, y, w, h)});
    }
    return ops;
  }
  switch (e) {
    case 9:
      for (int i = 1; i <= 100; ++i) fill(Rect(Rnd(Ld(w) - Ld(w) * i / 100), 0, w, h));
      break;
    case 10:
      for (int i = 1; i <= 100; ++i) fill(Rect(0, 0, Rnd(Ld(w) * i / 100), h));
      break;
    case 11:
      for (int i = 1; i <= 100; ++i) fill(Rect(0, Rnd(Ld(h) - Ld(h) * i / 100), w, h));
      break;
    case 12:
      for (int i = 1; i <= 100; ++i) fill(Rect(0, 0, w, Rnd(Ld(h) * i / 100)));
      break;
    case 13: {
      const int32_t cx = Rnd(Ld(w) / 2), cy = Rnd(Ld(h) / 2);
      for (int i = 1; i <= 250; ++i) {
        const int32_t ddx = Rnd(Ld(cx) * i / 250), ddy = Rnd(Ld(cy) * i / 250);
        fill(Rect(cx - ddx, cy - ddy, cx + ddx, cy + ddy));
      }
      break;
    }
    case 14:
      for (int i = 1; i <= 50; ++i) {
        const int32_t ddx = Rnd(Ld(w) / 2 * i / 50), ddy = Rnd(Ld(h) / 2 * i / 50);
        fill(Rect(0, 0, ddx, h));
        fill(Rect(0, 0, w, ddy));
        fill(Rect(w - ddx, 0, w, h));
        fill(Rect(0, h - ddy, w, h));
      }
      fill(Rect(0, 0, w, h));
      break;
    case 15: {
      const int32_t cx = Rnd(Ld(w) / 2);
      for (int i = 1; i <= 100; ++i) {
        const int32_t d = Rnd(Ld(cx) * i / 100);
        fill(Rect(cx - d, 0, cx + d, h));
      }
      break;
    }
    case 16:
      for (int i = 1; i <= 50; ++i) {
        const int32_t d = Rnd(Ld(w) / 2 * i / 50);
        fill(Rect(0, 0, d, h));
        fill(Rect(w - d, 0, w, h));
      }
      fill(Rect(0, 0, w, h));
      break;
    case 17:
    case 18:
      for (int i = 1; i <= 800; ++i) fill(TRect{});  // see StripOf
      fill(Rect(0, 0, w, h));
      break;
    case 19:
    case 20:
      for (int i = 1; i <= 20; ++i) {
        const int32_t s = e == 19 ? Rnd(Ld(h) / 20 * i / 20) : Rnd(Ld(w) / 20 * i / 20);
        for (int j = 0; j <= 19; ++j) {
          if (e == 19) {
            const int32_t t = Rnd(Ld(h) / 20 * j);
            fill(Rect(0, t, w, t + s));
          } else {
            const int32_t l = Rnd(Ld(w) / 20 * j);
            fill(Rect(l, 0, l + s, h));
          }
        }
      }
      fill(Rect(0, 0, w, h));
      break;
  }
  return ops;
}

// Random strip k (1..800) of effect 17 (rows) or 18 (columns).
TRect StripOf(int32_t e, int32_t k, int32_t w, int32_t h) {
  using Ld = long double;
  if (e == 17) {
    const int32_t t = Rnd(Ld(h) / 800 * k);
    return Rect(0, t, w, t + Rnd(Ld(h) / 800) + 1);
  }
  const int32_t l = Rnd(Ld(w) / 800 * k);
  return Rect(l, 0, l + Rnd(Ld(w) / 800) + 1, h);
}

// A pixel of the frame not known yet.
constexpr uint32_t kUnknown = 0xFF000000;

// The picture before with op drawn from frame (the engine's picture); a
// frame pixel not known yet is learnt from got, the step's file.
TPicture Apply(TPicture p, const TOp& op, TPicture& frame, const TPicture& got) {
  for (int32_t y = std::max(0, op.Rect.Top); y < std::min(p.H, op.Copy ? op.Rect.Top + frame.H : op.Rect.Bottom); ++y)
    for (int32_t x = std::max(0, op.Rect.Left); x < std::min(p.W, op.Copy ? op.Rect.Left + frame.W : op.Rect.Right);
         ++x) {
      uint32_t& source = op.Copy ? frame.At(x - op.Rect.Left, y - op.Rect.Top) : frame.At(x % frame.W, y % frame.H);
      if (source == kUnknown && got.W == p.W && got.H == p.H) source = got.At(x, y);
      p.At(x, y) = source;
    }
  return p;
}

// ---- The runs ------------------------------------------------------------------

struct TRun {
  std::string Printed, Dir;
  int Status = -1;
};

TRun Render(const test::TempDir& dir, const std::string& size, int ticks) {
  TRun run;
  run.Dir = dir.File("out-" + size);
  const std::string cmd = "'" SHOWRENDER_EXE "' '" + dir.File("Show.scr") + "' --size " + size + " --ticks " +
                          std::to_string(ticks) + " --steps -o '" + run.Dir + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) run.Printed.append(buf, n);
  const int status = ::pclose(p);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string StepFile(const TRun& run, int tick, size_t step) {
  char name[64];
  std::snprintf(name, sizeof name, "/tick-%03d-step-%04zu.png", tick, step);
  return run.Dir + name;
}

// Checks every step file of tick against the operations of effect e, from
// before (the picture the tick starts on); returns the tick's last picture.
TPicture CheckTick(const TRun& run, int tick, int32_t e, const TPicture& before) {
  char name[32];
  std::snprintf(name, sizeof name, "/tick-%03d.png", tick);
  const TPicture last = ReadPng(run.Dir + name);
  EXPECT_EQ(last.W, before.W) << name;
  EXPECT_EQ(last.H, before.H) << name;
  if (last.W != before.W || last.H != before.H) return last;
  TPicture frame{last.W + 1, last.H + 1, std::vector<uint32_t>(static_cast<size_t>(last.W + 1) * (last.H + 1), kUnknown)};
  for (int32_t y = 0; y < last.H; ++y)
    for (int32_t x = 0; x < last.W; ++x) frame.At(x, y) = last.At(x, y);
  const std::vector<TOp> ops = Ops(e, frame.W, frame.H);
  TPicture want = before;
  for (size_t n = 0; n < ops.size(); ++n) {
    const std::string file = StepFile(run, tick, n + 1);
    const TPicture got = ReadPng(file);
    if (got.W != want.W || got.H != want.H) {
      ADD_FAILURE() << file << " is missing or not " << want.W << " x " << want.H;
      return last;
    }
    TOp op = ops[n];
    if ((e == 17 || e == 18) && n < 800) {
      // The strip is the shared generator's choice: one whose rectangle
      // holds every pixel that changed and explains the picture. A strip
      // drawn over one drawn before changes nothing.
      TRect changed{got.W, got.H, 0, 0};
      for (int32_t y = 0; y < got.H; ++y)
        for (int32_t x = 0; x < got.W; ++x)
          if (got.At(x, y) != want.At(x, y))
            changed = Rect(std::min(changed.Left, x), std::min(changed.Top, y), std::max(changed.Right, x + 1),
                           std::max(changed.Bottom, y + 1));
      if (changed.Left >= changed.Right) continue;
      bool found = false;
      for (int32_t k = 1; k <= 800 && !found; ++k) {
        const TOp strip{false, StripOf(e, k, frame.W, frame.H)};
        if (strip.Rect.Left <= changed.Left && strip.Rect.Top <= changed.Top && strip.Rect.Right >= changed.Right &&
            strip.Rect.Bottom >= changed.Bottom && Apply(want, strip, frame, got) == got) {
          found = true;
          op = strip;
        }
      }
      if (!found) {
        ADD_FAILURE() << file << ": no strip explains it";
        return last;
      }
    }
    want = Apply(want, op, frame, got);
    if (!(got == want)) {
      ADD_FAILURE() << file << " is not the picture before with rectangle (" << op.Rect.Left << ", "
                    << op.Rect.Top << ", " << op.Rect.Right << ", " << op.Rect.Bottom << ")"
                    << (op.Copy ? " copied" : " filled");
      return last;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(StepFile(run, tick, ops.size() + 1))) << "more operations than " << ops.size();
  // The tick ends on the last step.
  EXPECT_TRUE(want == last) << name;
  return last;
}

class ShowRenderSteps : public testing::TestWithParam<int32_t> {};

// 100 x 50 over two ticks (the first slide over the background, then the
// second over the first), 41 x 23 (odd halves) over one.
TEST_P(ShowRenderSteps, EachStepDrawsTheEffectsNextRectangles) {
  const int32_t e = GetParam();
  test::TempDir dir;
  WriteShow(dir, e);
  struct Size {
    const char* text;
    int32_t w, h;
    int ticks;
  };
  for (const Size& size : {Size{"100x50", 100, 50, 2}, Size{"41x23", 41, 23, 1}}) {
    SCOPED_TRACE(size.text);
    const TRun run = Render(dir, size.text, size.ticks);
    ASSERT_EQ(run.Status, 0);
    std::string printed;
    for (int t = 1; t <= size.ticks; ++t)
      printed += "tick " + std::to_string(t) + " slot " + std::to_string(t) + " effect " + std::to_string(e) + "\n";
    EXPECT_EQ(run.Printed, printed);
    // The show starts on its background.
    TPicture picture{size.w, size.h, std::vector<uint32_t>(static_cast<size_t>(size.w) * size.h, kBack)};
    for (int t = 1; t <= size.ticks; ++t) picture = CheckTick(run, t, e, picture);
    // The first slide (30 x 20) fitted to 100 x 50 is 75 wide, in the middle:
    // the background on either side.
    if (size.w == 100) {
      const TPicture first = ReadPng(run.Dir + "/tick-001.png");
      for (int32_t y = 0; y < 50; ++y)
        for (int32_t x : {0, 11, 88, 99}) ASSERT_EQ(first.At(x, y), kBack) << x << "," << y;
      EXPECT_NE(first.At(50, 25), kBack);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEffect, ShowRenderSteps, testing::Range(1, 21),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "Effect" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace show
