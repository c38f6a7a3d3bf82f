// The service on a private X server (-noreset): the idle time brings the
// show, input ends it; `xset s reset` counts as input; a video player's
// org.freedesktop.ScreenSaver inhibitor on a private session bus and
// logind's BlockInhibited on a second private bus (a python3-dbusmock
// logind) hold it back.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "tests/idle/IdleTestKit.h"
#include "tests/support/Skips.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

using namespace test::idle;
namespace kit = test::kit;

constexpr int kW = 640, kH = 480;
constexpr int kIdleSeconds = 2;

class IdleX11E2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new test::Xvfb(kW, kH); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    if (test::Capture("command -v xdotool >/dev/null && command -v xset >/dev/null; echo $?") != "0")
      SHOW_SKIP_OR_FAIL("xdotool or xset is missing (scripts/setup.sh installs them)");
    // Input now, so that one test's idle time does not carry into the next.
    Input();
  }
  static void Input() { test::Capture("xdotool mousemove_relative -- 1 1 >/dev/null 2>&1"); }

  static test::Xvfb* xvfb_;
};
test::Xvfb* IdleX11E2E::xvfb_ = nullptr;

// The real saver: the show's slide fills the screen after the idle time, a
// pointer move ends it and the service waits for the next idle time.
TEST_F(IdleX11E2E, IdleBringsTheShowAndInputEndsIt) {
  IdleSession session;
  const std::string show = kit::BuildShow(session.Dir(), "Quad");
  session.Choose(show, kIdleSeconds);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  session.Start();
  ASSERT_TRUE(session.WaitForLog("started " + show)) << session.Log();
  EXPECT_TRUE(WaitFor([&] { return kit::ShowsSlide(display, DefaultRootWindow(display), 0, 0, kW, kH); }))
      << "the slide did not come: " << session.Log();
  Input();
  EXPECT_TRUE(session.WaitForLog("show ended")) << session.Log();
  EXPECT_TRUE(WaitFor([&] { return !kit::ShowsSlide(display, DefaultRootWindow(display), 0, 0, kW, kH); }));
  // And again after the next idle time.
  EXPECT_TRUE(session.WaitForLog("started " + show, 1)) << session.Log();
  Input();
  EXPECT_TRUE(session.WaitForLog("show ended", 1)) << session.Log();
  XCloseDisplay(display);
  session.Service().Signal(SIGTERM);
  EXPECT_EQ(session.Service().WaitExit(5000ms), 0);
}

// `xset s reset`, as a video player on bare X11 does, is input: no show
// while it comes more often than the idle time; then the show comes.
TEST_F(IdleX11E2E, ScreenSaverResetHoldsTheShowBack) {
  IdleSession session;
  StandInShow show(session.Dir());
  session.Choose(show.Path(), 3);
  session.Start();
  ASSERT_TRUE(session.WaitForLog("idle from X11")) << session.Log();
  for (int i = 0; i < 8; ++i) {
    test::Capture("xset s reset");
    std::this_thread::sleep_for(700ms);
  }
  EXPECT_EQ(show.Starts(), 0) << session.Log();
  EXPECT_TRUE(WaitFor([&] { return show.Starts() == 1; })) << session.Log();
  EXPECT_TRUE(show.Running());
  Input();
  EXPECT_TRUE(WaitFor([&] { return !show.Running(); })) << "the show outlived the user's return: " << session.Log();
}

// A show that cannot run is tried three times and then left, and status
// names the error; choosing it again tries again.
TEST_F(IdleX11E2E, AFailingShowIsGivenUpAndStatusSaysWhy) {
  IdleSession session;
  const std::string broken = session.Dir().File("Broken.scr");
  test::WriteFile(broken, "#!/bin/sh\necho 'Cannot open file \"Broken.epc\"' >&2\nexit 1\n");
  ::chmod(broken.c_str(), 0755);
  session.Choose(broken, kIdleSeconds);
  session.Start();
  ASSERT_TRUE(session.WaitForLog("failed three times")) << session.Log();
  EXPECT_EQ(IdleSession::Count(session.Log(), "showidle: show failed\n"), 3) << session.Log();
  std::string env;
  for (const auto& [name, value] : session.Environment()) env += name + "=" + test::ShellQuote(value) + " ";
  int status = 0;
  const std::string said = test::Capture("env " + env + "'" SHOWIDLE_EXE "' status", &status);
  EXPECT_NE(said.find("service: running"), std::string::npos) << said;
  EXPECT_NE(said.find("last error: the show failed three times"), std::string::npos) << said;
  EXPECT_NE(said.find("Cannot open file \"Broken.epc\""), std::string::npos) << said;
  // Chosen again: tried again at the next idle time.
  Input();
  session.Choose(broken, kIdleSeconds);
  EXPECT_TRUE(session.WaitForLog("showidle: show failed\n", 3)) << session.Log();
}

