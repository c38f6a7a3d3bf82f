// TCaSaverForm's rules on a fake window, with an engine that runs on a
// virtual clock and tells when it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"
#include "showsaver/engine/CbScreenSaver.h"
#include "showsaver/host/CaSaverForms.h"
#include "showsaver/host/ErrorBox.h"
#include "showsaver/host/ErrorText.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/host/TransitionPacing.h"

namespace show {
namespace {

// Records each call as a line of text, so tests can compare the exact order of colour, cursor and
// bounds calls. Close is only counted.
struct FakeWindow : TSaverFormWindow {
  void SetColor(TColor color) override { calls.push_back("color " + std::to_string(color)); }
  void SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) override {
    bounds = Bounds(l, t, w, h);
    // The bitmap follows the window's size, so what the form draws on Canvas lands on an area as
    // large as the window, and error box tests read their pixels from it.
    bitmap.SetSize(w, h);
    calls.push_back("bounds " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
                    std::to_string(h));
  }
  TRect BoundsRect() const override { return bounds; }
  TCanvas& Canvas() override { return bitmap.Canvas(); }
  void Close() override { ++closes; }
  void ShowCursor(bool show) override { calls.push_back(show ? "cursor shown" : "cursor hidden"); }

  std::vector<std::string> calls;
  TRect bounds = Bounds(215, 108, 104, 82);  // the design size, until set
  TBitmap bitmap;
  int closes = 0;
};

// Shared between the factory, the engines and the tests. made and freed count constructions and
// destructions, bounds and preview hold the last factory call's arguments, and failuresToCome is
// how many coming factory calls throw before making anything.
struct EngineLog {
  int made = 0, freed = 0;
  TRect bounds;
  bool preview = false;
  int failuresToCome = 0;
};

// An engine with no pictures; the log learns when it is freed.
class FakeEngine : public TCbScreenSaver {
 public:
  FakeEngine(TCanvas& c, const TRect& r, bool preview, const TShowContext& context, EngineLog& log)
      : TCbScreenSaver(c, r, Settings(), preview, context), log_(log) {}
  // Counting here lets a test see the moment the form lets go of its engine.
  ~FakeEngine() override { ++log_.freed; }

 protected:
  TGraphic* GetImage(int32_t) override { return nullptr; }
  // An empty name, so the engine has no sound to play.
  void GetSoundFileName(std::string& name) override { name.clear(); }

 private:
  // Only the interval and the first effect differ from ZeroSettings.
  static TSaverSettings Settings() {
    TSaverSettings s = ZeroSettings();
    s.Interval = 5;
    s.Effects[0] = 1;
    return s;
  }
  EngineLog& log_;
};

class SaverFormTest : public ::testing::Test {
 protected:
  // clock_ is declared before timers_, so it is built first and is ready when timers_ takes it.
  // Reordering the members would hand timers_ an unbuilt clock.
  SaverFormTest() : timers_(clock_) {}

  // The form in mode_ on a 640 x 480 screen.
  TSaverFormContext Context() const { return TSaverFormContext{mode_, kScreen}; }

  // Each call of the returned factory either throws, while failuresToCome is above zero, an
  // EFOpenError that carries a path through SetWhere, or records its arguments and makes a
  // FakeEngine. A throwing call counts down failuresToCome and leaves made unchanged.
  TScreenSaverFactory Factory() {
    return [this](TCanvas& c, const TRect& r, bool preview) -> TScreenSaverPtr<> {
      if (log_.failuresToCome > 0) {
        --log_.failuresToCome;
        EFOpenError e("Cannot open file \"show.epi\". No such file or directory");
        e.SetWhere("/shows/show.epi");
        throw e;
      }
      ++log_.made;
      log_.bounds = r;
      log_.preview = preview;
      // The engine's timers go into the fixture's timers_, which is what EngineArmed inspects.
      return MakeScreenSaver<FakeEngine>(c, r, preview, TShowContext{kScreen, &timers_}, log_);
    };
  }
  // A negative NextDue is read as no timer pending, and is taken to mean that no engine is
  // running.
  bool EngineArmed() const { return timers_.NextDue() >= 0; }

