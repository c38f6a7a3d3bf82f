// showidle use and off in a user's home of the test's own: what `use`
// writes for each kind of session, that `off` leaves the folders as they
// were, refusals that write nothing, and the unit as systemd reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/idle/IdleTestKit.h"
#include "tests/support/Skips.h"
#include "tools/showidle/IdleInstall.h"

namespace show {
namespace {

using namespace test::idle;
namespace fs = std::filesystem;

// Every path under root with its content, for before-and-after checks.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string line = e.path().string().substr(root.size());
    if (e.is_regular_file()) line += " = " + Text(e.path());
    tree.insert(line);
  }
  return tree;
}

class IdleInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    runtime_ = dir_.File("runtime");
    fs::create_directories(home_ + "/.config/autostart");
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    test::WriteFile(home_ + "/.config/autostart/other.desktop", "[Desktop Entry]\nName=Other\n");
    show_ = dir_.File("Holiday.scr");
    test::WriteFile(show_, "#!/bin/sh\nexit 0\n");
    ::chmod(show_.c_str(), 0755);
  }
  void TearDown() override {
    // The service `use` started for the session ends (it finds no display).
    Run("off");
  }
  // Runs showidle with args in the test's session; its output and status.
  std::string Run(const std::string& args, int* status = nullptr, const std::string& extraEnv = "") {
    const std::string env = "env -i PATH=/usr/bin:/bin HOME=" + test::ShellQuote(home_) +
                            " XDG_RUNTIME_DIR=" + test::ShellQuote(runtime_) +
                            " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "
                            "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus " + extraEnv + " ";
    return test::Capture(env + "'" SHOWIDLE_EXE "' " + args + " 2>&1", status);
  }

  test::TempDir dir_;
  std::string home_, runtime_, show_;
};

TEST_F(IdleInstall, UseWritesTheChoiceAndAnAutostartEntryAndOffTakesThemAway) {
  const std::set<std::string> before = Tree(home_);
  int status = -1;
  const std::string said = Run("use " + test::ShellQuote(show_) + " --after 90s --lock-after", &status);
  ASSERT_EQ(status, 0) << said;
  EXPECT_NE(said.find(show_ + " comes on after 1 minute 30 seconds idle"), std::string::npos) << said;
  EXPECT_NE(said.find("autostart entry " + home_ + "/.config/autostart/showidle.desktop"), std::string::npos) << said;
  const std::string conf = Text(home_ + "/.config/showsaver/idle.conf");
  EXPECT_NE(conf.find("show=" + show_ + "\nafter=90\nlock-after=yes\n"), std::string::npos) << conf;
  const std::string entry = Text(home_ + "/.config/autostart/showidle.desktop");
  EXPECT_NE(entry.find("\nExec=" SHOWIDLE_EXE " run\n"), std::string::npos) << entry;
  // Chosen again: one file, the new time.
  ASSERT_EQ((Run("use " + test::ShellQuote(show_) + " --after 5", &status), status), 0);
  EXPECT_NE(Text(home_ + "/.config/showsaver/idle.conf").find("after=300\n"), std::string::npos);

  const std::string off = Run("off", &status);
  EXPECT_EQ(status, 0) << off;
  EXPECT_EQ(Tree(home_), before) << off;
}

// In an empty home, `use` makes ~/.config and the folders below it; `off`
// takes away every one it made.
TEST_F(IdleInstall, OffTakesAwayTheFoldersUseMade) {
  fs::remove_all(home_ + "/.config");
  const std::set<std::string> before = Tree(home_);
  int status = -1;
  ASSERT_EQ((Run("use " + test::ShellQuote(show_), &status), status), 0);
  EXPECT_TRUE(Exists(home_ + "/.config/autostart/showidle.desktop"));
  EXPECT_NE(Text(home_ + "/.config/showsaver/idle.conf").find("after=600\n"), std::string::npos);
  Run("off", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Tree(home_), before);
}

