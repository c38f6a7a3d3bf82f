// The Windows dialogs end to end: the win64 build's showsaver.scr (as a
// show's Demo.scr, started with /c) and showuninst.exe run under Wine in a
// private X server, driven by keys as a user would; the settings file, the
// show's folder and the registry are then compared with what they must hold.
// Screenshots of both dialogs go to the test output for people to look at.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Requests.h"
#include "tests/wine/WineKit.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::Capture;
using test::OutputDir;
using test::wine::WineProgram;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;
using test::Xvfb;

const std::string& kBin = test::wine::kWinBin;
const std::string& kPrefix = test::wine::kPrefix;
const std::string kUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A shell command with the build's Wine prefix.
std::string Wine(const std::string& args) {
  return "WINEPREFIX=" + ShellQuote(kPrefix) + " WINEDEBUG=-all wine " + args;
}

// Whether the key exists, as `reg query` says. A Wine start that meets the
// previous server on its way out fails without that answer: then it asks
// again.
bool KeyExists(const std::string& key) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    int status = -1;
    const std::string out = Capture(Wine("reg query " + ShellQuote(key) + " 2>&1"), &status);
    if (status == 0) return true;
    if (out.find("Unable to find") != std::string::npos) return false;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  ADD_FAILURE() << "reg query " << key << " gave no answer";
  return false;
}

// The same bytes; otherwise the first differing offsets with both values.
::testing::AssertionResult SameBytes(const std::vector<unsigned char>& actual,
                                     const std::vector<unsigned char>& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "sizes " << actual.size() << " and " << expected.size() << "; differing offsets:";
  int shown = 0;
  for (size_t i = 0; i < std::min(actual.size(), expected.size()) && shown < 12; ++i)
    if (actual[i] != expected[i]) {
      failure << " " << i << " (" << int(actual[i]) << " for " << int(expected[i]) << ")";
      ++shown;
    }
  return failure;
}

class DialogsE2ETest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new Xvfb(1024, 768);
    test::wine::EnsurePrefix();
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void TearDown() override {
    process_.reset();
    Capture(Wine("reg delete " + ShellQuote(kUninstallKey + "DialogsE2E") + " /f >/dev/null 2>&1"));
    Capture(Wine("reg delete " + ShellQuote(kUninstallKey + "DialogsE2EOther") + " /f >/dev/null 2>&1"));
  }

  // Starts a Windows program under Wine and waits for its window; its
  // standard error goes to Stderr().
  void Start(const std::string& exe, const std::vector<std::string>& args, const std::string& title) {
    process_ = std::make_unique<WineProgram>(exe, args, logs_.File("stderr.txt"));
    window_ = Capture("timeout 30 xdotool search --sync --onlyvisible --name " + ShellQuote("^" + title + "$") +
                      " | head -n1");
    ASSERT_FALSE(window_.empty()) << "the dialog \"" << title << "\" did not appear";
    // Wine maps the window before its first paint has reached the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  void Keys(const std::string& keys) {
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window_ + " 2>/dev/null; xdotool key --delay 60 " +
                           keys).c_str()),
              0);
  }

  int WaitExit() { return process_->WaitExit(std::chrono::seconds(30), std::chrono::milliseconds(50)); }

  void Screenshot(const std::string& name) {
    ASSERT_EQ(std::system(("import -window root " + ShellQuote(OutputDir() + "/" + name)).c_str()), 0);
  }

  std::string Stderr() const {
    const std::vector<unsigned char> bytes = ReadFile(logs_.File("stderr.txt"));
    return std::string(bytes.begin(), bytes.end());
  }

  static Xvfb* xvfb_;
  TempDir tmp_;
  TempDir logs_;
  std::unique_ptr<WineProgram> process_;
  std::string window_;
};

Xvfb* DialogsE2ETest::xvfb_ = nullptr;

class SettingsDialogE2ETest : public DialogsE2ETest {
 protected:
  void SetUp() override {
    fs::copy_file(kBin + "/showsaver.scr", scr_);
    // Flags other than 0 and 1, as an authoring tool may write them.
    TSaverSettings s = ZeroSettings();
    std::memcpy(s.Name, "Demo", 4);
    s.FitToScreen = 5;
    s.Interval = 7;
    s.Sequential = 3;
    s.Effects[0] = 9;
    s.Effects[3] = 1;
    s.Effects[19] = 1;
    s.HasSound = 1;
    s.SoundOn = 0;
    std::memcpy(s.SoundExt, ".mid", 4);
    std::memcpy(s.Url, "http://example.org/caf\xE9", 23);
    std::memcpy(s.Company, "Caf\xE9 Ltd", 8);
    std::memcpy(s.Copyright, "\xA9 2026", 6);
    original_ = s;
    SaveSettingsFile(epc_, s);
  }

  std::vector<unsigned char> Bytes(const TSaverSettings& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(&s);
    return std::vector<unsigned char>(p, p + sizeof s);
  }

  std::string scr_ = tmp_.File("Demo.scr");
  std::string epc_ = tmp_.File("Demo.epc");
  TSaverSettings original_;
};