  static constexpr TScreen kScreen{640, 480};
  // Each test sets mode_ before calling Context, which copies it at that moment.
  TSaverMode mode_ = smSettings;
  TManualClock clock_;
  TTimerList timers_;
  FakeWindow window_;
  EngineLog log_;
};

// In run mode the constructor alone colours the window, hides the cursor and covers the screen.
// The engine only comes with FormActivate, with the whole screen's rectangle and preview off.
TEST_F(SaverFormTest, FullScreenCoversTheDisplayHidesTheCursorAndShowsItAtTheEnd) {
  mode_ = smRun;
  {
    TCaSaverForm form(window_, Factory(), Context());
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"color 0", "cursor hidden", "bounds 0,0,640,480"}));
    form.FormActivate();
    EXPECT_EQ(log_.bounds, Rect(0, 0, 640, 480));
    EXPECT_FALSE(log_.preview);
    EXPECT_TRUE(EngineArmed());
    // Cleared so that only what the destruction does is left to compare.
    window_.calls.clear();
  }
  // FormDestroy shows the cursor; the engine that a close message left
  // running goes with the form.
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"cursor shown"}));
  EXPECT_EQ(log_.freed, 1);
}

// In preview the constructor only sets the colour. StartSaver builds the engine on whatever bounds
// the window has by then.
TEST_F(SaverFormTest, PreviewLeavesBoundsAndCursorAloneAndStopsTheEngineOnDestroy) {
  mode_ = smPreview;
  {
    TCaSaverForm form(window_, Factory(), Context());
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"color 0"}));
    window_.SetBounds(0, 0, 152, 112);  // what the entry sequence does next
    form.StartSaver();
    EXPECT_EQ(log_.bounds, Rect(0, 0, 152, 112));
    EXPECT_TRUE(log_.preview);
    window_.calls.clear();
  }
  EXPECT_TRUE(window_.calls.empty());  // the cursor is never touched
  EXPECT_EQ(log_.freed, 1);
}

// window_ and log_ are shared by both passes, so log_ is reset for each mode. The form is built
// inside the loop and is destroyed at the end of each pass, after freed is checked.
TEST_F(SaverFormTest, TheEngineIsMadeOnceHoweverOftenTheWindowIsActivated) {
  for (const TSaverMode mode : {smRun, smPreview}) {
    mode_ = mode;
    log_ = {};
    TCaSaverForm form(window_, Factory(), Context());
    form.StartSaver();
    form.FormActivate();
    form.FormActivate();
    form.StartSaver();
    // The mode is printed so that a failure names the pass it came from.
    EXPECT_EQ(log_.made, 1) << int(mode);
    EXPECT_EQ(log_.freed, 0);
  }
}

// The one failing factory call throws out of FormActivate and leaves no engine and no timer
// behind. The next activation builds the engine, and made counts only that one.
TEST_F(SaverFormTest, AFailedConstructionLeavesNoEngineAndTheNextActivationTriesAgain) {
  mode_ = smRun;
  log_.failuresToCome = 1;
  TCaSaverForm form(window_, Factory(), Context());
  // The test expects EFOpenError to be caught as a std::runtime_error.
  EXPECT_THROW(form.FormActivate(), std::runtime_error);
  EXPECT_EQ(form.ScreenSaver(), nullptr);
  EXPECT_FALSE(EngineArmed());
  form.FormActivate();
  EXPECT_NE(form.ScreenSaver(), nullptr);
  EXPECT_EQ(log_.made, 1);
}

// The loop hands an error that escaped a handler to ReportError: in full-
// screen mode a box on the window itself, logged once, and the window's
// input rules stay as they are.
TEST_F(SaverFormTest, AFailedStartIsDrawnOnTheWindowLoggedOnceAndAKeyStillEndsTheShow) {
  mode_ = smRun;
  // Both activations fail and both errors are reported, yet the log gets a single line.
  log_.failuresToCome = 2;
  std::vector<std::string> lines;
  TSaverFormContext context = Context();
  context.ErrorLog = [&](const std::string& line) { lines.push_back(line); };
  TCaSaverForm form(window_, Factory(), context);
  for (int activation = 0; activation < 2; ++activation) {
    try {
      form.FormActivate();
      FAIL() << "the start should fail";
    } catch (const std::exception& e) {
      form.ReportError(e);
    }
  }
  // The logged line is the error's where, a colon, then its message.
  EXPECT_EQ(lines, std::vector<std::string>{
                       "/shows/show.epi: Cannot open file \"show.epi\". No such file or directory"});
  EXPECT_TRUE(form.ErrorShown());
  // The box sits in the middle of the black window.
  EXPECT_EQ(window_.bitmap.Pixel(5, 5), 0x000000u);
  EXPECT_EQ(window_.bitmap.Pixel(634, 474), 0x000000u);
  int boxPixels = 0;
  // Counts the non-black pixels along the middle row, from x 200 to 439 at y 240.
  for (int x = 200; x < 440; ++x) boxPixels += window_.bitmap.Pixel(x, 240) != 0;
  EXPECT_GT(boxPixels, 100);

  // 38 is the X key code of a. A key still ends the show while the box is up, closes once and adds
  // nothing to the log.
  form.FormKeyDown(38, 0);
  EXPECT_TRUE(form.Dismissed());
  EXPECT_EQ(window_.closes, 1);
  EXPECT_EQ(lines.size(), 1u);
}

