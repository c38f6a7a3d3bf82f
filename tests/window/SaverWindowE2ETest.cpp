// The real program in full-screen and preview mode on a private X server,
// with a show built by showpack, driven with xdotool.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Graphics.h"
#include "tests/support/X11Requests.h"
#include "tests/support/TestSupport.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace kit;

// How long a program may take to end once told to: generous, as a busy
// machine or the sanitizer's leak check at exit can take seconds. How fast
// it ends is BM_KeyToExit's figure (bench/window).
constexpr auto kEndLimit = 10000ms;

constexpr int kScreenW = 640, kScreenH = 480;
// The desktop under the show: grey, so that neither the show's black nor a
// window of the show's background colour passes for it.
constexpr uint32_t kDesktop = 0x808080;

// Paints the root window kDesktop, as a desktop's wallpaper would.
void PaintDesktop(Display* d) {
  XSetWindowBackground(d, DefaultRootWindow(d), kDesktop);
  XClearWindow(d, DefaultRootWindow(d));
  XSync(d, False);
}

// Where the area (x, y, width, height) of window w differs from colour
// (exactly, as fills are): "" when nowhere, else the first such pixel.
std::string NotFilled(Display* d, Window w, int x0, int y0, int width, int height, uint32_t colour) {
  XSync(d, False);
  XImage* image = XGetImage(d, w, x0, y0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  if (!image) return "the area cannot be read";
  std::string where;
  for (int y = 0; y < height && where.empty(); ++y)
    for (int x = 0; x < width && where.empty(); ++x) {
      const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
      if (p != colour) {
        char b[96];
        std::snprintf(b, sizeof b, "(%d, %d) is %06X, not %06X", x0 + x, y0 + y, p, colour);
        where = b;
      }
    }
  XDestroyImage(image);
  return where;
}

class SaverWindowE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    // One client stays connected for the whole suite: when the last client
    // goes, the server resets and refuses connections for a moment.
    keeper_ = XOpenDisplay(nullptr);
    PaintDesktop(keeper_);
    dir_ = new test::TempDir;
    show_ = BuildShow(*dir_, "Quad");
    soundShow_ = BuildShow(*dir_, "Tone", {.sound = true});
  }
  static void TearDownTestSuite() {
    if (keeper_) XCloseDisplay(keeper_);
    delete dir_;
    delete xvfb_;
  }
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    // Each test starts with the pointer in the same place.
    Shell("xdotool mousemove 320 240");
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  uint32_t Pixel(Window w, int x, int y) { return test::WindowPixel(w, x, y, display_); }
  bool ShowsSlide(Window w, int width, int height) { return kit::ShowsSlide(display_, w, 0, 0, width, height); }
  Window Root() { return DefaultRootWindow(display_); }
  void SaveScreen(const std::string& path) {
    TBitmap b;
    b.SetSize(kScreenW, kScreenH);
    XImage* image = XGetImage(display_, Root(), 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) b.ScanLine(y)[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    test::WritePng(b, path);
  }
  bool ScreenShowsSlide() { return ShowsSlide(Root(), kScreenW, kScreenH); }

  // The saver's window: the one top-level window of class "showsaver".
  Window SaverWindow() {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    XQueryTree(display_, Root(), &root, &parent, &children, &n);
    for (unsigned i = 0; i < n; ++i) {
      XClassHint hint{};
      if (XGetClassHint(display_, children[i], &hint)) {
        if (hint.res_class && std::string(hint.res_class) == "showsaver") found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // Whether the cursor now on the screen shows no pixel.
  bool CursorInvisible() {
    XFixesCursorImage* c = XFixesGetCursorImage(display_);
    if (!c) return false;
    bool invisible = true;
    for (unsigned long i = 0; i < static_cast<unsigned long>(c->width) * c->height; ++i)
      if (c->pixels[i] >> 24) invisible = false;  // alpha
    XFree(c);
    return invisible;
  }

  static test::Xvfb* xvfb_;
  static Display* keeper_;
  static test::TempDir* dir_;
  static std::string show_, soundShow_;
  Display* display_ = nullptr;
};
test::Xvfb* SaverWindowE2E::xvfb_ = nullptr;
Display* SaverWindowE2E::keeper_ = nullptr;
test::TempDir* SaverWindowE2E::dir_ = nullptr;
std::string SaverWindowE2E::show_, SaverWindowE2E::soundShow_;

TEST_F(SaverWindowE2E, FullScreenCoversTheDisplayWithTheFirstSlideAndAKeyEndsIt) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); })) << "the slide did not cover the screen";
  SaveScreen(test::OutputDir() + "/window_fullscreen.png");

  EXPECT_TRUE(saver.Running());
  Shell("xdotool key shift+a");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