// Focus starts in the interval box: the typed 12 and one Up make 13; Tab
// goes on to the image size, to the checked "Normalize" and to CheckBox1,
// which Space unchecks; Enter presses OK.
TEST_F(SettingsDialogE2ETest, OkWritesTheChangedChoicesAndNormalisedFlags) {
  ASSERT_NO_FATAL_FAILURE(Start(scr_, {"/c"}, "Screen Saver Settings"));
  Screenshot("win32-settings-dialog.png");
  Keys("End BackSpace 1 2 Up Tab Tab Tab space Return");
  EXPECT_EQ(WaitExit(), 0);
  TSaverSettings expected = original_;
  expected.FitToScreen = 1;
  expected.Interval = 13;
  expected.Sequential = 1;  // 3 showed as "Normalize"
  expected.Effects[0] = 0;
  EXPECT_TRUE(SameBytes(ReadFile(epc_), Bytes(expected)));
}

TEST_F(SettingsDialogE2ETest, NoEffectCheckedKeepsTheDialogOpenAndTheFile) {
  // Only effect 1 stays checked before: unchecking it leaves none.
  original_.Effects[3] = 0;
  original_.Effects[19] = 0;
  SaveSettingsFile(epc_, original_);
  const auto before = ReadFile(epc_);
  ASSERT_NO_FATAL_FAILURE(Start(scr_, {"/c"}, "Screen Saver Settings"));
  Keys("Tab Tab Tab space Return");
  const std::string box = Capture("timeout 20 xdotool search --sync --onlyvisible --name '^Oops!$' | head -n1");
  EXPECT_FALSE(box.empty()) << "no \"Oops!\" box";
  Screenshot("win32-settings-no-effect.png");
  EXPECT_EQ(ReadFile(epc_), before);
  if (!box.empty()) {
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + box + " 2>/dev/null; xdotool key Return").c_str()), 0);
  }
  // Back in the dialog: Esc cancels.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Keys("Escape");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(ReadFile(epc_), before);
}

TEST_F(SettingsDialogE2ETest, EscAndTheCloseBoxAfterChangesLeaveTheFileByteForByte) {
  const auto before = ReadFile(epc_);
  ASSERT_NO_FATAL_FAILURE(Start(scr_, {"/c"}, "Screen Saver Settings"));
  Keys("Up Up Tab Tab Tab space Escape");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(ReadFile(epc_), before);

  ASSERT_NO_FATAL_FAILURE(Start(scr_, {"/c"}, "Screen Saver Settings"));
  Keys("Up Tab Tab Tab space");
  EXPECT_TRUE(test::SendCloseRequest(std::stoul(window_)));
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(ReadFile(epc_), before);
}

// Tab goes on past the effects and the credit boxes to OK and Cancel, and
// Shift+Tab round backwards to them.
TEST_F(SettingsDialogE2ETest, TabAndShiftTabReachOkAndCancel) {
  const auto before = ReadFile(epc_);
  // From the interval box, 28 stops on (one per radio group): Cancel.
  ASSERT_NO_FATAL_FAILURE(Start(scr_, {"/c"}, "Screen Saver Settings"));
  std::string keys;
  for (int i = 0; i < 28; ++i) keys += "Tab ";
  Keys(keys + "Return");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(ReadFile(epc_), before);

  // Back from the interval box: Cancel, then OK.
  ASSERT_NO_FATAL_FAILURE(Start(scr_, {"/c"}, "Screen Saver Settings"));
  Keys("shift+Tab shift+Tab Return");
  EXPECT_EQ(WaitExit(), 0);
  TSaverSettings expected = original_;
  expected.FitToScreen = 1;
  expected.Sequential = 1;
  expected.Effects[0] = 1;
  EXPECT_TRUE(SameBytes(ReadFile(epc_), Bytes(expected)));
}

// The Windows tests of the settings form need a display: they run here.
TEST_F(DialogsE2ETest, SettingsFormTestsPassOnADisplay) {
  const std::string log = tmp_.File("settings-form-tests.log");
  WineProgram tests(kBin + "/test_win32settings.exe", {}, log);
  const int code = tests.WaitExit(std::chrono::seconds(120));
  const std::vector<unsigned char> err = ReadFile(log);
  EXPECT_EQ(code, 0) << std::string(err.begin(), err.end());
}