// The box names the show's file the error was met in, by its base name, and
// says what to do, in one line of its own under the message.
TEST_F(SaverFormTest, TheErrorBoxNamesTheFileAndSaysWhatToDo) {
  // No FormActivate: ReportError draws even when no engine was ever made.
  mode_ = smRun;
  TCaSaverForm form(window_, Factory(), Context());
  ERangeError error(SRangeError);
  error.SetWhere("/home/me/shows/Vacances \u00e9t\u00e9.epi");
  form.ReportError(error);

  TBitmap expected, withoutFile;
  // Both references are screen-sized, as the window is after the run-mode constructor's SetBounds.
  for (TBitmap* b : {&expected, &withoutFile}) b->SetSize(kScreen.Width, kScreen.Height);
  const std::string line = "Vacances \u00e9t\u00e9.epi: Rebuild the show or copy it again.";
  const TRect box = DrawErrorBox(expected.Canvas(), ApplicationTitle(), "Range check error.", line);
  const TRect plain = DrawErrorBox(withoutFile.Canvas(), ApplicationTitle(), "Range check error.");
  int differ = 0;
  for (int y = 0; y < kScreen.Height; ++y)
    for (int x = 0; x < kScreen.Width; ++x) differ += window_.bitmap.Pixel(x, y) != expected.Pixel(x, y);
  EXPECT_EQ(differ, 0) << "the window does not show the box with the file's line";
  // One line more than the design's box, and wider for it; nothing else moves.
  EXPECT_GT(box.Height(), plain.Height());
  EXPECT_GE(box.Width(), plain.Width());
}

// A path is cut to its base name with anything after it, such as ", slide 3". A bare name stays as
// it is. An empty where, or an error without one, gives an empty line.
TEST(ErrorFileLine, NamesTheFileByItsBaseNameOnlyWhenTheErrorKnowsIt) {
  struct Case {
    const char* where;  // nullptr: a plain std::runtime_error
    std::string line;
  };
  const std::string todo = ": Rebuild the show or copy it again.";
  for (const Case& c : {Case{"/home/me/shows/Vacances \u00e9t\u00e9.epi", "Vacances \u00e9t\u00e9.epi" + todo},
                        Case{"/shows/Sunset.epi, slide 3", "Sunset.epi, slide 3" + todo},
                        Case{"Sunset.epc", "Sunset.epc" + todo}, Case{"", ""}, Case{nullptr, ""}}) {
    SCOPED_TRACE(c.where ? c.where : "(runtime_error)");
    if (!c.where) {
      EXPECT_EQ(ErrorFileLine(std::runtime_error("Range check error")), c.line);
      continue;
    }
    EFOpenError e("Cannot open file");
    e.SetWhere(c.where);
    EXPECT_EQ(ErrorFileLine(e), c.line);
  }
}

TEST_F(SaverFormTest, TheEnginesHaltsGoToTheLog) {
  mode_ = smRun;
  std::vector<std::string> lines;
  TSaverFormContext context = Context();
  context.ErrorLog = [&](const std::string& line) { lines.push_back(line); };
  TCaSaverForm form(window_, Factory(), context);
  form.FormActivate();
  ASSERT_NE(form.ScreenSaver(), nullptr);
  // The form must have set OnHalt; the next step calls it.
  ASSERT_TRUE(form.ScreenSaver()->OnHalt);
  form.ScreenSaver()->OnHalt("slide 2: Range check error");
  // The halt's text reaches ErrorLog unchanged.
  EXPECT_EQ(lines, std::vector<std::string>{"slide 2: Range check error"});
}

