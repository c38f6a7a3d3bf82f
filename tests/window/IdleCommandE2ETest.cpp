// The README's recipes for the idle programs that run a command or a saver
// module, with the real programs on a private X server: xautolock runs the
// full-screen show (its -locknow stands for the idle time running out), and
// xsecurelock runs the show as its saver module in the daemon mode.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "tests/window/SaverTestKit.h"
#include "tests/support/Skips.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace kit;

bool OnPath(const std::string& program) { return Shell("command -v " + program + " >/dev/null 2>&1") == 0; }

class IdleCommandE2E : public ::testing::Test {
 protected:
  static constexpr int kW = 640, kH = 480;
  void SetUp() override {
    xvfb_ = std::make_unique<test::Xvfb>(kW, kH);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    show_ = BuildShow(dir_, "Quad", {.sound = true});
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }
  bool ScreenShowsSlide() {
    return WaitFor([&] { return kit::ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, kW, kH); }, 10000ms);
  }
  bool SaverRunning() { return Shell("pgrep -f '^" + show_ + " ' >/dev/null") == 0; }

  test::TempDir dir_;
  std::unique_ptr<test::Xvfb> xvfb_;
  Display* display_ = nullptr;
  std::string show_;
};

// xautolock -locker 'NAME.scr /s': the show comes when the time is up and
// goes on a key, and xautolock waits for the next idle time.
TEST_F(IdleCommandE2E, XautolockRunsTheFullScreenShow) {
  if (!OnPath("xautolock")) SHOW_SKIP_OR_FAIL("xautolock is not installed (Debian package xautolock)");
  const std::string audio = dir_.File("audio.raw");
  test::Process autolock("/usr/bin/xautolock", {"-time", "10", "-locker", show_ + " /s"},
                         {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio}, {"LSAN_OPTIONS", kLsanOptions}});
  // A message that reaches xautolock while it still starts up is lost: it
  // is sent again until the show is there (a running locker is not started
  // twice).
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    Shell("xautolock -locknow >/dev/null 2>&1");
    shown = WaitFor([&] { return SaverRunning(); }, 2000ms) && ScreenShowsSlide();
  }
  ASSERT_TRUE(shown) << "the show did not come";
  EXPECT_TRUE(SoundFlows(audio));
  Shell("xdotool key space");
  EXPECT_TRUE(WaitFor([&] { return !SaverRunning(); }, 3000ms)) << "a key did not end the show";
  EXPECT_TRUE(autolock.Running());
}

// A saver module of one line, exec NAME.scr -root: xsecurelock runs it in its
// window on the monitor, and ends it when the locker goes.
TEST_F(IdleCommandE2E, XsecurelockRunsTheShowAsItsSaverModule) {
  if (!OnPath("xsecurelock")) SHOW_SKIP_OR_FAIL("xsecurelock is not installed (Debian package xsecurelock)");
  const std::string module = dir_.File("saver_quad");
  test::WriteFile(module, "#!/bin/sh\nexec " + show_ + " -root\n");
  ::chmod(module.c_str(), 0755);
  {
    test::Process locker("/usr/bin/xsecurelock", {},
                         {{"XSECURELOCK_SAVER", module}, {"XSECURELOCK_NO_COMPOSITE", "1"},
                          {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir_.File("audio.raw")},
                          {"LSAN_OPTIONS", kLsanOptions}});
    ASSERT_TRUE(ScreenShowsSlide()) << "the show did not come";
    EXPECT_TRUE(SaverRunning());
    locker.Signal(SIGTERM);
    EXPECT_NE(locker.WaitExit(5000ms), -1);
  }
  EXPECT_TRUE(WaitFor([&] { return !SaverRunning(); }, 2000ms)) << "the show outlived the locker";
}

}  // namespace
}  // namespace show