// org.freedesktop.ScreenSaver on a private session bus: an inhibitor holds
// the show back; when it goes (UnInhibit, or its caller leaving the bus) the
// idle time runs again before the show comes.
TEST_F(IdleX11E2E, ScreenSaverInhibitorsHoldTheShowBack) {
  PrivateBus bus;
  if (!bus.Ready()) SHOW_SKIP_OR_FAIL(bus.Why());
  IdleSession session;
  StandInShow show(session.Dir());
  session.Choose(show.Path(), kIdleSeconds);
  session.Start(bus.Address());
  ASSERT_TRUE(WaitFor([&] { return bus.HasOwner("org.freedesktop.ScreenSaver"); })) << session.Log();

  // A player that inhibits, gives its cookie back on SIGUSR1 and stays on
  // the bus until it is ended.
  const std::string player = session.Dir().File("player.py");
  test::WriteFile(player, R"(import dbus, signal, sys
bus = dbus.bus.BusConnection(sys.argv[1])
saver = bus.get_object('org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver')
cookie = saver.Inhibit('player', 'video playing', dbus_interface='org.freedesktop.ScreenSaver')
print(cookie, flush=True)
def give_back(*_):
    saver.UnInhibit(cookie, dbus_interface='org.freedesktop.ScreenSaver')
    print('given back', flush=True)
signal.signal(signal.SIGUSR1, give_back)
while True:
    signal.pause()
)");
  {
    test::Process holder("/usr/bin/python3", {player, bus.Address()}, {}, session.Dir().File("player.log"));
    ASSERT_TRUE(session.WaitForLog("held back by player: video playing")) << session.Log();
    // Idle well past the idle time: nothing starts.
    ASSERT_TRUE(session.WaitForLog("showidle: idle\n")) << session.Log();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds + 1));
    EXPECT_EQ(show.Starts(), 0) << session.Log();
    holder.Signal(SIGUSR1);
    ASSERT_TRUE(session.WaitForLog("no longer held back")) << session.Log() << Text(session.Dir().File("player.log"));
    // Not at once: after the idle time, run again.
    EXPECT_EQ(show.Starts(), 0) << session.Log();
    EXPECT_TRUE(session.WaitForLog("idle time over again")) << session.Log();
    EXPECT_TRUE(WaitFor([&] { return show.Starts() == 1; })) << session.Log();
    Input();
    EXPECT_TRUE(WaitFor([&] { return !show.Running(); })) << session.Log();
  }
  // The caller's exit lets go of its inhibitor.
  {
    test::Process holder("/usr/bin/python3", {player, bus.Address()}, {}, session.Dir().File("player.log"));
    ASSERT_TRUE(session.WaitForLog("held back by player", 1)) << session.Log();
    holder.Signal(SIGKILL);
    holder.WaitExit(5000ms);
    EXPECT_TRUE(session.WaitForLog("no longer held back", 1)) << session.Log();
    EXPECT_TRUE(WaitFor([&] { return show.Starts() == 2; })) << session.Log();
  }
}