// sway runs no autostart entries: `use` gives the line for its config and
// writes only the choice.
TEST_F(IdleInstall, OnSwayUsePrintsTheExecLine) {
  const std::set<std::string> before = Tree(home_);
  int status = -1;
  const std::string said = Run("use " + test::ShellQuote(show_), &status, "SWAYSOCK=/nonexistent/sway.sock");
  ASSERT_EQ(status, 0) << said;
  EXPECT_NE(said.find("add the line: exec " SHOWIDLE_EXE " run"), std::string::npos) << said;
  EXPECT_FALSE(Exists(home_ + "/.config/autostart/showidle.desktop"));
  const std::string off = Run("off", &status, "SWAYSOCK=/nonexistent/sway.sock");
  EXPECT_NE(off.find("from sway's config"), std::string::npos) << off;
  EXPECT_EQ(Tree(home_), before);
}

// Wrong commands: one line that says what to do, and nothing written.
TEST_F(IdleInstall, RefusalsWriteNothing) {
  struct {
    std::string Args;
    int Status;
    std::string Says;
  } const cases[] = {
      {"use " + dir_.File("Missing.scr"), 1, dir_.File("Missing.scr") + ": No such file or directory; give the NAME.scr"},
      {"use " + dir_.Path(), 1, "not a show's program"},
      {"use " + test::ShellQuote(show_) + " --after 0", 2, "--after 0: give the idle time as 10m, 90s"},
      {"use " + test::ShellQuote(show_) + " --after ten", 2, "--after ten: give the idle time"},
      {"use " + test::ShellQuote(show_) + " --sometimes", 2, "unknown option --sometimes"},
      {"use", 2, "usage: showidle use"},
      {"start", 2, "usage: showidle use"},
  };
  const std::set<std::string> before = Tree(home_);
  for (const auto& c : cases) {
    int status = -1;
    const std::string said = Run(c.Args, &status);
    EXPECT_EQ(status, c.Status) << c.Args << ": " << said;
    EXPECT_NE(said.find(c.Says), std::string::npos) << c.Args << ": " << said;
    EXPECT_EQ(Tree(home_), before) << c.Args;
  }
}