// Before the start, a resize only moves the window. At the size it already has, nothing happens.
// At a new size, the old engine is freed and a new one is made for the new bounds. After
// dismissal, nothing is built again.
TEST_F(SaverFormTest, AnotherSizeFromOutsideStartsTheShowAgainLaidOutForIt) {
  mode_ = smRun;
  TCaSaverForm form(window_, Factory(), Context());
  form.FormResize(320, 200);  // before the start: only the window follows
  EXPECT_EQ(window_.bounds, Rect(0, 0, 320, 200));
  EXPECT_EQ(log_.made, 0);
  form.FormActivate();
  form.FormResize(320, 200);  // the size it has: nothing happens
  EXPECT_EQ(log_.made, 1);
  // 1280 x 720 differs from 320 x 200, so the engine is replaced: made goes to 2 and freed to 1.
  form.FormResize(1280, 720);
  EXPECT_EQ(log_.made, 2);
  EXPECT_EQ(log_.freed, 1);
  EXPECT_EQ(log_.bounds, Rect(0, 0, 1280, 720));
  EXPECT_TRUE(EngineArmed());
  // Even key code 0 dismisses.
  form.FormKeyDown(0, 0);
  form.FormResize(640, 480);  // once dismissed, nothing starts again
  EXPECT_EQ(log_.made, 2);
}

// Every move counts, wherever the pointer is. On the fourth the form frees the engine, which
// leaves no timer pending, and closes the window once.
TEST_F(SaverFormTest, TheFourthMouseMoveEndsTheShowOnce) {
  mode_ = smRun;
  TCaSaverForm form(window_, Factory(), Context());
  form.FormActivate();
  for (int i = 0; i < 3; ++i) form.FormMouseMove(0, 100, 100);  // the same place: still counts
  EXPECT_EQ(form.MouseMoves(), 3);
  EXPECT_FALSE(form.Dismissed());
  EXPECT_EQ(window_.closes, 0);
  EXPECT_EQ(log_.freed, 0);

  form.FormMouseMove(0, 101, 100);
  EXPECT_TRUE(form.Dismissed());
  EXPECT_EQ(form.ScreenSaver(), nullptr);
  EXPECT_EQ(log_.freed, 1);
  EXPECT_FALSE(EngineArmed());
  EXPECT_EQ(window_.closes, 1);

  // Input after the end changes nothing.
  form.FormMouseMove(0, 0, 0);
  form.FormKeyDown('A', 0);
  // Dismiss is a no-op once dismissed: still one close and one engine freed.
  form.Dismiss();
  EXPECT_EQ(window_.closes, 1);
  EXPECT_EQ(log_.freed, 1);
}

// Every key ends the show, whatever the modifiers; a second key does nothing.
TEST_F(SaverFormTest, EveryKeyEndsTheShow) {
  struct Case {
    uint16_t key;
    uint32_t shift;
  };
  // X key codes with X modifier states: a, Shift_L alone, Alt+F4, F10,
  // Ctrl+Alt+Delete, Escape.
  for (const Case c : {Case{38, 0}, Case{50, 0}, Case{70, 8}, Case{76, 0}, Case{119, 4 | 8}, Case{9, 0}}) {
    mode_ = smRun;
    // window_ and log_ outlive each form, so their counts are reset for each case.
    window_.closes = 0;
    log_ = {};
    TCaSaverForm form(window_, Factory(), Context());
    form.FormActivate();
    form.FormKeyDown(c.key, c.shift);
    EXPECT_TRUE(form.Dismissed()) << c.key;
    EXPECT_EQ(log_.freed, 1);
    // The second key must not close the window again.
    form.FormKeyDown(c.key, c.shift);
    EXPECT_EQ(window_.closes, 1);
  }
}

// For each of the two messages, WndProc closes the window but keeps the engine. The engine is
// freed only when the form is destroyed at the end of the block.
TEST_F(SaverFormTest, PreviewIgnoresKeysAndMouseAndEndsOnlyByCloseOrDestroy) {
  for (const uint32_t message : {WM_DESTROY, WM_CLOSE}) {
    mode_ = smPreview;
    window_.closes = 0;
    log_ = {};
    {
      TCaSaverForm form(window_, Factory(), Context());
      window_.SetBounds(0, 0, 100, 75);
      form.StartSaver();
      for (int i = 0; i < 10; ++i) form.FormMouseMove(0, i, i);
      form.FormKeyDown(38, 0);
      EXPECT_FALSE(form.Dismissed());
      // Preview does not count mouse moves, so four or more of them cannot end it.
      EXPECT_EQ(form.MouseMoves(), 0);
      EXPECT_EQ(window_.closes, 0);
      EXPECT_EQ(log_.freed, 0);

      form.WndProc(message);
      EXPECT_EQ(window_.closes, 1);
      EXPECT_EQ(log_.freed, 0);  // the window closes; FormDestroy stops the engine
    }
    EXPECT_EQ(log_.freed, 1);
  }
}

