/*
 * Drives SaverEntry, the saver's entry point, with command lines and with fake desktop and window
 * objects. It checks which mode the entry records and which calls it makes. Both fakes append to
 * one shared log, so the order of calls across the two objects is checked as a whole. Further
 * tests check that the running notice is withdrawn when the full-screen window throws, that a
 * second show gives way while the show lock is held, and that missing settings and picture files
 * beside the program are named.
 */
#include "showsaver/host/SaverModes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/ShowLock.h"
#include "platform/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

// Sets or clears XSCREENSAVER_WINDOW.
void SetDaemonWindow(const char* value) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, so both branches end with it unset when given
  // null.
  _putenv_s("XSCREENSAVER_WINDOW", value ? value : "");
#else
  if (value)
    ::setenv("XSCREENSAVER_WINDOW", value, 1);
  else
    ::unsetenv("XSCREENSAVER_WINDOW");
#endif
}

// Records what the entry asks of the window system and which windows it opens.
struct FakeDesktop : TDesktop {
  // Shared with FakeWindows; it must be set before SaverEntry runs.
  std::vector<std::string>* log;
  // The owner expected for the settings dialog whenever no usable window is named.
  TWindowId foreground = 0x500;
  void HideFromTaskbar() override { log->push_back("hide"); }
  TWindowId ForegroundWindow() override { return foreground; }
  // Only window 1234 has a parent, 0x77. That is why the /c:1234 cases expect owner 0x77, and
  // /c:99 expects owner 0.
  TWindowId ParentWindow(TWindowId w) override { return w == 1234 ? 0x77 : 0; }  // 99 has no parent
  void SetScreenSaverRunning(bool on) override { log->push_back(on ? "running on" : "running off"); }
};

struct FakeWindows : TSaverWindows {
  std::vector<std::string>* log;
  void RunSettingsDialog(TWindowId owner) override { log->push_back("settings owner " + std::to_string(owner)); }
  void RunPreviewWindow(TWindowId host) override { log->push_back("preview " + std::to_string(host)); }
  void RunFullScreenWindow() override { log->push_back("full screen"); }
  void RunHackWindow(TWindowId window) override {
    // Window 0 is logged as the root.
    log->push_back(window ? "hack " + std::to_string(window) : std::string("hack root"));
  }
};

struct RunResult {
  TSaverMode mode;
  bool modeWritten;
  std::vector<std::string> log;
};

// RunWith prepends "showsaver" as argv[0] and runs the entry once.
RunResult RunWith(std::vector<const char*> args) {
  std::vector<const char*> argv{"showsaver"};
  argv.insert(argv.end(), args.begin(), args.end());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
  // A sentinel shows whether ParseMode wrote the program-wide mode.
  SaverMode = static_cast<TSaverMode>(0x55);
  // SettingsParent also gets a sentinel, so that a later test can tell whether the entry wrote it.
  SettingsParent = 0xDEAD;
  RunResult r;
  FakeDesktop d;
  FakeWindows w;
  d.log = w.log = &r.log;
  EXPECT_EQ(SaverEntry(d, w), 0);
  r.modeWritten = SaverMode != static_cast<TSaverMode>(0x55);
  // Where the mode was left unwritten, the entry behaved as in settings mode, so the result
  // reports smSettings.
  r.mode = r.modeWritten ? SaverMode : smSettings;
  return r;
}

