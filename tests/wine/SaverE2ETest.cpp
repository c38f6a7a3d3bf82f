// The Windows saver under Wine on a private X server: full screen, the key
// that ends it, and the preview inside a host window.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>

#include <algorithm>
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

constexpr int kScreenW = 640, kScreenH = 480;

class WineSaverE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    display_ = XOpenDisplay(nullptr);
    test::wine::EnsurePrefix();
  }
  static void TearDownTestSuite() {
    XCloseDisplay(display_);
    delete xvfb_;
  }
  static unsigned long Root() { return DefaultRootWindow(display_); }
  static bool ShowsSlide(int x, int y, int w, int h) { return kit::ShowsSlide(display_, Root(), x, y, w, h); }

  static test::Xvfb* xvfb_;
  static Display* display_;
  test::TempDir dir_;
};

test::Xvfb* WineSaverE2E::xvfb_ = nullptr;
Display* WineSaverE2E::display_ = nullptr;

// Wine takes a few seconds to start a program.
constexpr auto kStart = 60000ms;

TEST_F(WineSaverE2E, FullScreenShowsTheFirstSlideAndAKeyEndsIt) {
  const std::string scr = test::wine::BuildWindowsShow(dir_, "Demo");
  WineProgram saver(scr, {"/s"});
  EXPECT_TRUE(kit::WaitFor([&] { return ShowsSlide(0, 0, kScreenW, kScreenH); }, kStart))
      << "the slide did not fill the screen";
  kit::Shell("import -window root '" + test::OutputDir() + "/wine-fullscreen.png' 2>/dev/null");
  ASSERT_TRUE(saver.Running());
  kit::Shell("xdotool key space");
  EXPECT_EQ(saver.WaitExit(20000ms), 0);
}

TEST_F(WineSaverE2E, MouseMovesEndItOnTheFourth) {
  const std::string scr = test::wine::BuildWindowsShow(dir_, "Demo");
  WineProgram saver(scr, {"/s"});
  ASSERT_TRUE(kit::WaitFor([&] { return ShowsSlide(0, 0, kScreenW, kScreenH); }, kStart));
  // Apart, so that no two of them come to the program as one.
  const auto move = [](int i) {
    kit::Shell("xdotool mousemove " + std::to_string(100 + 40 * i) + " " + std::to_string(100 + 30 * i));
    std::this_thread::sleep_for(200ms);
  };
  for (int i = 1; i <= 3; ++i) move(i);
  // Time for the program to have taken the three: it still shows its slide.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(saver.Running()) << "the show ended before the fourth move";
  EXPECT_TRUE(ShowsSlide(0, 0, kScreenW, kScreenH));
  move(4);
  EXPECT_EQ(saver.WaitExit(20000ms), 0);
}

// Two damaged shows: a container whose index length is larger than the file
// fails the start (the error box on the window), one whose first entry
// points past the end halts the show
// on its first slide. Either way a key ends the saver with code 0, and
// standard error names the container.
TEST_F(WineSaverE2E, DamagedShowsEndOnAKeyAndNameTheContainer) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<unsigned char>&);
    const char* said;
    bool box;
  };
  for (const Case& c : {Case{"index length past the start",
                             [](std::vector<unsigned char>& epi) { std::fill(epi.end() - 4, epi.end(), 0xFF); },
                             "Demo.epi: Range check error", true},
                        Case{"entry past the end",
                             [](std::vector<unsigned char>& epi) { kit::PointPastTheEnd(epi, 1); },
                             "Demo.epi, slide 1: ", false}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string scr = test::wine::BuildWindowsShow(dir, "Demo");
    const std::string epi = dir.File("out/Demo.epi");
    std::vector<unsigned char> bytes = test::ReadFile(epi);
    c.damage(bytes);
    test::WriteFile(epi, bytes);
    const std::string errors = dir.File("errors.log");
    auto said = [&] {
      const std::vector<unsigned char> e = test::ReadFile(errors);
      return std::string(e.begin(), e.end());
    };
    WineProgram saver(scr, {"/s"}, errors);
    EXPECT_TRUE(kit::WaitFor([&] { return said().find(c.said) != std::string::npos; }, kStart)) << said();
    if (c.box) {
      EXPECT_TRUE(kit::WaitFor([&] { return kit::ShowsErrorBox(display_, Root(), kScreenW, kScreenH); }, 10000ms));
      kit::Shell("import -window root '" + test::OutputDir() + "/wine-damaged-show.png' 2>/dev/null");
    }
    ASSERT_TRUE(saver.Running());
    kit::Shell("xdotool key space");
    EXPECT_EQ(saver.WaitExit(20000ms), 0);
  }
}

// The host window lies at (60, 40), 320 x 240: the saver's window is a
// child covering its client area, the show does not come up full screen,
// and the saver ends with code 0 when the host goes. Wine shows nothing of
// a child window that another process draws (the pixels of the preview are
// checked in-process by the Windows tests of the window).
TEST_F(WineSaverE2E, PreviewLivesInTheHostWindowAndEndsWithIt) {
  const std::string scr = test::wine::BuildWindowsShow(dir_, "Demo");
  WineProgram host(test::wine::kWinBin + "/preview_host.exe",
                   {"60", "40", "320", "240", "12000", test::wine::WinPath(scr)});
  std::this_thread::sleep_for(8000ms);
  EXPECT_FALSE(ShowsSlide(0, 0, kScreenW, kScreenH));
  EXPECT_EQ(host.WaitExit(90000ms), 0) << "104: no window in the host; 105: not covering it; 103: did not end";
}

// The Windows tests of the saver's window need a display: they run here.
TEST_F(WineSaverE2E, WindowTestsPassOnADisplay) {
  const std::string log = dir_.File("window-tests.log");
  WineProgram tests(test::wine::kWinBin + "/test_win32window.exe", {}, log);
  const int code = tests.WaitExit(120000ms);
  const std::vector<unsigned char> err = test::ReadFile(log);
  EXPECT_EQ(code, 0) << std::string(err.begin(), err.end());
}

}  // namespace
}  // namespace show
