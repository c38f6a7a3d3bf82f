// The program in the daemon mode (-root, --window-id) on a private X server
// with two monitors, as an idle daemon starts it: one program per monitor,
// each in the daemon's window of that monitor, or one in a settings
// program's small preview window.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace kit;

// How long a program may take to end once told to: generous, as a busy
// machine or the sanitizer's leak check at exit can take seconds. How fast
// it ends is BM_KeyToExit's figure (bench/window).
constexpr auto kEndLimit = 10000ms;

class HackModeE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Left monitor (primary) and right monitor, 640 x 480 each.
    xvfb_ = new test::Xvfb(1280, 480);
    display_ = XOpenDisplay(nullptr);
    Shell("xrandr --setmonitor '*L' 640/169x480/127+0+0 screen >/dev/null && "
          "xrandr --setmonitor R 640/169x480/127+640+0 none >/dev/null");
    dir_ = new test::TempDir;
    fitShow_ = BuildShow(*dir_, "Fit", {.sound = true});
    originalShow_ = BuildShow(*dir_, "Original", {.sound = true, .fit = false});
  }
  static void TearDownTestSuite() {
    if (display_) XCloseDisplay(display_);
    delete dir_;
    delete xvfb_;
  }
  void TearDown() override {
    for (Window w : windows_) XDestroyWindow(display_, w);
    XSync(display_, False);
  }

  // A window of the daemon (or of a settings program), mapped.
  Window DaemonWindow(int x, int y, int width, int height) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xFFFFFF;
    const Window w = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(display_, w);
    XSync(display_, False);
    windows_.push_back(w);
    return w;
  }
  static std::string Id(Window w) { return std::to_string(w); }
  bool Fills(Window w, int width, int height) { return kit::ShowsSlide(display_, w, 0, 0, width, height); }
  uint32_t Pixel(Window w, int x, int y) { return test::WindowPixel(w, x, y, display_); }
  std::string Audio(const std::string& name) { return dir_->File(name + ".raw"); }

  static test::Xvfb* xvfb_;
  static Display* display_;
  static test::TempDir* dir_;
  static std::string fitShow_, originalShow_;
  std::vector<Window> windows_;
};
test::Xvfb* HackModeE2E::xvfb_ = nullptr;
Display* HackModeE2E::display_ = nullptr;
test::TempDir* HackModeE2E::dir_ = nullptr;
std::string HackModeE2E::fitShow_, HackModeE2E::originalShow_;

// Where the show goes: the window named on the command line, else the
// daemon's XSCREENSAVER_WINDOW, else the desktop's virtual root, else the
// root.
TEST_F(HackModeE2E, TheShowGoesIntoTheWindowTheDaemonNames) {
  // Side by side, one per monitor, as a daemon makes them.
  const Window named = DaemonWindow(0, 0, 640, 480);
  const Window fromEnv = DaemonWindow(640, 0, 640, 480);
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string env;  // XSCREENSAVER_WINDOW, empty: not set
    Window target;
  };
  const std::vector<Case> cases{
      {"--window-id", {"--window-id", Id(named)}, "", named},
      {"-window-id in hex", {"-window-id", "0x" + [&] {
                               char b[32];
                               std::snprintf(b, sizeof b, "%lx", named);
                               return std::string(b);
                             }()}, Id(fromEnv), named},
      {"-root with XSCREENSAVER_WINDOW", {"-root"}, Id(fromEnv), fromEnv},
      {"--root with XSCREENSAVER_WINDOW", {"--root"}, Id(fromEnv), fromEnv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> env;
    if (!c.env.empty()) env.emplace_back("XSCREENSAVER_WINDOW", c.env);
    XClearWindow(display_, c.target);
    XSync(display_, False);
    Saver saver(fitShow_, c.args, Audio("where"), env);
    EXPECT_TRUE(WaitFor([&] { return Fills(c.target, 640, 480); })) << "the slide is not in the window";
    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
  }
}

TEST_F(HackModeE2E, RootWithoutADaemonWindowDrawsOnTheVirtualRootElseTheRoot) {
  const Window root = DefaultRootWindow(display_);
  {
    Saver saver(fitShow_, {"-root"}, Audio("root"));
    // The root spans both monitors: the picture is fitted to all of it, in
    // the middle.
    EXPECT_TRUE(WaitFor([&] { return kit::ShowsSlide(display_, root, 320, 0, 640, 480); }));
    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
  }
  // A window manager's virtual root, named on a child of the root.
  const Window vroot = DaemonWindow(0, 0, 640, 480);
  const Atom property = XInternAtom(display_, "__SWM_VROOT", False);
  XChangeProperty(display_, vroot, property, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&vroot), 1);
  XSync(display_, False);
  Saver saver(fitShow_, {"-root"}, Audio("vroot"));
  EXPECT_TRUE(WaitFor([&] { return Fills(vroot, 640, 480); }));
  saver.Signal(SIGTERM);
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
  XDeleteProperty(display_, vroot, property);
}