TEST(CommandLine, EveryLineOfTheTableResolvesToItsModeAndOwner) {
  const std::string fg = "settings owner " + std::to_string(0x500);
  struct Case {
    std::vector<const char*> args;
    bool written;
    TSaverMode mode;
    std::vector<std::string> log;  // after "hide"
  };
  // The table shows these rules. Switch letters ignore case, and "-" works like "/". Hexadecimal
  // handles are read, so 0x4D2 is 1234. A handle counts for /c only after a colon. An argument
  // without a switch sign leaves the mode unwritten. /p opens a preview only for one separate,
  // non-zero number; every other /p form records preview mode and opens nothing. /a records
  // password mode and opens nothing.
  const std::vector<Case> cases{
      {{}, false, smSettings, {fg}},
      {{"/c"}, true, smSettings, {fg}},
      {{"/c:1234"}, true, smSettings, {"settings owner " + std::to_string(0x77)}},
      {{"/C:1234"}, true, smSettings, {"settings owner " + std::to_string(0x77)}},
      {{"-c:1234"}, true, smSettings, {"settings owner " + std::to_string(0x77)}},
      {{"/c:99"}, true, smSettings, {"settings owner 0"}},  // no parent: no owner
      {{"/c:0x4D2"}, true, smSettings, {"settings owner " + std::to_string(0x77)}},
      {{"/c", "1234"}, true, smSettings, {fg}},
      {{"/config"}, true, smSettings, {fg}},
      {{"/s"}, true, smRun, {"running on", "full screen", "running off"}},
      {{"/S"}, true, smRun, {"running on", "full screen", "running off"}},
      {{"-s"}, true, smRun, {"running on", "full screen", "running off"}},
      {{"/saver"}, true, smRun, {"running on", "full screen", "running off"}},
      {{"/s", "99"}, true, smRun, {"running on", "full screen", "running off"}},
      {{"s"}, false, smSettings, {fg}},
      {{"x"}, false, smSettings, {fg}},
      {{"/x"}, true, smSettings, {fg}},
      {{"/p", "1234"}, true, smPreview, {"preview 1234"}},
      {{"/P", "0x10"}, true, smPreview, {"preview 16"}},
      {{"/p:1234"}, true, smPreview, {}},
      {{"/p"}, true, smPreview, {}},
      {{"/p", "0"}, true, smPreview, {}},
      {{"/p", "abc"}, true, smPreview, {}},
      {{"/p", "1234", "5"}, true, smPreview, {}},
      {{"/a"}, true, smPassword, {}},
      {{"/a", "1234"}, true, smPassword, {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    const RunResult r = RunWith(c.args);
    EXPECT_EQ(r.modeWritten, c.written) << line;
    EXPECT_EQ(r.mode, c.mode) << line;
    // In every mode the taskbar entry is hidden before any other call.
    std::vector<std::string> want{"hide"};  // before anything else, in every mode
    want.insert(want.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(r.log, want) << line;
  }
}

// The daemons' own words select the daemon mode; only these exact words do,
// and the window comes from -window-id, else XSCREENSAVER_WINDOW, else the
// root. Nothing here grabs input or tells the system a saver runs: the
// daemon does that.
TEST(CommandLine, TheDaemonsSwitchesDrawIntoTheirWindow) {
  struct Case {
    std::vector<const char*> args;
    const char* env;  // XSCREENSAVER_WINDOW; nullptr: not set
    TSaverMode mode;
    std::vector<std::string> log;  // after "hide"
  };
  const std::string fg = "settings owner " + std::to_string(0x500);
  const std::vector<Case> cases{
      {{"-root"}, nullptr, smHack, {"hack root"}},
      {{"--root"}, nullptr, smHack, {"hack root"}},
      {{"-root"}, "0x600008", smHack, {"hack " + std::to_string(0x600008)}},
      {{"--root"}, "6291464", smHack, {"hack 6291464"}},
      {{"-root"}, "", smHack, {"hack root"}},    // set but empty: as if not set
      {{"-root"}, "junk", smHack, {}},           // names no window: nothing shown
      {{"-root", "-window-id", "77"}, "0x600008", smHack, {"hack 77"}},
      {{"-window-id", "0x4D2"}, "0x600008", smHack, {"hack 1234"}},
      {{"--window-id", "1234"}, nullptr, smHack, {"hack 1234"}},
      {{"-window-id"}, nullptr, smHack, {}},
      {{"-window-id", "0"}, nullptr, smHack, {}},
      {{"--window-id", "abc"}, nullptr, smHack, {}},
      // Not the exact words: read by their letter as before.
      {{"-ROOT"}, nullptr, smSettings, {fg}},
      {{"/root"}, nullptr, smSettings, {fg}},
      {{"-r"}, nullptr, smSettings, {fg}},
      {{"-window"}, nullptr, smSettings, {fg}},
      {{"---root"}, nullptr, smSettings, {fg}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    if (c.env)
      SetDaemonWindow(c.env);
    else
      SetDaemonWindow(nullptr);
    const RunResult r = RunWith(c.args);
    // Cleared after every case, so later cases and tests start without the variable.
    SetDaemonWindow(nullptr);
    // Every case writes the mode, including the near misses that end in settings mode.
    EXPECT_TRUE(r.modeWritten) << line;
    EXPECT_EQ(r.mode, c.mode) << line;
    std::vector<std::string> want{"hide"};
    want.insert(want.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(r.log, want) << line << (c.env ? c.env : "(unset)");
  }
}

TEST(CommandLine, SettingsParentIsWrittenOnlyInTheSettingsMode) {
  RunWith({"/s"});
  // Saver mode leaves SettingsParent at the sentinel, while the settings mode writes the resolved
  // owner.
  EXPECT_EQ(SettingsParent, 0xDEADu);
  RunWith({"/c:1234"});
  EXPECT_EQ(SettingsParent, 0x77u);
}

TEST(FullScreen, NoticeIsWithdrawnAlsoWhenTheLoopEndsByAnError) {
  struct Throwing : TSaverWindows {
    void RunSettingsDialog(TWindowId) override {}
    void RunPreviewWindow(TWindowId) override {}
    void RunFullScreenWindow() override { throw Exception("closed"); }
    void RunHackWindow(TWindowId) override {}
  } w;
  std::vector<std::string> log;
  FakeDesktop d;
  d.log = &log;
  // The exception still reaches the caller, yet "running off" follows "running on" in the log.
  EXPECT_THROW(RunFullScreen(d, w), Exception);
  EXPECT_EQ(log, (std::vector<std::string>{"running on", "running off"}));
}

TEST(FullScreen, ASecondShowEndsAtOnceAndTheFirstKeepsTheScreen) {
#ifndef _WIN32
  // A runtime folder of this test's own, so that other shows do not meet it.
  const test::TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
#endif
  const TShowLock first;
  ASSERT_TRUE(first.Taken());
  const RunResult r = RunWith({"/s"});
  EXPECT_EQ(r.mode, smRun);
  // While the lock is held, the run records its mode but makes no call after "hide". It neither
  // announces a running saver nor opens a window.
  EXPECT_EQ(r.log, (std::vector<std::string>{"hide"}));
}

// A show file missing beside the program is named on the log, each once;
// the show still runs (the windows are asked for).
TEST(FullScreen, MissingShowFilesAreNamed) {
  struct Case {
    bool epc, epi;
    std::vector<std::string> said;
  };
  // The process id keeps concurrent runs of the suite out of each other's folder.
  const std::string dir = ::testing::TempDir() + "missing-files-" + std::to_string(::getpid());
#ifdef _WIN32
  _mkdir(dir.c_str());
#else
  ::mkdir(dir.c_str(), 0700);
#endif
#ifdef _WIN32
  const std::string base = dir + "\\Sunset";
#else
  const std::string base = dir + "/Sunset";
#endif
  const std::string advice = "; start a show by its NAME.scr, beside its NAME.epc and NAME.epi";
  const std::string noEpc = base + ".epc: no such file, so the show runs without its settings" + advice;
  const std::string noEpi = base + ".epi: no such file, so the slides show without their pictures" + advice;
  // All four combinations of present and absent files are tried, and the expected lines come in
  // the order .epc, then .epi.
  for (const Case& c : {Case{true, true, {}}, Case{false, true, {noEpc}}, Case{true, false, {noEpi}},
                        Case{false, false, {noEpc, noEpi}}}) {
    SCOPED_TRACE(std::to_string(c.epc) + std::to_string(c.epi));
    // Each file is removed and, when wanted, recreated empty, since only its existence is checked.
    for (const auto& [there, ext] : {std::pair{c.epc, ".epc"}, std::pair{c.epi, ".epi"}}) {
      std::remove((base + ext).c_str());
      if (there) std::fclose(std::fopen((base + ext).c_str(), "wb"));
    }
    // The file names checked are derived from this program path with its extension replaced, which
    // is why the messages name Sunset.epc and Sunset.epi.
    SetExeName((base + ".scr").c_str());
    std::vector<std::string> said;
    ReportMissingShowFiles([&](const std::string& line) { said.push_back(line); });
    EXPECT_EQ(said, c.said);
  }
  // Removes the files before the folder, since a folder that still holds files cannot be removed.
  for (const char* ext : {".epc", ".epi"}) std::remove((base + ext).c_str());
  std::remove(dir.c_str());
}

}  // namespace
}  // namespace show