// A compositor or window manager that fits the window to a smaller output
// gives it another size: the show is laid out again for it, not cut off.
TEST_F(SaverWindowE2E, AWindowGivenAnotherSizeShowsTheWholeSlideAtThatSize) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  const Window w = SaverWindow();
  ASSERT_NE(w, 0u);
  Shell("xdotool windowsize " + std::to_string(w) + " 400 300");
  EXPECT_TRUE(WaitFor([&] { return ShowsSlide(w, 400, 300); })) << "the slide was not laid out for 400 x 300";
  Shell("xdotool key a");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

TEST_F(SaverWindowE2E, ThreeMouseMovesLeaveTheShowRunningAndTheFourthEndsIt) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  for (int i = 1; i <= 3; ++i) Shell("xdotool mousemove " + std::to_string(100 + 10 * i) + " 100");
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(ScreenShowsSlide());
  Shell("xdotool mousemove 200 200");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

TEST_F(SaverWindowE2E, ClicksDoNotEndTheShow) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  Shell("xdotool click 1 click 3 click 1 click 1 click 1");
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver.Running());
  Shell("xdotool key Escape");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

TEST_F(SaverWindowE2E, TheCursorIsHiddenDuringTheShowAndBackAfterwards) {
  ASSERT_FALSE(CursorInvisible()) << "the server's own cursor should show before the show";
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  EXPECT_TRUE(CursorInvisible());
  Shell("xdotool key space");
  ASSERT_EQ(saver.WaitExit(kEndLimit), 0);
  EXPECT_TRUE(WaitFor([&] { return !CursorInvisible(); }, 2000ms));
}

TEST_F(SaverWindowE2E, TheWindowManagersCloseRequestEndsTheProgramWithExitCode0) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  const Window w = SaverWindow();
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(test::SendCloseRequest(w));
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

