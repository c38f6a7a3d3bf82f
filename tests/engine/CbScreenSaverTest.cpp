#include "showsaver/engine/CbScreenSaver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/effects/RecordingObserver.h"
#include "tests/engine/EngineHarness.h"

namespace show {
namespace {

using test::EngineHarness;
using test::TDrawOp;
using test::TRecordingObserver;

// An engine whose pictures are plain bitmaps of given sizes.
class TestEngine : public TCbScreenSaver {
 public:
  TestEngine(EngineHarness& h, const TSaverSettings& s, bool preview, std::vector<std::pair<int, int>> sizes = {})
      : TCbScreenSaver(h.window.Canvas(), h.WindowRect(), s, preview, h.Context()) {
    uint32_t colour = 0x102030;
    for (auto [w, h] : sizes) {
      auto b = std::make_unique<TBitmap>();
      b->SetSize(w, h);
      b->Canvas().Brush.Color = static_cast<TColor>(colour);
      b->Canvas().FillRect(b->Canvas().ClipRect());
      colour += 0x101010;
      pictures.push_back(std::move(b));
    }
  }
  TGraphic* GetImage(int32_t index) override {
    asked.push_back(index);
    if (index < 0 || index >= static_cast<int32_t>(pictures.size())) return nullptr;
    return pictures[static_cast<size_t>(index)].get();
  }
  void GetSoundFileName(std::string& name) override {
    ++soundAsked;
    name = soundFile;
  }
  using TCbScreenSaver::FrameBitmap;

  std::vector<std::unique_ptr<TBitmap>> pictures;
  std::vector<int32_t> asked;
  int soundAsked = 0;
  std::string soundFile = "/shows/Show.mp3";
};

TSaverSettings Settings(int images, bool sequential, bool title, std::vector<int> effects) {
  TSaverSettings s = ZeroSettings();
  s.ImageCount = static_cast<uint8_t>(images);
  s.Sequential = sequential;
  s.ShowTitle = title;
  s.Interval = 5;
  s.FitToScreen = 1;
  for (int e : effects) s.Effects[e - 1] = 1;
  return s;
}

using Sizes = std::vector<std::pair<int, int>>;

// An engine ends only through its owner, which stops it first: no plain
// delete, no engine on the stack.
static_assert(!std::is_destructible_v<TCbScreenSaver>);

std::vector<std::pair<int, int>> Slides(int n) { return std::vector<std::pair<int, int>>(n, {64, 48}); }

// Runs the given number of ticks and gives (slot, effect) of each.
std::vector<std::pair<int, int>> RunTicks(EngineHarness& h, TestEngine* e, int ticks) {
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < ticks && h.Tick(); ++i) got.emplace_back(e->SlideIndex(), e->LastEffect());
  return got;
}

TEST(Engine, OrderedSlotsCloseEachPassWithTheTitleWhenThereIsOne) {
  struct Case { bool title; std::vector<int> slots; };
  for (const Case& c : {Case{true, {1, 2, 3, 0, 1, 2, 3, 0, 1}}, Case{false, {1, 2, 3, 1, 2, 3, 1, 2, 3}}}) {
    EngineHarness h(320, 240, 320, 240);
    auto e = MakeScreenSaver<TestEngine>(h, Settings(3, true, c.title, {1}), false,
                                         Slides(3));
    e->Start();
    std::vector<int> slots;
    for (auto [slot, effect] : RunTicks(h, e.get(), 9)) slots.push_back(slot);
    EXPECT_EQ(slots, c.slots) << "title " << c.title;
    // The title slot asks for no picture; slide k asks for image k - 1.
    for (int32_t i : e->asked) EXPECT_TRUE(i >= 0 && i <= 2);
    EXPECT_EQ(e->asked.size(), c.title ? 7u : 9u);
    e.reset();
  }
}

TEST(Engine, RandomSlotsAndEffectsFollowTheSharedSequence) {
  // Expected values worked out from the generator's sequence from state 0:
  // each tick draws Random(4) until a new slot, then Random(20) until an
  // enabled effect.
  struct Case { bool title; std::vector<int> effects; std::vector<std::pair<int, int>> want; };
  const std::vector<Case> cases{
      {true, {1, 19}, {{3, 19}, {1, 1}, {0, 1}, {2, 1}, {3, 1}, {2, 19}, {3, 19}, {1, 19}, {3, 19}, {1, 19}}},
      {false, {1, 19}, {{3, 19}, {1, 1}, {2, 1}, {3, 1}, {2, 19}, {3, 19}, {1, 19}, {3, 19}, {1, 19}, {3, 1}}},
      {true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20},
       {{3, 5}, {1, 14}, {0, 8}, {1, 2}, {0, 2}, {1, 19}, {3, 7}, {2, 15}, {1, 4}, {0, 6}}},
  };
  for (const Case& c : cases) {
    EngineHarness h(200, 150, 100, 75);
    auto e = MakeScreenSaver<TestEngine>(h, Settings(3, false, c.title, c.effects),
                                         false, Slides(3));
    e->Start();
    EXPECT_EQ(RunTicks(h, e.get(), 10), c.want);
    e.reset();
  }
}