// A damaged choice: status says so in one line that names the file, and
// `run` goes on without a show instead of ending.
TEST_F(IdleInstall, StatusOfADamagedChoiceNamesTheFile) {
  fs::create_directories(home_ + "/.config/showsaver");
  const std::string conf = home_ + "/.config/showsaver/idle.conf";
  test::WriteFile(conf, "show=/a.scr\nafter=soon\n");
  int status = -1;
  const std::string said = Run("status", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("show: none (" + conf + " line 2: the idle time is not a number of seconds; choose the show "
                      "again with showidle use PATH)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("service: not running"), std::string::npos) << said;
}

// A session with systemd's graphical-session.target: a stand-in systemctl
// on PATH notes its calls and keeps the enabled unit's link where the real
// one does. With the unit installed for this showidle, `use` enables that
// one and writes no unit; with none, or one that runs another program, it
// writes its own. `off` disables only what `use` enabled, and the home is
// as it was.
TEST_F(IdleInstall, UnderSystemdUseEnablesTheInstalledUnitOrItsOwn) {
  struct {
    const char* Name;
    const char* InstalledExec;  // the installed unit's program; null: none installed
    bool EnabledByTheUser;      // the installed unit enabled before `use`
    bool OwnUnit;               // `use` writes its own unit
  } const cases[] = {
      {"installed for this showidle", SHOWIDLE_EXE, false, false},
      {"installed and enabled by the user", SHOWIDLE_EXE, true, false},
      {"installed for another program", "/usr/games/elsewhere", false, true},
      {"none installed", nullptr, false, true},
  };
  const std::string bin = dir_.File("bin"), calls = dir_.File("systemctl-calls"), units = dir_.File("units");
  const std::string wants = home_ + "/.config/systemd/user/graphical-session.target.wants";
  fs::create_directories(bin);
  test::WriteFile(bin + "/systemctl", "#!/bin/sh\n"
                  "echo \"$*\" >> " + test::ShellQuote(calls) + "\n"
                  "w=" + test::ShellQuote(wants) + "\n"
                  "case \"$*\" in\n"
                  "  *is-active*) exit 0 ;;\n"
                  "  *is-enabled*) test -L \"$w/showidle.service\" ;;\n"
                  "  *disable*) rm -f \"$w/showidle.service\" ;;\n"
                  "  *enable*) mkdir -p \"$w\" && ln -sf " + test::ShellQuote(units + "/showidle.service") +
                  " \"$w/showidle.service\" ;;\n"
                  "esac\n");
  ::chmod((bin + "/systemctl").c_str(), 0755);
  const std::string env = "PATH=" + bin + ":/usr/bin:/bin SHOWIDLE_UNIT_PATH=" + test::ShellQuote(units);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(units);
    fs::remove_all(home_ + "/.config/systemd");
    fs::create_directories(units);
    if (c.InstalledExec)
      test::WriteFile(units + "/showidle.service", "[Service]\nExecStart=" + std::string(c.InstalledExec) + " run\n");
    if (c.EnabledByTheUser) {
      fs::create_directories(wants);
      fs::create_symlink(units + "/showidle.service", wants + "/showidle.service");
    }
    const std::set<std::string> before = Tree(home_);
    ::unlink(calls.c_str());
    int status = -1;
    // Twice: the second `use` finds the unit enabled by the first.
    for (int i = 0; i < 2; ++i) {
      const std::string said = Run("use " + test::ShellQuote(show_), &status, env);
      ASSERT_EQ(status, 0) << said;
      EXPECT_NE(said.find(c.OwnUnit ? "systemd user unit " + home_ + "/.config/systemd/user/showidle.service"
                                    : "installed systemd user unit " + units + "/showidle.service"),
                std::string::npos)
          << said;
    }
    EXPECT_EQ(Exists(home_ + "/.config/systemd/user/showidle.service"), c.OwnUnit);
    EXPECT_TRUE(Exists(wants + "/showidle.service"));
    EXPECT_FALSE(Exists(home_ + "/.config/autostart/showidle.desktop"));
    const std::string used = Text(calls);
    EXPECT_NE(used.find(c.OwnUnit ? "--user restart showidle.service" : "--user start showidle.service"),
              std::string::npos)
        << used;
    ::unlink(calls.c_str());
    const std::string off = Run("off", &status, env);
    EXPECT_EQ(status, 0) << off;
    EXPECT_EQ(Text(calls).find("disable --now showidle.service") != std::string::npos, !c.EnabledByTheUser)
        << Text(calls);
    EXPECT_EQ(Tree(home_), before) << off;
  }
}

TEST(IdleStartKind, SessionGivesTheWayToStart) {
  EXPECT_EQ(ChooseStartKind({true, false}), TIdleStartKind::SystemdUnit);
  EXPECT_EQ(ChooseStartKind({true, true}), TIdleStartKind::SystemdUnit);  // sway started by a systemd session
  EXPECT_EQ(ChooseStartKind({false, true}), TIdleStartKind::SwayExec);
  EXPECT_EQ(ChooseStartKind({false, false}), TIdleStartKind::Autostart);
}

// The unit `use` writes, as systemd's own checker reads it.
TEST(IdleUnit, SystemdVerifiesTheUnits) {
  if (test::Capture("command -v systemd-analyze >/dev/null; echo $?") != "0")
    SHOW_SKIP_OR_FAIL("systemd-analyze is missing (Debian package systemd)");
  test::TempDir dir;
  test::WriteFile(dir.File("showidle.service"), IdleUnitText(SHOWIDLE_EXE));
  int status = -1;
  // Its user manager wants a runtime folder.
  const std::string runtime = dir.File("runtime");
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::string said = test::Capture("XDG_RUNTIME_DIR=" + test::ShellQuote(runtime) +
                                             " systemd-analyze --user verify " +
                                             test::ShellQuote(dir.File("showidle.service")) + " 2>&1",
                                         &status);
  if (status != 0 && said.find("Failed to initialize manager") != std::string::npos)
    SHOW_SKIP_OR_FAIL("systemd-analyze cannot run a user manager here: " + said);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "") << said;
}

}  // namespace
}  // namespace show
