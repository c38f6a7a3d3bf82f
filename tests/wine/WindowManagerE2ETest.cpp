// The Windows saver under Wine with a window manager (openbox) on a private
// X server, as a user meets it on a Linux desktop: the full-screen show
// takes the keyboard when it appears, without anyone activating its window
// first, and a second show started meanwhile ends at once while the first
// keeps the screen.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Skips.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"
#include "tests/support/X11Requests.h"
#include "tests/wine/WineKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace std::chrono_literals;
using test::Capture;
using test::Process;
using test::wine::WineProgram;

constexpr int kScreenW = 640, kScreenH = 480;
// Wine takes a few seconds to start a program.
constexpr auto kStart = 60000ms;

class WineWindowManagerE2E : public ::testing::Test {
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

  void SetUp() override {
    wm_ = std::make_unique<test::WindowManager>(dir_.File("openbox.log"));
    if (!wm_->Ready()) SHOW_SKIP_OR_FAIL(wm_->Why());
    // A window of another program has the keyboard when the show starts,
    // as a user's window has.
    behind_ = std::make_unique<Process>("/usr/bin/xmessage",
                                        std::vector<std::string>{"-name", "behind", "the window behind"});
    if (Capture("timeout 20 xdotool search --sync --onlyvisible --name '^behind$' | head -n1").empty())
      SHOW_SKIP_OR_FAIL("xmessage did not show its window");
  }
  void TearDown() override {
    behind_.reset();
    wm_.reset();
  }

  static std::string Log(const std::string& path) {
    const std::vector<unsigned char> bytes = test::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  static bool ShowsSlide() { return kit::ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH); }
  static void SaveScreen(const std::string& name) {
    kit::Shell("import -window root '" + test::OutputDir() + "/" + name + ".png' 2>/dev/null");
  }

  static test::Xvfb* xvfb_;
  static Display* display_;
  test::TempDir dir_;
  std::unique_ptr<test::WindowManager> wm_;
  std::unique_ptr<Process> behind_;
};

test::Xvfb* WineWindowManagerE2E::xvfb_ = nullptr;
Display* WineWindowManagerE2E::display_ = nullptr;

// The key goes where the window manager put the keyboard (xdotool without
// a window): nobody activates the show's window first.
TEST_F(WineWindowManagerE2E, TheShowTakesTheKeyboardWhenItAppears) {
  for (const char* key : {"Escape", "space", "a"}) {
    SCOPED_TRACE(key);
    const std::string scr = test::wine::BuildWindowsShow(dir_, "Dacha");
    const std::string errors = dir_.File("errors.log");
    WineProgram saver(scr, {"/s"}, errors);
    ASSERT_TRUE(kit::WaitFor(ShowsSlide, kStart)) << "the slide did not fill the screen: " << Log(errors);
    if (std::string(key) == "Escape") SaveScreen("wine-openbox-fullscreen");
    kit::Shell(std::string("xdotool key ") + key);
    EXPECT_EQ(saver.WaitExit(20000ms), 0) << "the key did not end the show";
  }
}

// The one-show rule: a second /s (the same show, or another one) while a
// show is on screen ends at once with code 0 and a line on stderr; the
// first keeps the screen and still ends on a key.
TEST_F(WineWindowManagerE2E, ASecondShowEndsAtOnceAndTheFirstKeepsTheScreen) {
  const std::string scr = test::wine::BuildWindowsShow(dir_, "Dacha");
  test::TempDir otherDir;
  const std::string other = test::wine::BuildWindowsShow(otherDir, "Other");
  WineProgram first(scr, {"/s"});
  ASSERT_TRUE(kit::WaitFor(ShowsSlide, kStart)) << "the first show did not fill the screen";
  for (const std::string& second : {scr, other}) {
    SCOPED_TRACE(second);
    const std::string errors = dir_.File("second.log");
    WineProgram again(second, {"/s"}, errors);
    EXPECT_EQ(again.WaitExit(60000ms), 0) << "the second show did not end by itself";
    EXPECT_NE(Log(errors).find("a show is already on screen"), std::string::npos) << Log(errors);
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(ShowsSlide()) << "the first show lost the screen";
  }
  kit::Shell("xdotool key Escape");
  EXPECT_EQ(first.WaitExit(20000ms), 0) << "a key did not end the first show";
}

}  // namespace
}  // namespace show