TEST(Engine, RandomOrderNeverRepeatsAndNeverStartsOnTheTitle) {
  EngineHarness h(64, 48, 64, 48);
  auto e = MakeScreenSaver<TestEngine>(h, Settings(4, false, true, {17, 18}), false,
                                       Slides(4));
  e->Start();
  const auto ticks = RunTicks(h, e.get(), 60);
  ASSERT_EQ(ticks.size(), 60u);
  EXPECT_NE(ticks[0].first, 0);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NE(ticks[i].first, ticks[i - 1].first);
  e.reset();
}

TEST(Engine, TimerWaitsHundredMsFirstThenTheIntervalAfterEachTick) {
  struct Case { int32_t interval; int64_t wait; };
  for (const Case& c : {Case{5, 5000}, Case{0, 1}, Case{70000, 70000000}}) {
    EngineHarness h(64, 48, 64, 48);
    TSaverSettings s = Settings(1, true, false, {1});
    s.Interval = c.interval;
    auto e = MakeScreenSaver<TestEngine>(h, s, false, Slides(1));
    EXPECT_EQ(h.timers.NextDue(), -1) << "the timer runs before Start";
    e->Start();
    EXPECT_EQ(h.timers.NextDue(), 1000 + 100);
    ASSERT_TRUE(h.Tick());
    EXPECT_EQ(h.timers.NextDue(), 1100 + c.wait) << "interval " << c.interval;
    e.reset();
    EXPECT_EQ(h.timers.NextDue(), -1);
  }
}

// Each engine composes at its own screen size and ticks on its own timer
// list: two in one process do not disturb each other.
TEST(Engine, TwoEnginesKeepTheirOwnScreenAndTimers) {
  EngineHarness a(64, 48, 64, 48), b(40, 30, 20, 15);
  b.clock.Set(5000);
  auto ea = MakeScreenSaver<TestEngine>(a, Settings(1, true, false, {1}), false, Slides(1));
  auto eb = MakeScreenSaver<TestEngine>(b, Settings(1, true, false, {1}), false, Slides(1));
  EXPECT_EQ(ea->FrameBitmap().Width(), 64);
  EXPECT_EQ(eb->FrameBitmap().Height(), 30);
  ea->Start();
  eb->Start();
  EXPECT_EQ(a.timers.NextDue(), 1000 + 100);
  EXPECT_EQ(b.timers.NextDue(), 5000 + 100);
  ASSERT_TRUE(a.Tick());
  EXPECT_EQ(ea->SlideIndex(), 1);
  EXPECT_EQ(eb->SlideIndex(), 0) << "the other engine ticked";
  ea.reset();
  EXPECT_EQ(a.timers.NextDue(), -1);
  EXPECT_EQ(b.timers.NextDue(), 5000 + 100);
}

TEST(Engine, StartFillsTheWindowWithTheBackground) {
  EngineHarness h(64, 48, 30, 20);
  TSaverSettings s = Settings(1, true, false, {1});
  s.BackColor = 0x0000FF;  // red
  auto e = MakeScreenSaver<TestEngine>(h, s, false, Slides(1));
  EXPECT_EQ(h.window.Pixel(5, 5), 0u) << "Create drew on the window";
  e->Start();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(h.window.Pixel(x, y), 0xFF0000u);
  e.reset();
}