// logind's BlockInhibited with "idle" (systemd-inhibit --what=idle), from a
// python3-dbusmock logind on a second private bus standing for the system
// bus.
TEST_F(IdleX11E2E, LogindIdleInhibitorHoldsTheShowBack) {
  if (std::string why; !HasDbusmock(why)) SHOW_SKIP_OR_FAIL(why);
  PrivateBus system;
  if (!system.Ready()) SHOW_SKIP_OR_FAIL(system.Why());
  IdleSession session;
  test::Process logind("/usr/bin/env",
                       {"DBUS_SYSTEM_BUS_ADDRESS=" + system.Address(), "/usr/bin/python3", "-m", "dbusmock",
                        "--system", "org.freedesktop.login1", "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager"},
                       {}, session.Dir().File("logind.log"));
  ASSERT_TRUE(WaitFor([&] { return system.HasOwner("org.freedesktop.login1"); }))
      << Text(session.Dir().File("logind.log"));
  const std::string mock = "call --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 --method ";
  int status = 0;
  const std::string added = system.Gdbus(mock + "org.freedesktop.DBus.Mock.AddProperty "
                                                "org.freedesktop.login1.Manager BlockInhibited \"<'sleep:idle'>\"",
                                         &status);
  ASSERT_EQ(status, 0) << added;

  StandInShow show(session.Dir());
  session.Choose(show.Path(), kIdleSeconds);
  session.Start("", system.Address());
  ASSERT_TRUE(session.WaitForLog("held back by logind")) << session.Log();
  ASSERT_TRUE(session.WaitForLog("showidle: idle\n")) << session.Log();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds + 1));
  EXPECT_EQ(show.Starts(), 0) << session.Log();
  // The inhibitor goes: logind says so with PropertiesChanged.
  const std::string updated = system.Gdbus(mock + "org.freedesktop.DBus.Mock.UpdateProperties "
                                                  "org.freedesktop.login1.Manager \"{'BlockInhibited': <'sleep'>}\"",
                                           &status);
  ASSERT_EQ(status, 0) << updated;
  EXPECT_TRUE(session.WaitForLog("no longer held back")) << session.Log();
  EXPECT_TRUE(WaitFor([&] { return show.Starts() == 1; })) << session.Log();
}

// Watching begins when the user has already been away longer than the idle
// time: the service starting then, or a shorter time chosen then. The show
// comes at once, and the user's return still ends it and waits a whole idle
// time again.
TEST_F(IdleX11E2E, WatchingAfterTheIdleTimePassedStartsTheShow) {
  struct {
    const char* Name;
    int FirstSeconds;  // the time chosen when the service starts
  } const cases[] = {
      {"the service starts after the idle time", kIdleSeconds},
      {"a shorter time chosen after it", 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Input();
    IdleSession session;
    StandInShow show(session.Dir());
    session.Choose(show.Path(), c.FirstSeconds);
    if (c.FirstSeconds == kIdleSeconds) {
      // Away for longer than the idle time before the service looks.
      std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds) + 500ms);
      session.Start();
    } else {
      session.Start();
      ASSERT_TRUE(session.WaitForLog("after 1 minute")) << session.Log();
      std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds) + 500ms);
      session.Choose(show.Path(), kIdleSeconds);
    }
    ASSERT_TRUE(WaitFor([&] { return show.Running(); })) << "the show did not come: " << session.Log();
    Input();
    EXPECT_TRUE(WaitFor([&] { return !show.Running(); }, 5000ms)) << "the show outlived the user's return: "
                                                                    << session.Log();
    EXPECT_TRUE(WaitFor([&] { return show.Starts() == 2; })) << session.Log();
  }
}