// The daemon ends its program with SIGTERM (a user at a terminal with
// SIGINT): the program stops its sound and ends, exit code 0.
TEST_F(HackModeE2E, ASignalEndsTheShowAndStopsItsSound) {
  const Window w = DaemonWindow(0, 0, 640, 480);
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::string audio = Audio("signal" + std::to_string(sig));
    Saver saver(fitShow_, {"--window-id", Id(w)}, audio);
    ASSERT_TRUE(WaitFor([&] { return Fills(w, 640, 480); }));
    ASSERT_TRUE(SoundFlows(audio));
    saver.Signal(sig);
    EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
    const off_t end = FileSize(audio);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(FileSize(audio), end);
  }
}

TEST_F(HackModeE2E, InputIsTheDaemonsAndTheShowEndsWhenItsWindowGoes) {
  const Window w = DaemonWindow(0, 0, 640, 480);
  Saver saver(fitShow_, {"--window-id", Id(w)}, Audio("input"));
  ASSERT_TRUE(WaitFor([&] { return Fills(w, 640, 480); }));
  Shell("xdotool mousemove 100 100 key a mousemove 200 200 mousemove 300 300 mousemove 400 400 "
        "mousemove 500 400 click 1 key Escape");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(saver.Running());
  XDestroyWindow(display_, w);
  windows_.clear();
  XSync(display_, False);
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

// One program per monitor: only the one on the primary monitor plays the
// sound; the show's own fit rules hold in both. A settings program's small
// preview gets the preview's rules: the picture forced to fit, no sound.
TEST_F(HackModeE2E, OnlyThePrimaryMonitorsProgramPlaysSoundAndSmallWindowsArePreviews) {
  const Window primary = DaemonWindow(0, 0, 640, 480);
  const Window other = DaemonWindow(640, 0, 640, 480);
  // In the other monitor's lower left corner, clear of the picture there.
  const Window preview = DaemonWindow(640, 360, 160, 120);
  Saver onPrimary(originalShow_, {"--window-id", Id(primary)}, Audio("primary"));
  Saver onOther(originalShow_, {"--window-id", Id(other)}, Audio("other"));
  Saver inPreview(originalShow_, {"--window-id", Id(preview)}, Audio("preview"));
  // The picture at its own size (320 x 240) in the middle of each monitor,
  // the show's background around it.
  for (const Window w : {primary, other}) {
    EXPECT_TRUE(WaitFor([&] { return kit::ShowsSlide(display_, w, 160, 120, 320, 240); }));
    EXPECT_TRUE(Near(Pixel(w, 5, 5), kBackground));
  }
  EXPECT_TRUE(WaitFor([&] { return Fills(preview, 160, 120); })) << "the preview's picture is not fitted";
  EXPECT_TRUE(SoundFlows(Audio("primary")));
  EXPECT_LE(FileSize(Audio("other")), 0);
  EXPECT_LE(FileSize(Audio("preview")), 0);
  for (Saver* s : {&onPrimary, &onOther, &inPreview}) s->Signal(SIGTERM);
  for (Saver* s : {&onPrimary, &onOther, &inPreview}) EXPECT_EQ(s->WaitExit(kEndLimit), 0);
}

TEST_F(HackModeE2E, TheShowFollowsItsWindowsSize) {
  const Window w = DaemonWindow(0, 0, 640, 480);
  Saver saver(fitShow_, {"--window-id", Id(w)}, Audio("resize"));
  ASSERT_TRUE(WaitFor([&] { return Fills(w, 640, 480); }));
  XResizeWindow(display_, w, 400, 300);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] { return Fills(w, 400, 300); }));
  XResizeWindow(display_, w, 640, 480);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] { return Fills(w, 640, 480); }));
  saver.Signal(SIGTERM);
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

// An error after the start (here the pictures damaged while the show runs,
// read again when the window's size changes) goes to standard error, which
// the daemon logs, and not into a message box that nobody could answer
// while the daemon holds the keyboard; the program still ends on SIGTERM.
TEST_F(HackModeE2E, ErrorsUnderADaemonGoToStandardErrorNotIntoABox) {
  test::TempDir dir;
  const std::string show = BuildShow(dir, "Damaged");
  const Window w = DaemonWindow(0, 0, 640, 480);
  const std::string err = dir.File("err.txt");
  Saver saver(show, {"--window-id", Id(w)}, "", {}, err);
  ASSERT_TRUE(WaitFor([&] { return Fills(w, 640, 480); }));
  // The signature, then an index longer than the file.
  test::WriteFile(dir.File("out/Damaged.epi"), std::string("ora light cabin\xff\xff\xff\x7f"));
  XResizeWindow(display_, w, 400, 300);
  XSync(display_, False);
  const auto errText = [&] {
    const std::vector<unsigned char> b = test::ReadFile(err);
    return std::string(b.begin(), b.end());
  };
  EXPECT_TRUE(WaitFor([&] { return errText().find("showsaver: ") != std::string::npos; })) << errText();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(saver.Running());
  // No window of the program's own: nothing but the daemon's window is mapped.
  Window root, parent, *children = nullptr;
  unsigned n = 0, mapped = 0;
  XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable) ++mapped;
  }
  if (children) XFree(children);
  EXPECT_EQ(mapped, 1u);
  saver.Signal(SIGTERM);
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
}

}  // namespace
}  // namespace show