// The picture's rectangle on the 1024 x 768 frame, read from the frame's
// drawing operations.
TRect DrawnPictureRect(bool fit, int gw, int gh) {
  EngineHarness h(1024, 768, 1024, 768);
  TSaverSettings s = Settings(1, true, false, {1});
  s.FitToScreen = fit;
  auto e = MakeScreenSaver<TestEngine>(h, s, false, Sizes{{gw, gh}});
  TRecordingObserver rec;
  e->FrameBitmap().Canvas().SetObserver(&rec);
  e->Start();
  h.Tick();
  e->FrameBitmap().Canvas().SetObserver(nullptr);
  e.reset();
  // The background fill, then the picture.
  if (rec.Ops.size() < 2) return {};
  EXPECT_EQ(rec.Ops[0], (TDrawOp{TDrawKind::Fill, Rect(0, 0, 1024, 768)}));
  EXPECT_EQ(rec.Ops[1].Kind, fit ? TDrawKind::Stretch : TDrawKind::Copy);
  return rec.Ops[1].Rect;
}

TEST(Engine, PicturesAreFittedOrCentredAtTheirOwnSize) {
  struct Case { bool fit; int gw, gh; TRect want; };
  const std::vector<Case> cases{
      {true, 800, 600, Bounds(0, 0, 1024, 768)},
      {true, 1000, 500, Bounds(0, 128, 1024, 512)},
      {true, 300, 400, Bounds(224, 0, 576, 768)},
      {true, 0, 400, Bounds(512, 0, 0, 768)},  // no width: an empty rectangle, no halt
      {false, 1280, 1024, Bounds(-128, -128, 1280, 1024)},
      {false, 801, 601, Bounds(111, 83, 801, 601)},
      // Three pixels too large each way: half the overhang, -1.5, goes to -1
      // (toward zero), so the odd pixel falls off the right and bottom.
      {false, 1027, 771, Bounds(-1, -1, 1027, 771)},
  };
  for (const Case& c : cases) {
    const TRect r = DrawnPictureRect(c.fit, c.gw, c.gh);
    EXPECT_EQ(r, c.want) << (c.fit ? "fit " : "actual ") << c.gw << "x" << c.gh;
  }
}

TEST(Engine, FrameIsScaledOntoAWindowBitmapOnePixelLarger) {
  EngineHarness h(1024, 768, 1024, 768);
  auto e =
      MakeScreenSaver<TestEngine>(h, Settings(1, true, false, {9}), false, Slides(1));
  TRecordingObserver window;
  h.window.Canvas().SetObserver(&window);
  e->Start();
  window.Ops.clear();
  h.Tick();
  // Wipe Left fills with the 1025 x 769 window bitmap as its pattern.
  ASSERT_EQ(window.Ops.size(), 100u);
  EXPECT_EQ(window.Ops.back(), (TDrawOp{TDrawKind::PatternFill, Rect(0, 0, 1025, 769)}));
  h.window.Canvas().SetObserver(nullptr);
  e.reset();
}

TEST(Engine, AZeroHeightPictureHaltsTheFittedShowAndStopStillWorks) {
  EngineHarness h(64, 48, 64, 48);
  auto e = MakeScreenSaver<TestEngine>(h, Settings(2, true, false, {1}), false,
                                       Sizes{{64, 48}, {10, 0}});
  e->Start();
  ASSERT_TRUE(h.Tick());  // slide 1
  const uint32_t shown = h.window.Pixel(10, 10);
  ASSERT_TRUE(h.Tick());  // slide 2: 10 / 0
  EXPECT_EQ(e->SlideIndex(), 2);
  EXPECT_EQ(e->HaltMessage(), "Floating point division by zero");
  EXPECT_EQ(h.timers.NextDue(), -1) << "a halted show must not tick again";
  EXPECT_EQ(h.window.Pixel(10, 10), shown) << "the last picture stays";
  e.reset();
}

TEST(Engine, ZeroSizedPicturesAtActualSizeShowTheBackground) {
  EngineHarness h(64, 48, 64, 48);
  TSaverSettings s = Settings(1, true, false, {1});
  s.FitToScreen = 0;
  s.BackColor = 0x00FF00;
  auto e = MakeScreenSaver<TestEngine>(h, s, false, Sizes{{0, 0}});
  e->Start();
  ASSERT_TRUE(h.Tick());
  EXPECT_TRUE(e->HaltMessage().empty());
  EXPECT_NE(h.timers.NextDue(), -1);
  EXPECT_EQ(h.window.Pixel(30, 30), 0x00FF00u);
  e.reset();
}

