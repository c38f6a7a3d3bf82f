// The twenty transition effects: the drawing operations each one makes
// (count, order, rectangles), the pixels it leaves, aborts, failures,
// effect numbers outside 1..20, empty pictures and the random strips' use of
// the shared generator.
#include "showsaver/effects/CcTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/showfiles/EffectNames.h"
#include "tests/effects/RecordingObserver.h"

namespace show {

// Raises the runner's abort flag from inside a drawing operation, as if an
// abort had been requested between two steps. Releasing the runner cannot
// do that: it also frees it.
class TCcTransitionTestAccess {
 public:
  static void RequestAbort(TCcTransition& t) { t.FAborted = true; }
};

namespace {

using test::TDrawOp;
using test::TRecordingObserver;

constexpr uint32_t kOld = 1, kNew = 2;

uint32_t Tagged(int32_t x, int32_t y, uint32_t tag) {
  return (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | tag;
}

void Paint(TBitmap& b, int32_t w, int32_t h, uint32_t tag) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < b.View().Height && b.View().Bits; ++y)
    for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = Tagged(x, y, tag);
}

// A target showing the old picture, a new picture of w x h, a recording
// observer and a runner released through its owner, as the engine does.
struct TRun {
  TBitmap Target, Picture;
  TRecordingObserver Rec;
  TCcTransitionPtr Runner = TCcTransition::Create();

  TRun(int32_t w, int32_t h, int32_t targetW, int32_t targetH) {
    Paint(Target, targetW, targetH, kOld);
    Paint(Picture, w, h, kNew);
    Target.Canvas().SetObserver(&Rec);
  }
  TRun(int32_t w, int32_t h) : TRun(w, h, w, h) {}

