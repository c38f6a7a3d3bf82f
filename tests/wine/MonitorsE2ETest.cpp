// The Windows saver's full-screen show over the monitors, under Wine on a
// private X server: the show on the primary monitor, a black window without
// a cursor on each other one, and the input that ends the show over any.
//
// Wine here always shows one monitor. Wine 8 takes its monitors from the X
// server's CRTCs (RandR 1.4) or from Xinerama: Xvfb has one CRTC whatever
// monitors `xrandr --setmonitor` sets up (RandR 1.5 monitors, which Wine
// does not read), Xvfb's Xinerama screens all lie at (0, 0), and Wine's
// virtual desktop is one monitor. So the real program is checked on the one
// monitor, where it must make no cover at all, and the covers through
// cover_host.exe: the same full-screen run (RunWin32FullScreen) over
// pretend monitors laid side by side on the one screen, with a red show.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/X11Requests.h"
#include "tests/wine/WineKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace std::chrono_literals;
using test::wine::WineProgram;

// Room for two pretend monitors of 640 x 480 side by side.
constexpr int kScreenW = 1280, kScreenH = 480;
// Wine takes a few seconds to start a program.
constexpr auto kStart = 60000ms;
const std::string kCoverHost = test::wine::kWinBin + "/cover_host.exe";
constexpr uint32_t kRed = 0xFF0000, kBlack = 0, kDesktop = 0x808080;

class WineMonitorsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    display_ = XOpenDisplay(nullptr);
    // A grey desktop, so that black shows a window of the saver's.
    XSetWindowBackground(display_, Root(), kDesktop);
    XClearWindow(display_, Root());
    XSync(display_, False);
    test::wine::EnsurePrefix();
  }
  static void TearDownTestSuite() {
    XCloseDisplay(display_);
    delete xvfb_;
  }
  void SetUp() override {
    // Every case starts with the pointer on the left, away from where the
    // cases move it.
    kit::Shell("xdotool mousemove 20 20");
  }

  static unsigned long Root() { return DefaultRootWindow(display_); }
  static uint32_t Pixel(int x, int y) { return test::WindowPixel(Root(), x, y, display_); }
  // Whether the area shows colour in every one of nine points over it, its
  // corners and edges included: exact, as fills are.
  static bool Filled(const TRect& r, uint32_t colour) {
    for (int y : {r.Top, (r.Top + r.Bottom) / 2, r.Bottom - 1})
      for (int x : {r.Left, (r.Left + r.Right) / 2, r.Right - 1})
        if (Pixel(x, y) != colour) return false;
    return true;
  }
  // The top-level windows of the program exe (its WM_CLASS, as Wine names
  // them) that the server shows.
  static int ShownWindows(const std::string& exe) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    int count = 0;
    XQueryTree(display_, Root(), &root, &parent, &children, &n);
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      XClassHint hint{};
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
          XGetClassHint(display_, children[i], &hint)) {
        if (hint.res_name && std::string(hint.res_name) == exe) ++count;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    return count;
  }
  // Whether the cursor now on the screen shows no pixel.
  static bool CursorInvisible() {
    XFixesCursorImage* c = XFixesGetCursorImage(display_);
    if (!c) return false;
    bool invisible = true;
    for (unsigned long i = 0; i < static_cast<unsigned long>(c->width) * c->height; ++i)
      if (c->pixels[i] >> 24) invisible = false;  // alpha
    XFree(c);
    return invisible;
  }
  static void Shot(const std::string& name) {
    kit::Shell("import -window root '" + test::OutputDir() + "/" + name + ".png' 2>/dev/null");
  }

  static test::Xvfb* xvfb_;
  static Display* display_;
  test::TempDir dir_;
};

test::Xvfb* WineMonitorsE2E::xvfb_ = nullptr;
Display* WineMonitorsE2E::display_ = nullptr;

// The real program on Wine's one monitor (8:3): the 4:3 slide fitted in the
// middle, the show's background on either side up to the screen's edges,
// the show's window alone, and a key ends it.
TEST_F(WineMonitorsE2E, OneMonitorIsTheShowsAloneAndAKeyEndsIt) {
  const std::string scr = test::wine::BuildWindowsShow(dir_, "Demo");
  WineProgram saver(scr, {"/s"});
  EXPECT_TRUE(kit::WaitFor([&] { return kit::ShowsSlide(display_, Root(), 320, 0, 640, kScreenH); }, kStart))
      << "the slide is not in the middle of the screen";
  // Away from the slide's edges, where scaling blends.
  EXPECT_TRUE(Filled(Bounds(0, 0, 312, kScreenH), kit::kBackground));
  EXPECT_TRUE(Filled(Bounds(968, 0, 312, kScreenH), kit::kBackground));
  Shot("wine-one-monitor");
  EXPECT_EQ(ShownWindows("demo.scr"), 1);
  ASSERT_TRUE(saver.Running());
  kit::Shell("xdotool key space");
  EXPECT_EQ(saver.WaitExit(20000ms), 0);
  EXPECT_EQ(ShownWindows("demo.scr"), 0);
}