TEST(Engine, SoundPlaysOnlyFullScreenWithSoundOnAndHasSound) {
  struct Case { bool preview, soundOn, hasSound; bool plays; };
  for (const Case& c : {Case{false, true, true, true}, Case{true, true, true, false}, Case{false, false, true, false},
                        Case{false, true, false, false}}) {
    EngineHarness h(64, 48, 64, 48);
    TSaverSettings s = Settings(1, true, false, {1});
    s.SoundOn = c.soundOn;
    s.HasSound = c.hasSound;
    auto e = MakeScreenSaver<TestEngine>(h, s, c.preview, Slides(1));
    e->Start();
    h.Tick();
    EXPECT_EQ(e->soundAsked, c.plays ? 1 : 0);
    const std::vector<std::string> playing{"open /shows/Show.mp3", "play repeat"};
    EXPECT_EQ(h.sound.Calls, c.plays ? playing : std::vector<std::string>{});
    e.reset();
    // Stopping the engine stops the sound.
    const std::vector<std::string> stopped{"open /shows/Show.mp3", "play repeat", "stop", "close"};
    EXPECT_EQ(h.sound.Calls, c.plays ? stopped : std::vector<std::string>{});
  }
}

TEST(Engine, TitleSlotShowsTheRenderedTitleScreenExactly) {
  EngineHarness h(100, 80, 100, 80);
  TSaverSettings s = Settings(1, true, true, {1});
  s.BackColor = 0x0000FF;
  std::memcpy(s.Name, "T", 1);
  auto e = MakeScreenSaver<TestEngine>(h, s, false, Slides(1));
  e->Start();
  h.Tick();  // slide 1
  h.Tick();  // title
  ASSERT_EQ(e->SlideIndex(), 0);
  // Corner pixels of the title screen are its background.
  EXPECT_EQ(e->FrameBitmap().Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(e->FrameBitmap().Pixel(99, 79), 0xFF0000u);
  e.reset();
}

// Shows the record does not describe well: each must keep running.
TEST(Engine, ShowsWithoutEffectsOrEnoughSlotsKeepRunning) {
  struct Case { const char* what; int images; bool sequential, title; std::vector<int> effects; int pictures;
                std::vector<int> slots; };
  const std::vector<Case> cases{
      {"no effect enabled", 2, true, false, {}, 2, {1, 2, 1}},
      {"all-zero record", 0, false, false, {}, 0, {1, 1, 1}},
      {"random, one slide, no title", 1, false, false, {1}, 1, {1, 1, 1}},
      {"random, title only", 0, false, true, {1}, 0, {0, 0, 0}},
      {"ordered, no slide, no title", 0, true, false, {1}, 0, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    EngineHarness h(64, 48, 64, 48);
    TSaverSettings s = Settings(c.images, c.sequential, c.title, c.effects);
    s.BackColor = 0x808080;
    auto e = MakeScreenSaver<TestEngine>(h, s, false, Slides(c.pictures));
    TRecordingObserver rec;
    h.window.Canvas().SetObserver(&rec);
    e->Start();
    std::vector<int> slots;
    for (auto [slot, effect] : RunTicks(h, e.get(), 3)) {
      slots.push_back(slot);
      if (c.effects.empty()) {
        EXPECT_EQ(effect, 0) << c.what;
      }
    }
    EXPECT_EQ(slots, c.slots) << c.what;
    EXPECT_NE(h.timers.NextDue(), -1) << c.what;
    if (c.effects.empty()) {
      // Each tick brings its picture in with one plain copy.
      ASSERT_EQ(rec.Ops.size(), 4u) << c.what;
      EXPECT_EQ(rec.Ops[3], (TDrawOp{TDrawKind::Copy, Rect(0, 0, 65, 49)})) << c.what;
    }
    h.window.Canvas().SetObserver(nullptr);
    e.reset();
  }
}

TEST(Engine, ASlideWithoutAPictureShowsItsBackgroundAndCaption) {
  EngineHarness h(64, 48, 64, 48);
  TSaverSettings s = Settings(2, true, false, {1});
  s.BackColor = 0x00FFFF;  // yellow
  auto e = MakeScreenSaver<TestEngine>(h, s, false, Sizes{});
  e->Start();
  ASSERT_TRUE(h.Tick());
  ASSERT_TRUE(h.Tick());
  EXPECT_TRUE(e->HaltMessage().empty());
  EXPECT_EQ(h.window.Pixel(32, 24), 0xFFFF00u);
  e.reset();
}

// ---- Paced transitions and background composition ------------------------

// Runs frames until the tick's work is done (at most `limit` events); a
// background composition runs on a real thread, so the loop yields to it.
// Runs the tick's frames until its work is done, and waits (on the clock of
// the machine, not the harness's) for a slot composed ahead, so that the
// next Tick is the next slot's tick whatever the worker's speed.
void RunUntilIdle(EngineHarness& h, TestEngine* e, int limit = 100000) {
  for (int i = 0; i < limit && e->Busy() && h.Tick(); ++i) std::this_thread::yield();
  while (e->ComposingAhead()) std::this_thread::yield();
}

struct TPacedCase {
  int32_t Effect, DurationMs;
};

class PacedTransition : public testing::TestWithParam<TPacedCase> {};

// The steps spread evenly: about half the operations by half the duration,
// the last one at the end (and not before), every operation the same as in
// an unpaced tick, and the next tick one interval after the last frame.
TEST_P(PacedTransition, SpreadsTheSameOperationsEvenlyOverTheDuration) {
  const TPacedCase c = GetParam();
  std::vector<TDrawOp> unpaced;
  {
    EngineHarness h(160, 120, 160, 120);
    auto e = MakeScreenSaver<TestEngine>(h, Settings(1, true, false, {c.Effect}), false,
                                         Slides(1));
    e->Start();
    TRecordingObserver rec;
    h.window.Canvas().SetObserver(&rec);
    ASSERT_TRUE(h.Tick());
    unpaced = rec.Ops;
    h.window.Canvas().SetObserver(nullptr);
    e.reset();
  }
  EngineHarness h(160, 120, 160, 120);
  auto e = MakeScreenSaver<TestEngine>(h, Settings(1, true, false, {c.Effect}), false,
                                       Slides(1));
  e->SetPacing({c.DurationMs, false});
  e->Start();
  TRecordingObserver rec;
  h.window.Canvas().SetObserver(&rec);
  ASSERT_TRUE(h.Tick());
  const int64_t start = h.clock.NowMs();
  EXPECT_TRUE(rec.Ops.empty()) << "the tick itself draws nothing";
  int64_t last = start;
  size_t atHalf = 0;
  int framesThatDrew = 0;
  while (e->Busy()) {
    const size_t before = rec.Ops.size();
    ASSERT_TRUE(h.Tick());
    const int64_t t = h.clock.NowMs() - start;
    ASSERT_LE(t - (h.clock.NowMs() - last), c.DurationMs) << "a frame after the end";
    last = h.clock.NowMs();
    if (rec.Ops.size() != before) ++framesThatDrew;
    if (t <= c.DurationMs / 2) atHalf = rec.Ops.size();
    if (e->Busy()) {
      ASSERT_LT(rec.Ops.size(), unpaced.size()) << "done before the end, at " << t;
    }
  }
  const int64_t took = last - start;
  EXPECT_GE(took, c.DurationMs);
  EXPECT_LT(took, c.DurationMs + kFrameMs);
  EXPECT_EQ(rec.Ops, unpaced);
  EXPECT_NEAR(static_cast<double>(atHalf) / unpaced.size(), 0.5, 0.06);
  // One frame per step while there are fewer steps than frames, else every
  // frame draws.
  const int frames = static_cast<int>(c.DurationMs / kFrameMs);
  EXPECT_GE(framesThatDrew, std::min<int>(frames, unpaced.size() > 500 ? frames : 20) - 1);
  EXPECT_EQ(h.timers.NextDue(), last + 5000);
  h.window.Canvas().SetObserver(nullptr);
  e.reset();
}

INSTANTIATE_TEST_SUITE_P(Effects, PacedTransition,
                         testing::Values(TPacedCase{9, 1000}, TPacedCase{14, 1000}, TPacedCase{17, 1000},
                                         TPacedCase{19, 1000}, TPacedCase{1, 10000}, TPacedCase{13, 250}));

TEST(PacedTransition, AFrameThatComesLateCatchesUp) {
  EngineHarness h(160, 120, 160, 120);
  auto e =
      MakeScreenSaver<TestEngine>(h, Settings(1, true, false, {9}), false, Slides(1));
  e->SetPacing({1000, false});
  e->Start();
  TRecordingObserver rec;
  h.window.Canvas().SetObserver(&rec);
  ASSERT_TRUE(h.Tick());
  h.clock.Set(h.clock.NowMs() + 700);  // the loop was held up
  h.timers.FireDue();
  EXPECT_EQ(rec.Ops.size(), 70u);
  h.window.Canvas().SetObserver(nullptr);
  e.reset();
}

// Stop between two frames: the effect ends as an abort does, so one with a
// final fill leaves the whole new picture, and no timer is left.
TEST(PacedTransition, StopInTheMiddleFollowsTheAbortRule) {
  for (const int effect : {17, 9}) {
    EngineHarness h(160, 120, 160, 120);
    auto e = MakeScreenSaver<TestEngine>(h, Settings(1, true, false, {effect}), false,
                                         Slides(1));
    e->SetPacing({1000, false});
    e->Start();
    ASSERT_TRUE(h.Tick());
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(h.Tick());
    ASSERT_TRUE(e->Busy());
    e.reset();
    EXPECT_EQ(h.timers.NextDue(), -1);
    const bool whole = h.window.Pixel(0, 0) == 0x302010u && h.window.Pixel(159, 119) == 0x302010u;
    EXPECT_EQ(whole, effect == 17) << effect;
  }
}

// Composing on a worker gives the same pictures, operations and slots as
// composing in the tick; an error there halts the show as in the tick.
TEST(BackgroundComposition, DrawsWhatTheTickDraws) {
  auto run = [](bool background, std::vector<TDrawOp>& ops, std::vector<uint32_t>& pixels) {
    EngineHarness h(160, 120, 120, 90);
    auto e = MakeScreenSaver<TestEngine>(h, Settings(3, false, true, {9, 13, 17}),
                                         false, Sizes{{64, 48}, {30, 90}, {200, 20}});
    e->SetPacing({background ? 200 : 0, background});
    e->Start();
    TRecordingObserver rec;
    h.window.Canvas().SetObserver(&rec);
    for (int tick = 0; tick < 5; ++tick) {
      ASSERT_TRUE(h.Tick());
      RunUntilIdle(h, e.get());
      ASSERT_TRUE(e->HaltMessage().empty());
      pixels.push_back(h.window.Pixel(60, 45));
      pixels.push_back(static_cast<uint32_t>(e->SlideIndex() * 100 + e->LastEffect()));
    }
    ops = rec.Ops;
    h.window.Canvas().SetObserver(nullptr);
    e.reset();
  };
  std::vector<TDrawOp> inTick, onWorker;
  std::vector<uint32_t> pixelsInTick, pixelsOnWorker;
  run(false, inTick, pixelsInTick);
  run(true, onWorker, pixelsOnWorker);
  EXPECT_EQ(onWorker, inTick);
  EXPECT_EQ(pixelsOnWorker, pixelsInTick);

  EngineHarness h(64, 48, 64, 48);
  auto e = MakeScreenSaver<TestEngine>(h, Settings(1, true, false, {1}), false,
                                       Sizes{{16, 0}});
  e->SetPacing({1000, true});
  e->Start();
  ASSERT_TRUE(h.Tick());
  RunUntilIdle(h, e.get());
  EXPECT_FALSE(e->HaltMessage().empty());
  EXPECT_EQ(h.timers.NextDue(), -1);
  e.reset();
}

// On a worker, the next slot is composed as soon as a slide stands: its
// tick, the next event, starts the transition at once; an error there
// halts the show at that slot's tick, not before.
TEST(BackgroundComposition, TheNextSlotIsComposedWhileASlideStands) {
  EngineHarness h(160, 120, 120, 90);
  auto e = MakeScreenSaver<TestEngine>(h, Settings(3, true, false, {9}), false, Sizes{{64, 48}, {30, 90}, {16, 0}});
  e->SetPacing({200, true});
  e->Start();
  ASSERT_TRUE(h.Tick());
  RunUntilIdle(h, e.get());
  EXPECT_EQ(e->SlideIndex(), 1);
  EXPECT_EQ(e->asked, (std::vector<int32_t>{0, 1})) << "slide 2 is composed while slide 1 stands";
  const uint32_t standing = h.window.Pixel(60, 45);

  ASSERT_TRUE(h.Tick());  // no frame comes between: the slide's tick
  EXPECT_EQ(e->SlideIndex(), 2);
  EXPECT_EQ(e->LastEffect(), 9) << "the transition started in the tick";
  EXPECT_EQ(e->asked.size(), 2u) << "nothing composed in the tick";
  RunUntilIdle(h, e.get());
  EXPECT_NE(h.window.Pixel(60, 45), standing);
  EXPECT_EQ(e->asked, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(e->HaltMessage().empty()) << "slide 3 fails only at its tick";
  ASSERT_NE(h.timers.NextDue(), -1);

  ASSERT_TRUE(h.Tick());
  EXPECT_FALSE(e->HaltMessage().empty());
  EXPECT_EQ(e->SlideIndex(), 3);
  EXPECT_EQ(h.timers.NextDue(), -1);
  e.reset();
}

}  // namespace
}  // namespace show