  void Execute(int32_t effect) { Runner->Execute(Picture, Target.Canvas(), effect); }
  // Raises the abort flag once operation n has drawn.
  void AbortAfter(size_t n) {
    Rec.After = [this, n](size_t done) {
      if (done == n) TCcTransitionTestAccess::RequestAbort(*Runner);
    };
  }
  // Pixels of the target inside the picture's area that still show the old
  // picture, as "x,y" texts (at most a few).
  std::vector<std::string> OldPixels(int32_t w, int32_t h, size_t limit = 8) const {
    std::vector<std::string> out;
    for (int32_t y = 0; y < std::min(h, Target.Height()); ++y)
      for (int32_t x = 0; x < std::min(w, Target.Width()); ++x)
        if ((Target.Pixel(x, y) & 0xFF) == kOld && out.size() < limit)
          out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
};

bool Copies(int32_t e) { return e >= 1 && e <= 8; }
bool HasFinalFill(int32_t e) { return e == 14 || e >= 16; }

// Number of drawing operations of each effect, whatever the size.
size_t OpCount(int32_t e) {
  if (e <= 12 || e == 15) return 100;
  if (e == 13) return 250;
  if (e == 14) return 201;
  if (e == 16) return 101;
  if (e <= 18) return 801;
  return 401;
}

// Each name, as the dialog's check boxes and the show descriptions use it,
// selects the effect that moves the way the name says: its first two
// operations on 800 x 600 (the random strips from the start state, whose
// first two strips are 1 and 26). A name table out of step with the effects
// fails here.
TEST(EffectNames, EachNameSelectsTheMovementItNames) {
  struct Case {
    const char* Name;
    TRect First, Second;
  };
  const Case cases[] = {
      // Slides and biases: the picture enters from the side it moves away from.
      {"Slide Left", Bounds(792, 0, 800, 600), Bounds(784, 0, 800, 600)},
      {"Slide Right", Bounds(-792, 0, 800, 600), Bounds(-784, 0, 800, 600)},
      {"Slide Up", Bounds(0, 594, 800, 600), Bounds(0, 588, 800, 600)},
      {"Slide Down", Bounds(0, -594, 800, 600), Bounds(0, -588, 800, 600)},
      {"Bias Left Up", Bounds(792, 594, 800, 600), Bounds(784, 588, 800, 600)},
      {"Bias Left Down", Bounds(792, -594, 800, 600), Bounds(784, -588, 800, 600)},
      {"Bias Right Up", Bounds(-792, 594, 800, 600), Bounds(-784, 588, 800, 600)},
      {"Bias Right Down", Bounds(-792, -594, 800, 600), Bounds(-784, -588, 800, 600)},
      // Wipes grow from the edge opposite their direction.
      {"Wipe Left", Rect(792, 0, 800, 600), Rect(784, 0, 800, 600)},
      {"Wipe Right", Rect(0, 0, 8, 600), Rect(0, 0, 16, 600)},
      {"Wipe Up", Rect(0, 594, 800, 600), Rect(0, 588, 800, 600)},
      {"Wipe Down", Rect(0, 0, 800, 6), Rect(0, 0, 800, 12)},
      {"Zoom In", Rect(398, 299, 402, 301), Rect(397, 298, 403, 302)},
      {"Zoom Out", Rect(0, 0, 8, 600), Rect(0, 0, 800, 6)},
      {"Window Open", Rect(396, 0, 404, 600), Rect(392, 0, 408, 600)},
      {"Window Close", Rect(0, 0, 8, 600), Rect(792, 0, 800, 600)},
      {"Random Horiz", Rect(0, 1, 800, 3), Rect(0, 20, 800, 22)},
      {"Random Verti", Rect(1, 0, 3, 600), Rect(26, 0, 28, 600)},
      {"Blind Horiz", Rect(0, 0, 800, 2), Rect(0, 30, 800, 32)},
      {"Blind Verti", Rect(0, 0, 2, 600), Rect(40, 0, 42, 600)},
  };
  std::vector<bool> named(kEffectCount, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto* at = std::find_if(std::begin(EffectNames), std::end(EffectNames),
                                  [&](const char* n) { return std::string(n) == c.Name; });
    ASSERT_NE(at, std::end(EffectNames));
    const auto k = static_cast<size_t>(at - std::begin(EffectNames));
    EXPECT_FALSE(named[k]);
    named[k] = true;
    RandSeed = 0;
    TRun run(800, 600);
    run.Execute(static_cast<int32_t>(k) + 1);
    ASSERT_GE(run.Rec.Ops.size(), 2u);
    EXPECT_EQ(run.Rec.Ops[0].Rect, c.First);
    EXPECT_EQ(run.Rec.Ops[1].Rect, c.Second);
  }
}

// ---- Operations on the 800 x 600 example and on odd sizes ------------------

struct TSize {
  int32_t W, H;
};

class EveryEffect : public ::testing::TestWithParam<std::tuple<int32_t, TSize>> {};

// Count and kind of the operations, the final fill last, the brush plain
// again afterwards, and the new picture everywhere (but the documented
// column and row of effects 13 and 15 when round(w / 2) or round(h / 2)
// rounds down).
TEST_P(EveryEffect, DrawsTheWholePictureInTheTabledNumberOfOperations) {
  const auto [e, size] = GetParam();
  TRun run(size.W, size.H);
  run.Execute(e);
  ASSERT_EQ(run.Rec.Ops.size(), OpCount(e));
  for (const TDrawOp& op : run.Rec.Ops) EXPECT_EQ(op.Kind, Copies(e) ? TDrawKind::Copy : TDrawKind::PatternFill);
  if (HasFinalFill(e)) {
    EXPECT_EQ(run.Rec.Ops.back().Rect, Rect(0, 0, size.W, size.H));
  }
  EXPECT_EQ(run.Target.Canvas().Brush.Bitmap, nullptr);

  const int32_t cx = static_cast<int32_t>(Round(static_cast<long double>(size.W) / 2));
  const int32_t cy = static_cast<int32_t>(Round(static_cast<long double>(size.H) / 2));
  int wrong = 0;
  for (int32_t y = 0; y < size.H; ++y)
    for (int32_t x = 0; x < size.W; ++x) {
      const bool leftOld = (e == 13 || e == 15) && x >= 2 * cx;
      const bool bottomOld = e == 13 && y >= 2 * cy;
      const uint32_t want = (leftOld || bottomOld) ? Tagged(x, y, kOld) : Tagged(x, y, kNew);
      if (run.Target.Pixel(x, y) != want && ++wrong <= 3)
        ADD_FAILURE() << "effect " << e << " pixel " << x << "," << y;
    }
}

std::string EffectCaseName(const ::testing::TestParamInfo<std::tuple<int32_t, TSize>>& info) {
  const auto [e, size] = info.param;
  return "Effect" + std::to_string(e) + "_" + std::to_string(size.W) + "x" + std::to_string(size.H);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryEffect,
                         ::testing::Combine(::testing::Range(1, 21),
                                            ::testing::Values(TSize{800, 600}, TSize{801, 601}, TSize{803, 603},
                                                              TSize{50, 37}, TSize{13, 5})),
                         EffectCaseName);

// Chosen operations: (effect, w, h, operation index, rectangle).
struct TOpCase {
  int32_t Effect, W, H;
  size_t Index;
  TRect Rect;
};

class EffectOperation : public ::testing::TestWithParam<TOpCase> {};

TEST_P(EffectOperation, HasTheComputedRectangle) {
  const TOpCase c = GetParam();
  TRun run(c.W, c.H);
  run.Execute(c.Effect);
  ASSERT_GT(run.Rec.Ops.size(), c.Index);
  EXPECT_EQ(run.Rec.Ops[c.Index].Rect, c.Rect) << run.Rec.Ops[c.Index];
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExample, EffectOperation,
    ::testing::Values(
        // Slides: step 1 starts 8 (or 6) pixels in, step 100 is at (0, 0).
        TOpCase{1, 800, 600, 0, Bounds(792, 0, 800, 600)}, TOpCase{1, 800, 600, 99, Bounds(0, 0, 800, 600)},
        TOpCase{2, 800, 600, 0, Bounds(-792, 0, 800, 600)}, TOpCase{2, 800, 600, 49, Bounds(-400, 0, 800, 600)},
        TOpCase{3, 800, 600, 0, Bounds(0, 594, 800, 600)}, TOpCase{4, 800, 600, 0, Bounds(0, -594, 800, 600)},
        TOpCase{5, 800, 600, 0, Bounds(792, 594, 800, 600)}, TOpCase{6, 800, 600, 0, Bounds(792, -594, 800, 600)},
        TOpCase{7, 800, 600, 0, Bounds(-792, 594, 800, 600)}, TOpCase{8, 800, 600, 0, Bounds(-792, -594, 800, 600)},
        TOpCase{8, 800, 600, 99, Bounds(0, 0, 800, 600)},
        // Wipes.
        TOpCase{9, 800, 600, 0, Rect(792, 0, 800, 600)}, TOpCase{9, 800, 600, 99, Rect(0, 0, 800, 600)},
        TOpCase{10, 800, 600, 0, Rect(0, 0, 8, 600)}, TOpCase{11, 800, 600, 0, Rect(0, 594, 800, 600)},
        TOpCase{12, 800, 600, 0, Rect(0, 0, 800, 6)}, TOpCase{12, 800, 600, 99, Rect(0, 0, 800, 600)},
        // Zoom in: dx = round(1.6) = 2, dy = round(1.2) = 1.
        TOpCase{13, 800, 600, 0, Rect(398, 299, 402, 301)}, TOpCase{13, 800, 600, 249, Rect(0, 0, 800, 600)},
        // Zoom out, step 1: dx = 8, dy = 6, in the order left, top, right, bottom.
        TOpCase{14, 800, 600, 0, Rect(0, 0, 8, 600)}, TOpCase{14, 800, 600, 1, Rect(0, 0, 800, 6)},
        TOpCase{14, 800, 600, 2, Rect(792, 0, 800, 600)}, TOpCase{14, 800, 600, 3, Rect(0, 594, 800, 600)},
        TOpCase{14, 800, 600, 199, Rect(0, 300, 800, 600)},
        TOpCase{15, 800, 600, 0, Rect(396, 0, 404, 600)}, TOpCase{15, 800, 600, 99, Rect(0, 0, 800, 600)},
        TOpCase{16, 800, 600, 0, Rect(0, 0, 8, 600)}, TOpCase{16, 800, 600, 1, Rect(792, 0, 800, 600)},
        TOpCase{16, 800, 600, 99, Rect(400, 0, 800, 600)},
        // Blinds, step 1: slats at 0, 30, ... 570 (or 0, 40, ... 760), 2 thick.
        TOpCase{19, 800, 600, 0, Rect(0, 0, 800, 2)}, TOpCase{19, 800, 600, 19, Rect(0, 570, 800, 572)},
        TOpCase{19, 800, 600, 399, Rect(0, 570, 800, 600)}, TOpCase{20, 800, 600, 1, Rect(40, 0, 42, 600)},
        TOpCase{20, 800, 600, 399, Rect(760, 0, 800, 600)}));

INSTANTIATE_TEST_SUITE_P(
    OddSizes, EffectOperation,
    ::testing::Values(
        // 801: round(400.5) = 400, so the last rectangles stop one column short.
        TOpCase{13, 801, 601, 249, Rect(0, 0, 800, 600)}, TOpCase{15, 801, 601, 99, Rect(0, 0, 800, 601)},
        // 803: round(401.5) = 402 reaches one column beyond the picture.
        TOpCase{13, 803, 603, 249, Rect(0, 0, 804, 604)}, TOpCase{15, 803, 603, 99, Rect(0, 0, 804, 603)},
        // 801: w - w * 1 / 100 = 792.99; 8.01 rounds to 8.
        TOpCase{1, 801, 601, 0, Bounds(793, 0, 801, 601)}, TOpCase{10, 801, 601, 0, Rect(0, 0, 8, 601)},
        // Zoom out on 801: (801 / 2) * 1 / 50 = 8.01; on 803 the last half-width 401.5 goes to 402.
        TOpCase{14, 801, 601, 0, Rect(0, 0, 8, 601)}, TOpCase{14, 803, 603, 196, Rect(0, 0, 402, 603)},
        TOpCase{14, 803, 603, 192, Rect(0, 0, 393, 603)},  // 401.5 * 49 / 50 = 393.47, half-width not rounded first
        TOpCase{16, 803, 603, 98, Rect(0, 0, 402, 603)},
        // Zoom in on 801 x 601, step 249: the centre is rounded first, 400 * 249 / 250 = 398.4.
        TOpCase{13, 801, 601, 248, Rect(2, 1, 798, 599)}, TOpCase{16, 803, 603, 99, Rect(401, 0, 803, 603)},
        // Zoom in on 801 x 601: cx = 400, dx = round(1.6) = 2; cy = 300, dy = round(1.2) = 1.
        TOpCase{13, 801, 601, 0, Rect(398, 299, 402, 301)},
        // Narrow pictures: round(50 / 100) = round(0.5) = 0, an empty first wipe.
        TOpCase{10, 50, 37, 0, Rect(0, 0, 0, 37)}, TOpCase{10, 30, 37, 0, Rect(0, 0, 0, 37)},
        TOpCase{10, 50, 37, 1, Rect(0, 0, 1, 37)}, TOpCase{9, 50, 37, 0, Rect(50, 0, 50, 37)},
        TOpCase{2, 50, 37, 0, Bounds(-50, 0, 50, 37)}, TOpCase{2, 50, 37, 2, Bounds(-48, 0, 50, 37)},
        // Blinds on 803: slat j = 1 starts at round(40.15) = 40; step 1 is round(2.0075) = 2 thick.
        TOpCase{20, 803, 603, 1, Rect(40, 0, 42, 603)}, TOpCase{20, 803, 603, 399, Rect(763, 0, 803, 603)}));

TEST(Blinds, ThicknessGrowsAsInTheExample) {
  TRun run(800, 600);
  run.Execute(19);
  std::vector<int32_t> thickness, starts;
  for (int i = 0; i < 20; ++i) thickness.push_back(run.Rec.Ops[20 * i].Rect.Height());
  for (int j = 0; j < 20; ++j) starts.push_back(run.Rec.Ops[j].Rect.Top);
  EXPECT_EQ(thickness, (std::vector<int32_t>{2, 3, 4, 6, 8, 9, 10, 12, 14, 15, 16, 18, 20, 21, 22, 24, 26, 27, 28, 30}));
  for (int j = 0; j < 20; ++j) EXPECT_EQ(starts[j], 30 * j);
}

// ---- Random strips -------------------------------------------------------

// The strip numbers and generator states below were worked out apart from
// this code, from the generator's formula (RandSeed = RandSeed * 134775813
// + 1; Random(800) = RandSeed * 800 >> 32; strip Random(800) + 1, drawn
// again while it names a strip already drawn). From the start state the 800
// strips take 4185 draws, from 12345 they take 5025.
TEST(RandomStrips, TakeTheStripsInTheSharedGeneratorsOrder) {
  struct Case {
    uint32_t Seed;
    std::vector<int32_t> First, Last;  // the first twelve and the last four strips
    uint32_t SeedAfter;
  };
  const Case cases[] = {
      {0, {1, 26, 689, 163, 219, 538, 255, 130, 298, 341, 66, 380}, {302, 168, 480, 549}, 2946410441u},
      {12345, {309, 232, 64, 443, 507, 274, 352, 26, 739, 780, 257, 193}, {481, 146, 435, 726}, 3893369470u},
  };
  for (const int32_t e : {17, 18})
    for (const Case& c : cases) {
      SCOPED_TRACE("effect " + std::to_string(e) + ", seed " + std::to_string(c.Seed));
      RandSeed = c.Seed;
      // With 800 pixels, strip k starts at k and is round(1) + 1 = 2 thick.
      TRun run(800, 800);
      run.Execute(e);
      EXPECT_EQ(RandSeed, c.SeedAfter);
      ASSERT_EQ(run.Rec.Ops.size(), 801u);
      std::vector<int32_t> strips;
      for (size_t n = 0; n < 800; ++n) {
        const TRect r = run.Rec.Ops[n].Rect;
        const int32_t k = e == 17 ? r.Top : r.Left;
        ASSERT_EQ(r, e == 17 ? Rect(0, k, 800, k + 2) : Rect(k, 0, k + 2, 800)) << n;
        strips.push_back(k);
      }
      EXPECT_EQ(std::vector<int32_t>(strips.begin(), strips.begin() + 12), c.First);
      EXPECT_EQ(std::vector<int32_t>(strips.end() - 4, strips.end()), c.Last);
      // Every strip once.
      std::sort(strips.begin(), strips.end());
      for (int32_t k = 1; k <= 800; ++k) ASSERT_EQ(strips[static_cast<size_t>(k - 1)], k);
    }
}

TEST(RandomStrips, RowZeroIsLeftToTheFinalFill) {
  // 600 rows: strip k starts at round(0.75 k), 2 thick; strips 1..6 start at
  // 1, 2, 2, 3, 4, 4, and no strip covers row 0.
  RandSeed = 0;
  TRun run(800, 600);
  std::vector<uint32_t> rowZeroBeforeFinal;
  run.Rec.After = [&](size_t n) {
    if (n == 800)
      for (int32_t x = 0; x < 800; ++x) rowZeroBeforeFinal.push_back(run.Target.Pixel(x, 0));
  };
  run.Execute(17);
  std::vector<int32_t> tops;
  for (size_t n = 0; n < 800; ++n) {
    EXPECT_EQ(run.Rec.Ops[n].Rect.Height(), 2);
    tops.push_back(run.Rec.Ops[n].Rect.Top);
  }
  std::sort(tops.begin(), tops.end());
  EXPECT_EQ(std::vector<int32_t>(tops.begin(), tops.begin() + 6), (std::vector<int32_t>{1, 2, 2, 3, 4, 4}));
  EXPECT_EQ(tops.back(), 600);  // strip 800 lies wholly below the picture
  ASSERT_EQ(rowZeroBeforeFinal.size(), 800u);
  for (int32_t x = 0; x < 800; ++x) ASSERT_EQ(rowZeroBeforeFinal[x], Tagged(x, 0, kOld));
  for (int32_t x = 0; x < 800; ++x) ASSERT_EQ(run.Target.Pixel(x, 0), Tagged(x, 0, kNew));
}

// ---- Abort and failures ----------------------------------------------------

// (effect, abort raised after operation n, operations in all).
struct TAbortCase {
  int32_t Effect;
  size_t After, Total;
};

class EffectAbort : public ::testing::TestWithParam<TAbortCase> {};

TEST_P(EffectAbort, StopsAtTheNextStepAndStillEndsWithTheFinalFill) {
  const TAbortCase c = GetParam();
  RandSeed = 0;
  TRun run(800, 600);
  run.AbortAfter(c.After);
  run.Execute(c.Effect);
  ASSERT_EQ(run.Rec.Ops.size(), c.Total);
  EXPECT_EQ(run.Target.Canvas().Brush.Bitmap, nullptr);
  if (HasFinalFill(c.Effect)) {
    EXPECT_EQ(run.Rec.Ops.back().Rect, Rect(0, 0, 800, 600));
    EXPECT_TRUE(run.OldPixels(800, 600).empty());
  } else {
    EXPECT_FALSE(run.OldPixels(800, 600).empty());  // left partly drawn
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectAbort,
    ::testing::Values(TAbortCase{1, 1, 1}, TAbortCase{5, 30, 30}, TAbortCase{9, 10, 10}, TAbortCase{12, 99, 99},
                      TAbortCase{13, 200, 200}, TAbortCase{15, 50, 50},
                      // Zoom out tests once per step of four fills, window close once per two.
                      TAbortCase{14, 2, 4 + 1}, TAbortCase{14, 4, 4 + 1}, TAbortCase{14, 101, 104 + 1},
                      TAbortCase{16, 1, 2 + 1}, TAbortCase{16, 60, 60 + 1},
                      // Strips and slats test before each fill.
                      TAbortCase{17, 1, 1 + 1}, TAbortCase{18, 400, 400 + 1}, TAbortCase{19, 25, 25 + 1},
                      TAbortCase{20, 20, 20 + 1}, TAbortCase{19, 399, 399 + 1}));

TEST(EffectAbort, AStripAbortStopsAfterTheDrawsOfTheStripItWasSeenIn) {
  // The next strip's number is drawn before the abort test: eleven strips
  // drawn from the start state (no retry among them) leave the state below.
  RandSeed = 0;
  TRun run(800, 600);
  run.AbortAfter(10);
  run.Execute(17);
  EXPECT_EQ(RandSeed, 352239543u);
}

// Only the owner ends a runner: no plain delete, no runner on the stack.
static_assert(!std::is_destructible_v<TCcTransition>);
static_assert(!std::is_default_constructible_v<TCcTransition>);

TEST(EffectAbort, AbortReleasesAnIdleRunner) {
  // Under the address sanitizer a runner that its owner did not free shows
  // as a leak; one freed twice as an error.
  TCcTransitionPtr runner = TCcTransition::Create();
  TBitmap picture, target;
  Paint(picture, 4, 4, kNew);
  Paint(target, 4, 4, kOld);
  runner->Execute(picture, target.Canvas(), 14);
  runner.reset();
  EXPECT_EQ(runner, nullptr);
}

// An exception from a drawing operation ends the effect silently: nothing
// more is drawn (no final fill) and the brush is a plain brush again.
class EffectFailure : public ::testing::TestWithParam<int32_t> {};

TEST_P(EffectFailure, EndsTheEffectWithoutRaising) {
  const int32_t e = GetParam();
  TRun run(80, 60);
  run.Rec.After = [](size_t n) {
    if (n == 3) throw std::runtime_error("drawing failed");
  };
  EXPECT_NO_THROW(run.Execute(e));
  EXPECT_EQ(run.Rec.Ops.size(), 3u);
  EXPECT_EQ(run.Target.Canvas().Brush.Bitmap, nullptr);
  EXPECT_FALSE(run.OldPixels(80, 60).empty());
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectFailure, ::testing::Values(1, 9, 13, 14, 16, 17, 19, 20));

// ---- Numbers outside 1..20 and empty pictures ------------------------------

TEST(EffectNumbers, OutsideTheRangeDrawNothing) {
  for (const int32_t e : {0, 21, -1, INT32_MIN, INT32_MAX}) {
    TRun run(40, 30);
    run.Execute(e);
    EXPECT_TRUE(run.Rec.Ops.empty()) << e;
    EXPECT_EQ(run.OldPixels(40, 30, 2000).size(), 1200u) << e;
  }
}

class EmptyPicture : public ::testing::TestWithParam<std::tuple<int32_t, TSize>> {};

TEST_P(EmptyPicture, ChangesNoPixel) {
  const auto [e, size] = GetParam();
  RandSeed = 0;
  TRun run(size.W, size.H, 20, 10);
  run.Execute(e);
  EXPECT_EQ(run.Rec.Ops.size(), OpCount(e));
  EXPECT_EQ(run.OldPixels(20, 10, 2000).size(), 200u);
  EXPECT_EQ(run.Target.Canvas().Brush.Bitmap, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyPicture,
                         ::testing::Combine(::testing::Range(1, 21),
                                            ::testing::Values(TSize{0, 0}, TSize{0, 10}, TSize{20, 0})));

// ---- The engine's case: a picture one pixel larger than the target ---------

TEST(EngineTarget, APictureOnePixelLargerCoversTheWholeTarget) {
  for (int32_t e = 1; e <= 20; ++e) {
    RandSeed = 0;
    TRun run(161, 121, 160, 120);
    run.Execute(e);
    EXPECT_TRUE(run.OldPixels(160, 120).empty()) << e;
  }
}

}  // namespace
}  // namespace show

// ---- Step by step ------------------------------------------------------------

namespace show {
namespace {

// The steps one Step call draws, for each effect: the unit the engine
// spreads over a transition's duration.
int32_t StepsOf(int32_t e) {
  if (e <= 12 || e == 15) return 100;
  if (e == 13) return 250;
  if (e == 14 || e == 16) return 50;
  if (e <= 18) return 800;
  return 20;
}

TEST(StepByStep, DrawsTheSameOperationsAsExecuteInStepCountCalls) {
  for (int32_t e = 1; e <= 20; ++e) {
    RandSeed = 7;
    TRun whole(83, 61);
    whole.Execute(e);
    RandSeed = 7;
    TRun stepped(83, 61);
    ASSERT_TRUE(stepped.Runner->Begin(stepped.Picture, stepped.Target.Canvas(), e));
    EXPECT_EQ(stepped.Runner->StepCount(), StepsOf(e)) << e;
    int32_t calls = 0;
    while (stepped.Runner->Running()) {
      // Between two steps the brush is a plain brush: nothing else that
      // draws on the target meanwhile paints with the picture.
      EXPECT_EQ(stepped.Target.Canvas().Brush.Bitmap, nullptr);
      stepped.Runner->Step();
      ++calls;
    }
    EXPECT_EQ(calls, StepsOf(e)) << e;
    EXPECT_EQ(stepped.Rec.Ops, whole.Rec.Ops) << e;
  }
  TRun none(10, 10);
  EXPECT_FALSE(none.Runner->Begin(none.Picture, none.Target.Canvas(), 21));
  EXPECT_EQ(none.Runner->StepCount(), 0);
}

// Abort between two steps of a running effect: the next step sees the flag
// and draws nothing; effects with a final fill still end on the whole
// picture.
TEST(StepByStep, AbortBetweenStepsKeepsTheAbortRule) {
  for (const int32_t e : {1, 14, 17, 19}) {
    RandSeed = 0;
    TBitmap target, picture;
    Paint(target, 80, 60, kOld);
    Paint(picture, 80, 60, kNew);
    TRecordingObserver rec;
    target.Canvas().SetObserver(&rec);
    TCcTransitionPtr runner = TCcTransition::Create();
    runner->Begin(picture, target.Canvas(), e);
    for (int i = 0; i < 5; ++i) runner->Step();
    const size_t before = rec.Ops.size();
    runner.reset();
    if (HasFinalFill(e)) {
      ASSERT_EQ(rec.Ops.size(), before + 1) << e;
      EXPECT_EQ(rec.Ops.back().Rect, Rect(0, 0, 80, 60));
      EXPECT_EQ(target.Pixel(0, 0), Tagged(0, 0, kNew));
    } else {
      EXPECT_EQ(rec.Ops.size(), before) << e;
    }
    EXPECT_EQ(target.Canvas().Brush.Bitmap, nullptr);
  }
}

}  // namespace
}  // namespace show