class UninstallerE2ETest : public DialogsE2ETest {
 protected:
  void SetUp() override {
    fs::copy_file(kBin + "/showuninst.exe", exe_);
    TSaverSettings s = ZeroSettings();
    std::memcpy(s.SoundExt, ".mp3", 4);
    SaveSettingsFile(tmp_.File(kShow + ".epc"), s);
    for (const std::string& name : {kShow + ".scr", kShow + ".epi", kShow + ".mp3", kShow + "X.scr",
                                    kShow + ".json"})
      WriteFile(tmp_.File(name), name);
    for (const std::string& cmd :
         {"reg add " + ShellQuote(kUninstallKey + kShow) + " /v DisplayName /d " + kShow + " /f",
          "reg add " + ShellQuote(kUninstallKey + kShow + "\\Sub") + " /v X /d Y /f",
          "reg add " + ShellQuote(kUninstallKey + kShow + "Other") + " /v DisplayName /d Other /f"}) {
      int status = -1;
      Capture(Wine(cmd + " >/dev/null 2>&1"), &status);
      ASSERT_EQ(status, 0) << cmd;
    }
  }

  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp_.Path())) names.insert(e.path().filename().string());
    return names;
  }

  const std::string kShow = "DialogsE2E";
  std::string exe_ = tmp_.File("showuninst.exe");
};

TEST_F(UninstallerE2ETest, EnterRemovesTheShowsFilesAndEntryAndNothingElse) {
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {kShow}, "Orvik"));
  Screenshot("win32-showuninst.png");
  Keys("Return");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"showuninst.exe", kShow + "X.scr", kShow + ".json"}));
  EXPECT_FALSE(KeyExists(kUninstallKey + kShow));
  EXPECT_TRUE(KeyExists(kUninstallKey + kShow + "Other"));
}

// A read-only file is one the system will not delete: after the
// confirmation a box names it with the reason, the uninstall entry stays, and
// the exit code says that something stays.
TEST_F(UninstallerE2ETest, AReadOnlyFileIsReportedAndKeepsTheEntry) {
  const std::string epi = tmp_.File(kShow + ".epi");
  ASSERT_EQ(::chmod(epi.c_str(), 0444), 0);  // Wine's read-only attribute
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {kShow}, "Orvik"));
  Keys("Return");
  const std::string box =
      Capture("timeout 30 xdotool search --sync --onlyvisible --name '^Uninstall Screen Saver$' | head -n1");
  ASSERT_FALSE(box.empty()) << "no message box";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot("win32-showuninst-incomplete.png");
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + box + " 2>/dev/null; xdotool key Return").c_str()), 0);
  EXPECT_EQ(WaitExit(), 1);
  // One line (ended by CR LF, as the C runtime writes text on Windows), with
  // the system's reason: Wine's words for ERROR_ACCESS_DENIED.
  EXPECT_NE(Stderr().find("\n" + test::wine::WinPath(epi) + ": Access denied\r\n"), std::string::npos)
      << Stderr();
  EXPECT_EQ(Files(), (std::set<std::string>{"showuninst.exe", kShow + ".epi", kShow + "X.scr", kShow + ".json"}));
  EXPECT_TRUE(KeyExists(kUninstallKey + kShow + "\\Sub"));
  ::chmod(epi.c_str(), 0644);
}

// A name with no show: nothing is removed, a box says so, exit code 2.
TEST_F(UninstallerE2ETest, ANameWithNoShowIsSaidToBeNone) {
  const auto before = Files();
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {"Nope"}, "Orvik"));
  Keys("Return");
  const std::string box =
      Capture("timeout 30 xdotool search --sync --onlyvisible --name '^Uninstall Screen Saver$' | head -n1");
  ASSERT_FALSE(box.empty()) << "no message box";
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + box + " 2>/dev/null; xdotool key Return").c_str()), 0);
  EXPECT_EQ(WaitExit(), 2);
  EXPECT_EQ(Stderr().rfind("showuninst: Nothing to remove: there is no show named \"Nope\" here", 0), 0u)
      << Stderr();
  EXPECT_EQ(Files(), before);
}

// A name with a blank not quoted is two arguments: said at once, before
// any confirmation, and nothing is removed.
TEST_F(UninstallerE2ETest, ArgumentsThatNameNoShowAreSaidBeforeTheConfirmation) {
  const auto before = Files();
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {"Vacances", "\xC3\xA9t\xC3\xA9"}, "Uninstall Screen Saver"));
  EXPECT_TRUE(Capture("xdotool search --onlyvisible --name '^Orvik$'").empty()) << "the confirmation came first";
  Keys("Return");
  EXPECT_EQ(WaitExit(), 2);
  EXPECT_EQ(Stderr().rfind("showuninst: Nothing removed: showuninst takes the show's name as its only argument.", 0), 0u)
      << Stderr();
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(KeyExists(kUninstallKey + kShow + "\\Sub"));
}

TEST_F(UninstallerE2ETest, EscTabEnterAndTheCloseBoxRemoveNothing) {
  const auto before = Files();
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {kShow}, "Orvik"));
  Keys("Escape");
  EXPECT_EQ(WaitExit(), 0);
  // Tab moves from OK to Cancel, which Enter then presses.
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {kShow}, "Orvik"));
  Keys("Tab Return");
  EXPECT_EQ(WaitExit(), 0);
  ASSERT_NO_FATAL_FAILURE(Start(exe_, {kShow}, "Orvik"));
  EXPECT_TRUE(test::SendCloseRequest(std::stoul(window_)));
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(KeyExists(kUninstallKey + kShow + "\\Sub"));
}

}  // namespace
}  // namespace show
