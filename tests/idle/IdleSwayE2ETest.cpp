// The service under a private headless sway (1.7: org_kde_kwin_idle), run as
// the session's user as sway demands: the idle time brings the real show
// (grim's screenshot shows the slide), and a cursor move through swaymsg,
// which resets sway's idle time, ends it.
#include <gtest/gtest.h>
// Xlib after gtest, for the show kit.
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "tests/idle/IdleTestKit.h"
#include "tests/support/Skips.h"
#include "tests/wayland/SwaySession.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

using namespace test::idle;
namespace kit = test::kit;

constexpr int kW = 640, kH = 480;

class IdleSwayE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<test::SwaySession>(kW, kH);
    if (!sway_->Ready()) SHOW_SKIP_OR_FAIL("no headless sway here: " + sway_->Why());
  }
  // Whether sway's output shows the slide, in a screenshot by grim.
  bool ShowsSlide(const std::string& name) {
    const std::string path = sway_->Work() + "/" + name + ".png";
    if (!sway_->Run("grim -o HEADLESS-1 " + test::ShellQuote(path))) return false;
    for (int q = 0; q < 4; ++q) {
      const int x = (q % 2) * kW / 2 + kW / 4, y = (q / 2) * kH / 2 + kH / 4;
      if (!kit::Near(test::PngPixel(path, x, y), kit::kQuadrant[q])) return false;
    }
    return true;
  }
  // The service as the session's user, its choice in the work folder.
  std::unique_ptr<test::Process> StartService(const std::string& log) {
    return std::make_unique<test::Process>(
        "/usr/bin/setpriv",
        sway_->AsUser({SHOWIDLE_EXE, "run"},
                      {"XDG_CONFIG_HOME=" + sway_->Work() + "/config", "DISPLAY=",
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
                       "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus", "SDL_AUDIODRIVER=disk",
                       "SDL_DISKAUDIOFILE=/dev/null", "LSAN_OPTIONS=" + kit::kLsanOptions}),
        Env{}, log);
  }

  std::unique_ptr<test::SwaySession> sway_;
};

TEST_F(IdleSwayE2E, IdleBringsTheShowAndACursorMoveEndsIt) {
  test::TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);  // the session's user runs the show
  const std::string show = kit::BuildShow(dir, "Quad");
  TIdleChoice choice;
  choice.Show = show;
  choice.AfterSeconds = 2;
  WriteIdleChoice(sway_->Work() + "/config/showsaver/idle.conf", choice);
  const std::string log = dir.File("service.log");
  auto service = StartService(log);
  ASSERT_TRUE(WaitFor([&] { return Text(log).find("started " + show) != std::string::npos; }, 20000ms))
      << Text(log);
  EXPECT_NE(Text(log).find("idle from Wayland (org_kde_kwin_idle)"), std::string::npos) << Text(log);
  EXPECT_TRUE(WaitFor([&] { return ShowsSlide("show"); })) << "the slide did not come: " << Text(log);
  ASSERT_TRUE(sway_->Msg("seat seat0 cursor move 5 5"));
  EXPECT_TRUE(WaitFor([&] { return Text(log).find("show ended") != std::string::npos; })) << Text(log);
  EXPECT_TRUE(WaitFor([&] { return !ShowsSlide("after"); }));
  service->Signal(SIGTERM);
  EXPECT_EQ(service->WaitExit(5000ms), 0) << Text(log);
}

// A client whose window holds an idle inhibitor (a video player): sway
// sends no idle while it is on screen; once it is gone the idle time runs
// and the show comes.
TEST_F(IdleSwayE2E, AnIdleInhibitorHoldsTheShowBack) {
  test::TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  StandInShow show(dir);
  test::WriteFile(dir.File("starts"), "");
  ::chmod(dir.File("starts").c_str(), 0666);
  TIdleChoice choice;
  choice.Show = show.Path();
  choice.AfterSeconds = 2;
  WriteIdleChoice(sway_->Work() + "/config/showsaver/idle.conf", choice);
  const std::string inhibitLog = dir.File("inhibitor.log");
  auto inhibitor = std::make_unique<test::Process>("/usr/bin/setpriv", sway_->AsUser({WLINHIBIT_EXE}), Env{},
                                                   inhibitLog);
  ASSERT_TRUE(WaitFor([&] { return Text(inhibitLog).find("inhibiting") != std::string::npos; }))
      << Text(inhibitLog);
  const std::string log = dir.File("service.log");
  auto service = StartService(log);
  ASSERT_TRUE(WaitFor([&] { return Text(log).find("idle from") != std::string::npos; })) << Text(log);
  // Well past the idle time: nothing.
  std::this_thread::sleep_for(4s);
  EXPECT_EQ(show.Starts(), 0) << Text(log);
  inhibitor.reset();
  EXPECT_TRUE(WaitFor([&] { return show.Starts() == 1; })) << Text(log);
  ASSERT_TRUE(sway_->Msg("seat seat0 cursor move 5 5"));
  EXPECT_TRUE(WaitFor([&] { return !show.Running(); })) << Text(log);
}

}  // namespace
}  // namespace show