// Other messages are ignored. WM_CLOSE closes the window without dismissing the form, and its
// engine stays alive.
TEST_F(SaverFormTest, CloseAndDestroyMessagesCloseTheWindowWithoutStoppingTheEngine) {
  mode_ = smRun;
  TCaSaverForm form(window_, Factory(), Context());
  form.FormActivate();
  form.WndProc(15);  // WM_PAINT: the platform's own
  form.WndProc(0x0200);  // WM_MOUSEMOVE is not counted here
  EXPECT_EQ(window_.closes, 0);
  form.WndProc(WM_CLOSE);
  EXPECT_EQ(window_.closes, 1);
  EXPECT_FALSE(form.Dismissed());
  EXPECT_NE(form.ScreenSaver(), nullptr);
  EXPECT_EQ(log_.freed, 0);
}

}  // namespace
}  // namespace show

namespace show {
namespace {

// The 120 x 60 case is smaller than its text, so the box must still be clipped to the canvas and
// centred.
TEST(ErrorBox, SitsInTheMiddleInTheSystemsColoursAndNeverLeavesTheCanvas) {
  struct Case {
    int w, h;
    const char* text;
  };
  for (const Case& c : {Case{640, 480, "Range check error."},
                        Case{1920, 1080, "Cannot open file \"/home/me/shows/Summer Trip.epc\". Permission denied."},
                        Case{120, 60, "Cannot open file \"/a/very/long/path/without/any/space/at/all.epi\"."}}) {
    TBitmap b;
    b.SetSize(c.w, c.h);
    const TRect box = DrawErrorBox(b.Canvas(), "Sunset", c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Intersect(box, b.Canvas().ClipRect()), box);
    // A sum of Left and Right that is within 1 of the width means the centre is off by at most
    // half a pixel. For example, 200 + 440 against 640 gives 0.
    EXPECT_LE(std::abs((box.Left + box.Right) - c.w), 1);
    EXPECT_LE(std::abs((box.Top + box.Bottom) - c.h), 1);
    // Frame, caption bar, face; black around the box.
    EXPECT_EQ(b.Pixel(box.Left, box.Top), 0x808080u);
    EXPECT_EQ(b.Pixel(box.Right - 2, box.Top + 2), 0x0A246Au);
    EXPECT_EQ(b.Pixel(box.Right - 3, box.Bottom - 3), 0xD4D0C8u);
    // Only checked when the box does not touch the left edge.
    if (box.Left > 0) EXPECT_EQ(b.Pixel(box.Left - 1, box.Top), 0x000000u);
  }
}

TEST(ErrorBox, TextWrapsAtSpacesAndBreaksWordsTooLongForALine) {
  TBitmap b;
  // A tiny bitmap suffices: its canvas is only used to measure text.
  b.SetSize(10, 10);
  TCanvas& canvas = b.Canvas();
  canvas.Font.SetName("Arial");
  canvas.Font.Size = 10;
  // The wrap width is the width of "Cannot open file" in Arial 10, so that phrase just fits on one
  // line.
  const int width = canvas.TextWidth("Cannot open file");
  struct Case {
    const char* text;
    size_t lines;
  };
  for (const Case& c : {Case{"", 0}, Case{"Range", 1}, Case{"Cannot open file", 1},
                        Case{"Cannot open file \"x.epc\". No such file or directory", 4},
                        Case{"/a/very/long/path/without/any/space/at/all.epi", 3}}) {
    const std::vector<std::string> lines = WrapText(canvas, c.text, width);
    SCOPED_TRACE(c.text);
    // At least this many lines. Each must fit the width, and together they must hold every
    // character but spaces.
    EXPECT_GE(lines.size(), c.lines);
    std::string joined;
    for (const std::string& l : lines) {
      EXPECT_LE(canvas.TextWidth(l), width) << l;
      joined += l;
    }
    std::string letters = c.text;
    letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, letters);  // nothing lost but the spaces at the breaks
  }
}

// Unset, empty or non-numeric values, including "1s", give 1000. Numbers are clamped to 0..10000,
// and one too long to parse gives 10000.
TEST(TransitionPacing, TheEnvironmentSetsTheDurationWithinItsRange) {
  struct Case { const char* value; int32_t ms; };
  for (const Case& c : {Case{nullptr, 1000}, Case{"", 1000}, Case{"250", 250}, Case{"0", 0}, Case{"10000", 10000},
                        Case{"10001", 10000}, Case{"-5", 0}, Case{"99999999999999999999", 10000}, Case{"1s", 1000},
                        Case{"fast", 1000}})
    EXPECT_EQ(TransitionMsFrom(c.value), c.ms) << (c.value ? c.value : "(unset)");
}

}  // namespace
}  // namespace show