// Pretend monitors on the one screen: the show (red) fills the primary, the
// covers are black wherever the show is not, with no cursor over them, and
// one window stands for each monitor the layout keeps.
TEST_F(WineMonitorsE2E, TheShowFillsThePrimaryAndBlackCoversTheOthers) {
  struct Case {
    std::string what;
    std::vector<std::string> monitors;  // primary first
    TRect show;
    std::vector<TRect> black;
    int windows;
    std::vector<TRect> bare = {};  // where no monitor is: the desktop
  };
  const TRect left = Bounds(0, 0, 640, 480), right = Bounds(640, 0, 640, 480);
  const std::vector<Case> cases{
      {"the primary on the left", {"0,0,640,480", "640,0,640,480"}, left, {right}, 2},
      {"the primary on the right", {"640,0,640,480", "0,0,640,480"}, right, {left}, 2},
      // Covers go up first: the show's window comes out on top of them.
      {"a monitor overlapping the primary in part", {"0,0,640,480", "320,0,960,480"}, left, {right}, 2},
      {"two other monitors mirrored with each other",
       {"0,0,640,480", "640,0,640,480", "640,0,640,480"},
       left,
       {right},
       2},
      {"three of mixed sizes, the primary in the middle",
       {"400,0,480,360", "0,0,400,480", "880,120,400,360"},
       Bounds(400, 0, 480, 360),
       {Bounds(0, 0, 400, 480), Bounds(880, 120, 400, 360)},
       3,
       {Bounds(400, 360, 480, 120), Bounds(880, 0, 400, 120)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WineProgram host(kCoverHost, c.monitors);
    ASSERT_TRUE(kit::WaitFor([&] { return Filled(c.show, kRed); }, kStart)) << "no show on the primary";
    for (const TRect& b : c.black) EXPECT_TRUE(kit::WaitFor([&] { return Filled(b, kBlack); })) << "not black";
    for (const TRect& b : c.bare) EXPECT_TRUE(Filled(b, kDesktop)) << "a window off the monitors";
    // Once the covers are there: still above them.
    EXPECT_TRUE(Filled(c.show, kRed)) << "a cover over the show";
    EXPECT_EQ(ShownWindows("cover_host.exe"), c.windows);
    // One move onto the first cover; the show goes on.
    kit::Shell("xdotool mousemove " + std::to_string(c.black[0].Left + 100) + " " +
               std::to_string(c.black[0].Top + 100));
    EXPECT_TRUE(kit::WaitFor([] { return CursorInvisible(); })) << "a cursor over the cover";
    EXPECT_TRUE(host.Running());
    Shot("wine-covers-" + std::to_string(&c - cases.data()));
    kit::Shell("xdotool key space");
    EXPECT_EQ(host.WaitExit(20000ms), 0);
    EXPECT_EQ(ShownWindows("cover_host.exe"), 0);
  }
}

// The input over a cover ends the show as it does over the show's window:
// the first key, with the pointer over the cover or after a click on it
// (which alone ends nothing, as on the show's window); the fourth mouse
// move, counted over the cover and the show alike, three leaving it
// running.
TEST_F(WineMonitorsE2E, InputOverACoverEndsTheShow) {
  struct Case {
    std::string what;
    std::vector<std::string> before;  // xdotool commands that leave it running
    std::string ending;               // the xdotool command that ends it
  };
  const std::vector<Case> cases{
      {"a key over the cover", {"mousemove 900 240"}, "key space"},
      {"a click on the cover, then a key", {"mousemove 900 240", "click 1"}, "key a"},
      {"the fourth mouse move over the cover", {"mousemove 700 100", "mousemove 760 160", "mousemove 820 220"},
       "mousemove 880 280"},
      {"the fourth mouse move, over the show and the cover",
       {"mousemove 300 100", "mousemove 700 100", "mousemove 300 200"},
       "mousemove 900 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WineProgram host(kCoverHost, {"0,0,640,480", "640,0,640,480"});
    ASSERT_TRUE(kit::WaitFor([&] { return Filled(Bounds(0, 0, 640, 480), kRed); }, kStart));
    ASSERT_TRUE(kit::WaitFor([&] { return Filled(Bounds(640, 0, 640, 480), kBlack); }));
    for (const std::string& step : c.before) {
      kit::Shell("xdotool " + step);
      std::this_thread::sleep_for(300ms);
    }
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(host.Running()) << "ended before " << c.ending;
    kit::Shell("xdotool " + c.ending);
    EXPECT_EQ(host.WaitExit(20000ms), 0);
    kit::Shell("xdotool mousemove 20 20");
  }
}

}  // namespace
}  // namespace show