// Where KDE's session owns org.freedesktop.ScreenSaver, PowerDevil keeps
// the inhibitors: a stand-in of its PolicyAgent (python3-dbusmock) holds the
// show back while an inhibition of the screen (ChangeScreenSettings) is
// held, not for one of suspend alone, and one that comes while the show
// runs ends it.
TEST_F(IdleX11E2E, PowerDevilsInhibitionsHoldTheShowBackWhereKdeOwnsTheName) {
  if (std::string why; !HasDbusmock(why)) SHOW_SKIP_OR_FAIL(why);
  PrivateBus bus;
  if (!bus.Ready()) SHOW_SKIP_OR_FAIL(bus.Why());
  IdleSession session;
  const std::string agent = session.Dir().File("powerdevil.py");
  test::WriteFile(agent, R"(import dbus
from dbusmock import MOCK_IFACE
SYSTEM_BUS = False
BUS_NAME = 'org.kde.Solid.PowerManagement.PolicyAgent'
MAIN_OBJ = '/org/kde/Solid/PowerManagement/PolicyAgent'
MAIN_IFACE = 'org.kde.Solid.PowerManagement.PolicyAgent'

def load(mock, parameters):
    mock.held = {}
    mock.AddMethod(MAIN_IFACE, 'HasInhibition', 'u', 'b',
                   'ret = False\nfor reason, policies in self.held.values():\n    ret = ret or bool(policies & args[0])')

@dbus.service.method(MOCK_IFACE, in_signature='ssu', out_signature='')
def Hold(self, application, reason, policies):
    self.held[application] = (reason, policies)
    self.EmitSignal(MAIN_IFACE, 'InhibitionsChanged', 'a(ss)as', [[(application, reason)], dbus.Array([], signature='s')])

@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def Release(self, application):
    del self.held[application]
    self.EmitSignal(MAIN_IFACE, 'InhibitionsChanged', 'a(ss)as', [dbus.Array([], signature='(ss)'), [application]])
)");
  const Env onBus = {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}};
  // The desktop's own screen saver service, which owns the name.
  test::Process desktop("/usr/bin/python3",
                        {"-m", "dbusmock", "org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
                        onBus, session.Dir().File("desktop.log"));
  test::Process powerDevil("/usr/bin/python3", {"-m", "dbusmock", "-t", agent, "-l", session.Dir().File("powerdevil-calls.log")}, onBus,
                           session.Dir().File("powerdevil.log"));
  ASSERT_TRUE(WaitFor([&] {
    return bus.HasOwner("org.freedesktop.ScreenSaver") && bus.HasOwner("org.kde.Solid.PowerManagement.PolicyAgent");
  })) << Text(session.Dir().File("desktop.log")) << Text(session.Dir().File("powerdevil.log"));
  const auto mock = [&](const std::string& call) {
    int status = 0;
    const std::string said = bus.Gdbus("call --dest org.kde.Solid.PowerManagement.PolicyAgent --object-path "
                                       "/org/kde/Solid/PowerManagement/PolicyAgent --method "
                                       "org.freedesktop.DBus.Mock." + call, &status);
    EXPECT_EQ(status, 0) << call << ": " << said;
  };
  mock("Hold copier 'copying files' 1");  // suspend only
  mock("Hold player 'video playing' 4");

  StandInShow show(session.Dir());
  session.Choose(show.Path(), kIdleSeconds);
  session.Start(bus.Address());
  ASSERT_TRUE(session.WaitForLog("held back by KDE power management: the screen is kept on")) << session.Log();
  EXPECT_NE(session.Log().find("org.freedesktop.ScreenSaver is served by the desktop"), std::string::npos);
  ASSERT_TRUE(session.WaitForLog("showidle: idle\n")) << session.Log();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds + 1));
  EXPECT_EQ(show.Starts(), 0) << session.Log();

  mock("Release player");
  ASSERT_TRUE(session.WaitForLog("no longer held back")) << session.Log();
  EXPECT_TRUE(WaitFor([&] { return show.Running(); })) << session.Log();
  mock("Hold player 'video playing' 4");
  EXPECT_TRUE(WaitFor([&] { return !show.Running(); }, 5000ms)) << session.Log();
  EXPECT_EQ(show.Starts(), 1) << session.Log();
}

// A longer idle time chosen while the show is on screen: the user's return
// still ends the show, and the new time counts from then.
TEST_F(IdleX11E2E, ANewIdleTimeWhileTheShowRunsKeepsTheUsersReturn) {
  IdleSession session;
  StandInShow show(session.Dir());
  session.Choose(show.Path(), kIdleSeconds);
  session.Start();
  ASSERT_TRUE(WaitFor([&] { return show.Running(); })) << session.Log();
  session.Choose(show.Path(), 60);
  ASSERT_TRUE(session.WaitForLog("after 1 minute")) << session.Log();
  Input();
  EXPECT_TRUE(WaitFor([&] { return !show.Running(); }, 5000ms)) << "the show outlived the user's return: "
                                                                  << session.Log();
  // Not again after the old time.
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds + 1));
  EXPECT_EQ(show.Starts(), 1) << session.Log();
}