TEST_F(SaverWindowE2E, PreviewDrawsIntoTheHostIgnoresInputAndEndsWithTheHost) {
  // The host sits under the pointer, so that keys and clicks would reach it.
  const int hw = 200, hh = 150;
  const Window host = XCreateSimpleWindow(display_, Root(), 220, 165, hw, hh, 0, 0, 0xFFFFFF);
  XMapWindow(display_, host);
  XSync(display_, False);
  Saver saver(show_, {"/p", std::to_string(host)});
  ASSERT_TRUE(WaitFor([&] { return ShowsSlide(host, hw, hh); })) << "the slide did not fill the host";
  // Nothing outside the host: the desktop around it as it was.
  EXPECT_EQ(NotFilled(display_, Root(), 0, 0, kScreenW, 165, kDesktop), "") << "above the host";
  EXPECT_EQ(NotFilled(display_, Root(), 0, 165 + hh, kScreenW, kScreenH - 165 - hh, kDesktop), "") << "below";
  EXPECT_EQ(NotFilled(display_, Root(), 0, 165, 220, hh, kDesktop), "") << "left of the host";
  EXPECT_EQ(NotFilled(display_, Root(), 220 + hw, 165, kScreenW - 220 - hw, hh, kDesktop), "") << "right of it";

  Shell("xdotool key a key Escape mousemove 250 200 mousemove 260 210 mousemove 270 220 mousemove 280 230 "
      "mousemove 290 240 click 1");
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(ShowsSlide(host, hw, hh));

  XDestroyWindow(display_, host);
  XFlush(display_);
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

TEST_F(SaverWindowE2E, PreviewOfAnIdThatNamesNoWindowEndsAtOnce) {
  Saver saver(show_, {"/p", "0x7FFFF01"});
  EXPECT_EQ(saver.WaitExit(5000ms), 0);
}


TEST_F(SaverWindowE2E, TheSoundPlaysDuringTheShowAndStopsWithIt) {
  const std::string audio = dir_->File("audio.raw");
  Saver saver(soundShow_, {"/s"}, audio);
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  // SDL's disk driver writes the mixed sound as it plays.
  ASSERT_TRUE(WaitFor([&] { return FileSize(audio) > 0; }));
  const off_t a = FileSize(audio);
  ASSERT_TRUE(WaitFor([&] { return FileSize(audio) > a; })) << "the sound does not go on";
  Shell("xdotool key a");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
  const off_t end = FileSize(audio);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(FileSize(audio), end);
}

// Without a sound device the show runs silently and prints nothing: ALSA,
// through which SDL looks for a device, writes its complaints ("ALSA lib
// ...") to standard error unless the program gives it a handler. An empty
// ALSA configuration has no device on any machine, with or without a card.
TEST_F(SaverWindowE2E, WithoutASoundDeviceTheShowRunsSilentlyAndAlsaPrintsNothing) {
  const std::string noDevice = dir_->File("asound-empty.conf");
  test::WriteFile(noDevice, std::vector<unsigned char>{});
  const std::string err = dir_->File("no-device-err.txt");
  Saver saver(soundShow_, {"/s"}, "", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", noDevice}}, err);
  // The sound is started before the first slide comes.
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  Shell("xdotool key a");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
  const std::vector<unsigned char> b = test::ReadFile(err);
  const std::string errText(b.begin(), b.end());
  EXPECT_EQ(errText.find("ALSA"), std::string::npos) << errText;
}

TEST_F(SaverWindowE2E, ThePreviewPlaysNoSound) {
  const std::string audio = dir_->File("preview-audio.raw");
  const Window host = XCreateSimpleWindow(display_, Root(), 0, 0, 160, 120, 0, 0, 0);
  XMapWindow(display_, host);
  XSync(display_, False);
  Saver saver(soundShow_, {"/p", std::to_string(host)}, audio);
  ASSERT_TRUE(WaitFor([&] { return ShowsSlide(host, 160, 120); }));
  std::this_thread::sleep_for(500ms);
  EXPECT_LE(FileSize(audio), 0);
  XDestroyWindow(display_, host);
  XFlush(display_);
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}


// Two monitors side by side on one screen: RandR monitors that xrandr sets up
// on Xvfb (the server keeps them while it lives; its -noreset keeps it from
// forgetting them when the last client goes).
class TwoMonitorsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(1280, 480);
    keeper_ = XOpenDisplay(nullptr);
    PaintDesktop(keeper_);
    dir_ = new test::TempDir;
    show_ = BuildShow(*dir_, "Quad");
  }
  static void TearDownTestSuite() {
    if (keeper_) XCloseDisplay(keeper_);
    delete dir_;
    delete xvfb_;
  }
  // The primary monitor is the left or the right half.
  static void Layout(bool primaryLeft) {
    Shell("xrandr --delmonitor L >/dev/null 2>&1; xrandr --delmonitor R >/dev/null 2>&1");
    const std::string l = primaryLeft ? "'*L' 640/169x480/127+0+0 screen" : "L 640/169x480/127+0+0 none";
    const std::string r = primaryLeft ? "R 640/169x480/127+640+0 none" : "'*R' 640/169x480/127+640+0 screen";
    ASSERT_EQ(Shell("xrandr --setmonitor " + l + " >/dev/null && xrandr --setmonitor " + r + " >/dev/null"), 0);
  }
  // "" when the whole monitor at x0 is black, else where it is not.
  static std::string NotBlack(int x0) { return NotFilled(keeper_, DefaultRootWindow(keeper_), x0, 0, 640, 480, 0); }
  static int SaverWindows() {
    Window root, parent, *children = nullptr;
    unsigned n = 0, count = 0;
    XQueryTree(keeper_, DefaultRootWindow(keeper_), &root, &parent, &children, &n);
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      XClassHint hint{};
      if (XGetWindowAttributes(keeper_, children[i], &a) && a.map_state == IsViewable &&
          XGetClassHint(keeper_, children[i], &hint)) {
        if (hint.res_class && std::string(hint.res_class) == "showsaver") ++count;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    return static_cast<int>(count);
  }

  static test::Xvfb* xvfb_;
  static Display* keeper_;
  static test::TempDir* dir_;
  static std::string show_;
};
test::Xvfb* TwoMonitorsE2E::xvfb_ = nullptr;
Display* TwoMonitorsE2E::keeper_ = nullptr;
test::TempDir* TwoMonitorsE2E::dir_ = nullptr;
std::string TwoMonitorsE2E::show_;

TEST_F(TwoMonitorsE2E, TheShowIsOnThePrimaryTheOtherIsBlackAndAKeyEndsBoth) {
  for (const bool primaryLeft : {true, false}) {
    SCOPED_TRACE(primaryLeft ? "primary on the left" : "primary on the right");
    Layout(primaryLeft);
    const int showX = primaryLeft ? 0 : 640, otherX = primaryLeft ? 640 : 0;
    Saver saver(show_, {"/s"});
    ASSERT_TRUE(WaitFor([&] {
      return kit::ShowsSlide(keeper_, DefaultRootWindow(keeper_), showX, 0, 640, 480);
    })) << "the slide is not on the primary monitor";
    EXPECT_TRUE(WaitFor([&] { return NotBlack(otherX).empty(); }))
        << "the other monitor is not covered in black: " << NotBlack(otherX);
    EXPECT_EQ(SaverWindows(), 2);
    Shell("xdotool key a");
    EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
    EXPECT_EQ(SaverWindows(), 0);
  }
}

TEST_F(TwoMonitorsE2E, MouseMovesOverEitherMonitorCountTowardsTheFourth) {
  Layout(true);
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return kit::ShowsSlide(keeper_, DefaultRootWindow(keeper_), 0, 0, 640, 480); }));
  Shell("xdotool mousemove 900 100 mousemove 910 110 mousemove 100 100");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(saver.Running());
  Shell("xdotool mousemove 1000 300");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

