// The service on GNOME's compositor: `mutter --headless --virtual-monitor`
// under dbus-run-session, run as an unprivileged user since mutter refuses
// root. Mutter's IdleMonitor brings the show after the idle time, and
// ResetIdletime (with MUTTER_DEBUG_RESET_IDLETIME=1, standing for the user's
// return) ends it. The show is the stand-in: without XWayland the saver
// would have no display here, and what is tested is the idle source.
#include <gtest/gtest.h>
#include <pwd.h>

#include <memory>
#include <string>

#include "tests/idle/IdleTestKit.h"
#include "tests/support/Skips.h"

namespace show {
namespace {

using namespace test::idle;

class IdleMutterE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"mutter", "dbus-run-session", "gdbus", "setpriv"})
      if (test::Capture(std::string("command -v ") + tool + " >/dev/null; echo $?") != "0")
        SHOW_SKIP_OR_FAIL(std::string(tool) + " is missing (scripts/setup.sh installs it)");
    uid_ = ::geteuid() == 0 ? 65534 : ::geteuid();
    gid_ = ::geteuid() == 0 ? 65534 : ::getegid();
    ::chmod(dir_.Path().c_str(), 0755);
    work_ = dir_.File("work");
    runtime_ = dir_.File("runtime");
    ::mkdir(work_.c_str(), 0777);
    ::chmod(work_.c_str(), 0777);
    ::mkdir(runtime_.c_str(), 0700);
    if (::chown(runtime_.c_str(), uid_, gid_) != 0 && ::geteuid() == 0)
      SHOW_SKIP_OR_FAIL("cannot hand the session's folder to the user nobody");
  }
  void TearDown() override {
    // Whatever the test left: the service first, then mutter.
    for (const char* file : {"/service.pid", "/mutter.pid"}) {
      const int pid = std::atoi(Text(work_ + file).c_str());
      if (pid > 0) ::kill(pid, SIGTERM);
    }
    if (session_) session_->WaitExit(10000ms);
  }
  // A command line run as the session's user.
  std::vector<std::string> AsUser(const std::vector<std::string>& argv) const {
    std::vector<std::string> a{"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                               "--clear-groups", "--", "env", "-i", "PATH=/usr/bin:/bin", "HOME=" + work_,
                               "XDG_RUNTIME_DIR=" + runtime_, "XDG_CONFIG_HOME=" + work_ + "/config",
                               "MUTTER_DEBUG_RESET_IDLETIME=1", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus"};
    a.insert(a.end(), argv.begin(), argv.end());
    return a;
  }
  bool Gdbus(const std::string& method) const {
    std::string line = "/usr/bin/setpriv";
    for (const std::string& a :
         AsUser({"gdbus", "call", "--address", Text(work_ + "/bus"), "--dest", "org.gnome.Mutter.IdleMonitor",
                 "--object-path", "/org/gnome/Mutter/IdleMonitor/Core", "--method",
                 "org.gnome.Mutter.IdleMonitor." + method}))
      line += " " + test::ShellQuote(a);
    int status = -1;
    test::Capture(line + " >/dev/null 2>&1", &status);
    return status == 0;
  }

  test::TempDir dir_;
  std::string work_, runtime_;
  unsigned uid_ = 0, gid_ = 0;
  std::unique_ptr<test::Process> session_;
};

TEST_F(IdleMutterE2E, IdleMonitorBringsTheShowAndResetIdletimeEndsIt) {
  StandInShow show(dir_);
  ::chmod(dir_.File("starts").c_str(), 0666);
  test::WriteFile(dir_.File("starts"), "");
  ::chmod(dir_.File("starts").c_str(), 0666);
  TIdleChoice choice;
  choice.Show = show.Path();
  choice.AfterSeconds = 2;
  WriteIdleChoice(work_ + "/config/showsaver/idle.conf", choice);
  // The session: mutter, and once its IdleMonitor answers, the service.
  const std::string script =
      "cd " + test::ShellQuote(work_) + "\n"
      "echo \"$DBUS_SESSION_BUS_ADDRESS\" > bus.tmp && mv bus.tmp bus\n"
      "mutter --headless --virtual-monitor 640x480 > mutter.log 2>&1 &\n"
      "echo $! > mutter.pid\n"
      "i=0\n"
      "until gdbus call --session --dest org.gnome.Mutter.IdleMonitor --object-path "
      "/org/gnome/Mutter/IdleMonitor/Core --method org.gnome.Mutter.IdleMonitor.GetIdletime >/dev/null 2>&1; do\n"
      "  i=$((i+1)); [ $i -gt 300 ] && exit 3; sleep 0.1\n"
      "done\n"
      "'" SHOWIDLE_EXE "' run 2> service.log &\n"
      "echo $! > service.pid\n"
      "wait $!\n"
      "kill $(cat mutter.pid)\n"
      "wait\n";
  test::WriteFile(work_ + "/session.sh", script);
  session_ = std::make_unique<test::Process>("/usr/bin/setpriv",
                                             AsUser({"dbus-run-session", "--", "sh", work_ + "/session.sh"}));
  const std::string log = work_ + "/service.log";
  if (!WaitFor([&] { return Text(log).find("idle from") != std::string::npos; }, 30000ms))
    SHOW_SKIP_OR_FAIL("mutter --headless did not start here: " + Text(work_ + "/mutter.log") + Text(log));
  EXPECT_NE(Text(log).find("idle from GNOME (Mutter IdleMonitor)"), std::string::npos) << Text(log);
  ASSERT_TRUE(WaitFor([&] { return show.Starts() == 1; })) << Text(log);
  EXPECT_TRUE(show.Running());
  ASSERT_TRUE(Gdbus("ResetIdletime")) << "Mutter has no ResetIdletime here";
  EXPECT_TRUE(WaitFor([&] { return !show.Running(); })) << "the show outlived the user's return: " << Text(log);
  // And again after the next idle time.
  EXPECT_TRUE(WaitFor([&] { return show.Starts() == 2; })) << Text(log);
}

}  // namespace
}  // namespace show