// "Lock when the show ends": a stand-in loginctl on PATH notes its call,
// made once the user's return ends the show, and only when chosen.
TEST_F(IdleX11E2E, LockAfterLocksTheSessionWhenTheShowEnds) {
  for (const bool lockAfter : {true, false}) {
    SCOPED_TRACE(lockAfter ? "--lock-after" : "without --lock-after");
    Input();
    IdleSession session;
    StandInShow show(session.Dir());
    const std::string bin = session.Dir().File("bin"), calls = session.Dir().File("loginctl-calls");
    ::mkdir(bin.c_str(), 0755);
    test::WriteFile(bin + "/loginctl", "#!/bin/sh\necho \"$*\" >> " + test::ShellQuote(calls) + "\n");
    ::chmod((bin + "/loginctl").c_str(), 0755);
    session.Choose(show.Path(), kIdleSeconds, lockAfter);
    session.Start("", "", {{"PATH", bin + ":/usr/bin:/bin"}});
    ASSERT_TRUE(WaitFor([&] { return show.Running(); })) << session.Log();
    EXPECT_FALSE(Exists(calls)) << "locked before the show ended";
    Input();
    ASSERT_TRUE(session.WaitForLog("show ended")) << session.Log();
    if (lockAfter) {
      EXPECT_TRUE(WaitFor([&] { return Exists(calls); }, 5000ms)) << session.Log();
      EXPECT_EQ(Text(calls), "lock-session\n");
    } else {
      std::this_thread::sleep_for(500ms);
      EXPECT_FALSE(Exists(calls)) << Text(calls);
    }
  }
}

// The desktop locking ends the show: GNOME's screen saver turning active on
// the session bus, or logind's Lock of this session (a python3-dbusmock
// logind on a second bus standing for the system bus).
TEST_F(IdleX11E2E, TheDesktopLockingEndsTheShow) {
  if (std::string why; !HasDbusmock(why)) SHOW_SKIP_OR_FAIL(why);
  // A signal sent as the desktop's own service sends it (gdbus emit on a
  // bare address sends before the bus has named the connection, and the bus
  // drops it).
  const auto emit = [](const std::string& address, const char* path, const char* interface, const char* member,
                       const char* argument) {
    return test::Capture("/usr/bin/python3 -c " + test::ShellQuote(std::string(R"(import dbus, sys
bus = dbus.bus.BusConnection(sys.argv[1])
m = dbus.lowlevel.SignalMessage(sys.argv[2], sys.argv[3], sys.argv[4])
if len(sys.argv) > 5: m.append(dbus.Boolean(True))
bus.send_message(m)
bus.flush()
)")) + " " + test::ShellQuote(address) + " " + path + " " + interface + " " + member + " " + argument + " 2>&1");
  };
  struct {
    const char* Name;
    bool OnSystemBus;
    const char *Path, *Interface, *Member, *Argument;
  } const cases[] = {
      {"org.gnome.ScreenSaver ActiveChanged", false, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
       "ActiveChanged", "true"},
      {"logind Lock", true, "/org/freedesktop/login1/session/c7", "org.freedesktop.login1.Session", "Lock", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Input();
    PrivateBus sessionBus, systemBus;
    if (!sessionBus.Ready() || !systemBus.Ready()) SHOW_SKIP_OR_FAIL(sessionBus.Why() + systemBus.Why());
    IdleSession session;
    test::Process logind("/usr/bin/env",
                         {"DBUS_SYSTEM_BUS_ADDRESS=" + systemBus.Address(), "/usr/bin/python3", "-m", "dbusmock",
                          "--system", "-t", "logind"},
                         {}, session.Dir().File("logind.log"));
    ASSERT_TRUE(WaitFor([&] { return systemBus.HasOwner("org.freedesktop.login1"); }))
        << Text(session.Dir().File("logind.log"));
    StandInShow show(session.Dir());
    session.Choose(show.Path(), kIdleSeconds);
    session.Start(sessionBus.Address(), systemBus.Address(), {{"XDG_SESSION_ID", "c7"}});
    ASSERT_TRUE(WaitFor([&] { return show.Running(); })) << session.Log();
    const std::string said =
        emit((c.OnSystemBus ? systemBus : sessionBus).Address(), c.Path, c.Interface, c.Member, c.Argument);
    ASSERT_EQ(said, "");
    EXPECT_TRUE(session.WaitForLog("desktop locked")) << session.Log();
    EXPECT_TRUE(WaitFor([&] { return !show.Running(); }, 5000ms)) << session.Log();
  }
}

}  // namespace
}  // namespace show