// ---- Paced transitions -----------------------------------------------------

// Where Wipe Down stands on the screen, read from one column at x = 80 (red
// above the middle, blue below it): the number of rows from the top that
// show the slide, or -1 when the column is not a slide part over a
// background part (a torn or half-drawn frame would look so). Rows near the
// middle, where the scaling blends red into blue, count with either side.
int WipedRows(Display* d, Window root) {
  XImage* image = XGetImage(d, root, 80, 0, 1, kScreenH, AllPlanes, ZPixmap);
  if (!image) return -1;
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 24) return false;
    return true;
  };
  int rows = 0;
  bool background = false, torn = false;
  for (int y = 0; y < kScreenH; ++y) {
    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, y)) & 0xFFFFFF;
    const bool blend = y > kScreenH / 2 - 6 && y < kScreenH / 2 + 6;
    const bool slide = blend || near(p, y < kScreenH / 2 ? kQuadrant[0] : kQuadrant[2]);
    if (near(p, kBackground)) {
      background = true;
    } else if (slide && !background) {
      ++rows;
    } else {
      torn = true;
    }
  }
  XDestroyImage(image);
  return torn ? -1 : rows;
}

// Screenshots every few milliseconds during the first transition: the wipe
// is seen in between its start and its end, in the upper half and later in
// the lower half, always as a whole step (the slide above, the background
// below) and never going back. How long it takes and how many frames it
// shows are BM_Transition's figures.
TEST_F(SaverWindowE2E, ATransitionIsSeenStepByStep) {
  // Long enough for a poller on a busy machine to see it in both halves.
  Saver saver(show_, {"/s"}, "", {{"SHOWSAVER_TRANSITION_MS", "4000"}});
  // The window painted with the show's background: from here on, every
  // screenshot is a step of the wipe.
  ASSERT_TRUE(WaitFor([&] { return Near(Pixel(Root(), 80, kScreenH - 1), kBackground); }, 10000ms));
  std::vector<int> seen;
  int last_rows = 0, torn = 0;
  const auto end = Clock::now() + 30s;
  while (Clock::now() < end && last_rows < kScreenH) {
    const int rows = WipedRows(display_, Root());
    if (rows < 0) {
      if (++torn == 1) SaveScreen(test::OutputDir() + "/window_torn.png");
    } else {
      EXPECT_GE(rows, last_rows) << "the wipe went back";
      if (rows > 0 && rows < kScreenH && (seen.empty() || seen.back() != rows)) {
        if (rows >= kScreenH / 2 && (seen.empty() || seen.back() < kScreenH / 2))
          SaveScreen(test::OutputDir() + "/window_mid_transition.png");
        seen.push_back(rows);
      }
      last_rows = std::max(last_rows, rows);
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(last_rows, kScreenH) << "the transition did not end on the whole slide";
  // Blank screens before the first step are no tear: the column is then all
  // background, which counts as 0 rows.
  EXPECT_EQ(torn, 0);
  const bool upper = std::any_of(seen.begin(), seen.end(), [](int r) { return r < kScreenH / 2; });
  const bool lower = std::any_of(seen.begin(), seen.end(), [](int r) { return r >= kScreenH / 2; });
  EXPECT_TRUE(upper && lower) << "the wipe was not seen in both halves: " << seen.size() << " states";
  RecordProperty("IntermediateStates", static_cast<int>(seen.size()));
}

// A key in the middle of a long transition ends the show at once, without
// waiting for the transition: the program ends before the wipe has come
// much further. How fast a key ends it is BM_KeyToExit's figure.
TEST_F(SaverWindowE2E, AKeyInTheMiddleOfATransitionEndsTheProgram) {
  // The longest transition there is: ten seconds.
  Saver saver(show_, {"/s"}, "", {{"SHOWSAVER_TRANSITION_MS", "10000"}});
  int atKey = 0;
  ASSERT_TRUE(WaitFor([&] {
    atKey = WipedRows(display_, Root());
    return atKey > 0 && atKey < kScreenH / 4;
  }, 10000ms)) << "no transition seen";
  const Window w = SaverWindow();
  ASSERT_NE(w, 0u);
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.window = w;
  key.xkey.root = Root();
  key.xkey.keycode = XKeysymToKeycode(display_, XK_space);
  key.xkey.same_screen = True;
  XSendEvent(display_, w, False, KeyPressMask, &key);
  XFlush(display_);
  // Until the program ends, the wipe stays in the upper half: it would take
  // the transition 2.5 s more to pass it.
  int furthest = atKey;
  ASSERT_TRUE(WaitFor([&] {
    furthest = std::max(furthest, WipedRows(display_, Root()));
    return !saver.Running();
  }, 20000ms)) << "the program did not end";
  EXPECT_EQ(saver.WaitExit(0ms), 0);
  EXPECT_LT(furthest, kScreenH / 2) << "the transition went on after the key, from " << atKey << " rows";
}

}  // namespace
}  // namespace show
