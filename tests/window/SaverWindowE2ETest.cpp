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

#include <chrono>
#include <cmath>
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

constexpr int kScreenW = 640, kScreenH = 480;

class SaverWindowE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    // One client stays connected for the whole suite: when the last client
    // goes, the server resets and refuses connections for a moment.
    keeper_ = XOpenDisplay(nullptr);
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
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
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
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
}

TEST_F(SaverWindowE2E, ThreeMouseMovesLeaveTheShowRunningAndTheFourthEndsIt) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  for (int i = 1; i <= 3; ++i) Shell("xdotool mousemove " + std::to_string(100 + 10 * i) + " 100");
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(ScreenShowsSlide());
  Shell("xdotool mousemove 200 200");
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
}

TEST_F(SaverWindowE2E, ClicksDoNotEndTheShow) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  Shell("xdotool click 1 click 3 click 1 click 1 click 1");
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver.Running());
  Shell("xdotool key Escape");
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
}

TEST_F(SaverWindowE2E, TheCursorIsHiddenDuringTheShowAndBackAfterwards) {
  ASSERT_FALSE(CursorInvisible()) << "the server's own cursor should show before the show";
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  EXPECT_TRUE(CursorInvisible());
  Shell("xdotool key space");
  ASSERT_EQ(saver.WaitExit(3000ms), 0);
  EXPECT_TRUE(WaitFor([&] { return !CursorInvisible(); }, 2000ms));
}

TEST_F(SaverWindowE2E, TheWindowManagersCloseRequestEndsTheProgramWithExitCode0) {
  Saver saver(show_, {"/s"});
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); }));
  const Window w = SaverWindow();
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(test::SendCloseRequest(w));
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
}

TEST_F(SaverWindowE2E, PreviewDrawsIntoTheHostIgnoresInputAndEndsWithTheHost) {
  // The host sits under the pointer, so that keys and clicks would reach it.
  const int hw = 200, hh = 150;
  const Window host = XCreateSimpleWindow(display_, Root(), 220, 165, hw, hh, 0, 0, 0xFFFFFF);
  XMapWindow(display_, host);
  XSync(display_, False);
  Saver saver(show_, {"/p", std::to_string(host)});
  ASSERT_TRUE(WaitFor([&] { return ShowsSlide(host, hw, hh); })) << "the slide did not fill the host";
  // Nothing outside the host.
  EXPECT_FALSE(Near(Pixel(Root(), 100, 100), kQuadrant[0]));

  Shell("xdotool key a key Escape mousemove 250 200 mousemove 260 210 mousemove 270 220 mousemove 280 230 "
      "mousemove 290 240 click 1");
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(ShowsSlide(host, hw, hh));

  XDestroyWindow(display_, host);
  XFlush(display_);
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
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
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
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
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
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
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
}


// Two monitors side by side on one screen: RandR monitors that xrandr sets up
// on Xvfb (the server keeps them while it lives; its -noreset keeps it from
// forgetting them when the last client goes).
class TwoMonitorsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(1280, 480);
    keeper_ = XOpenDisplay(nullptr);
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
  static bool Black(int x0) {
    for (int y : {2, 240, 477})
      for (int x : {x0 + 2, x0 + 320, x0 + 637})
        if (test::WindowPixel(DefaultRootWindow(keeper_), x, y, keeper_) != 0) return false;
    return true;
  }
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
    EXPECT_TRUE(Black(otherX)) << "the other monitor is not covered in black";
    EXPECT_EQ(SaverWindows(), 2);
    Shell("xdotool key a");
    EXPECT_EQ(saver.WaitExit(3000ms), 0);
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
  EXPECT_EQ(saver.WaitExit(3000ms), 0);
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

// Screenshots every few milliseconds during the first transition (one
// second): the wipe is seen in many places between its start and its end,
// over at least half the duration, always as a whole step (the slide above,
// the background below) and never going back.
TEST_F(SaverWindowE2E, ATransitionIsSeenStepByStepOverItsDuration) {
  Saver saver(show_, {"/s"}, "", {{"SHOWSAVER_TRANSITION_MS", "1000"}});
  // The window painted with the show's background: from here on, every
  // screenshot is a step of the wipe.
  ASSERT_TRUE(WaitFor([&] { return Near(Pixel(Root(), 80, kScreenH - 1), kBackground); }, 5000ms));
  Clock::time_point first{}, last{};
  std::vector<int> seen;
  int last_rows = 0, torn = 0;
  const auto end = Clock::now() + 5s;
  while (Clock::now() < end && last_rows < kScreenH) {
    const int rows = WipedRows(display_, Root());
    if (rows < 0) {
      if (++torn == 1) SaveScreen(test::OutputDir() + "/window_torn.png");
    } else {
      EXPECT_GE(rows, last_rows) << "the wipe went back";
      if (rows > 0 && rows < kScreenH) {
        if (seen.empty()) first = Clock::now();
        last = Clock::now();
        if (seen.empty() || seen.back() != rows) seen.push_back(rows);
        if (seen.size() == 12) SaveScreen(test::OutputDir() + "/window_mid_transition.png");
      }
      last_rows = std::max(last_rows, rows);
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(last_rows, kScreenH) << "the transition did not end on the whole slide";
  // Blank screens before the first step are no tear: the column is then all
  // background, which counts as 0 rows.
  EXPECT_EQ(torn, 0);
  const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(last - first).count();
  EXPECT_GE(span, 500) << seen.size() << " states";
  EXPECT_GE(seen.size(), 20u);
  RecordProperty("IntermediateStates", static_cast<int>(seen.size()));
  RecordProperty("SpanMs", static_cast<int>(span));
}

// A key in the middle of a (long) transition ends the show at once: the
// window goes and the program ends within the bound.
TEST_F(SaverWindowE2E, AKeyInTheMiddleOfATransitionEndsTheProgramWithinTheBound) {
  Saver saver(show_, {"/s"}, "", {{"SHOWSAVER_TRANSITION_MS", "4000"}});
  ASSERT_TRUE(WaitFor([&] {
    const int rows = WipedRows(display_, Root());
    return rows > kScreenH / 4 && rows < kScreenH / 2;
  })) << "no transition seen";
  const Window w = SaverWindow();
  ASSERT_NE(w, 0u);
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.window = w;
  key.xkey.root = Root();
  key.xkey.keycode = XKeysymToKeycode(display_, XK_space);
  key.xkey.same_screen = True;
  const auto sent = Clock::now();
  XSendEvent(display_, w, False, KeyPressMask, &key);
  XFlush(display_);
  ASSERT_EQ(saver.WaitExit(3000ms, 1ms), 0);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
  RecordProperty("KeyToExitMs", static_cast<int>(took));
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kBoundMs = 1000;  // the leak check at exit comes on top
#else
  constexpr int kBoundMs = 100;
#endif
  EXPECT_LT(took, kBoundMs);
}

}  // namespace
}  // namespace show
