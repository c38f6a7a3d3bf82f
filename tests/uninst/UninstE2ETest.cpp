// The built program under a private X server: it is copied into a folder
// with a show's files, started with the show's name and driven by keys and
// window-manager messages as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/Skips.h"
#include "tests/support/X11Requests.h"
#include "tests/uninst/UninstTestSupport.h"

namespace show {

namespace {

namespace fs = std::filesystem;
using test::OutputDir;
using test::ScopedEnv;
using test::ScopedImmutable;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;
using test::Xvfb;

const std::string kEntryPath = "data/showsaver/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/"
                               "CurrentVersion/Uninstall/";

// For sanitizer builds of the program: fontconfig's caches live until exit.
// print_suppressions=0: the report of what was suppressed would be the only
// thing on standard error, which the tests read.
const std::string kLsanOptions = "suppressions=" SHOW_SOURCE_DIR "/tests/uninst/lsan.supp:print_suppressions=0";

// The standard output of a shell command, trailing line ends removed.
std::string Capture(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class UninstE2ETest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new Xvfb(800, 600); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    fs::create_directories(app_);
    fs::copy_file(SHOWUNINST_EXE, exe_);
    // The show's files, and the user's own description and photograph of it.
    TSaverSettings settings = ZeroSettings();
    std::memcpy(settings.SoundExt, ".mp3", 4);
    SaveSettingsFile(app_ + "/Show.epc", settings);
    for (const char* name : {"Show.scr", "Show.epi", "Show.mp3", "ShowX.scr", "Show.json", "Show.jpg"})
      WriteFile(app_ + "/" + name, name);
    fs::create_directories(tmp_.File(kEntryPath + "Show/Sub"));
    WriteFile(tmp_.File(kEntryPath + "Show/DisplayName"), "Show");
    WriteFile(tmp_.File(kEntryPath + "Show/UninstallString"), exe_ + " Show");
    fs::create_directories(tmp_.File(kEntryPath + "Other"));
  }

  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the copied program with the arguments. Its standard error goes
  // to Stderr().
  void Launch(const std::vector<std::string>& args) {
    ScopedEnv xdg("XDG_DATA_HOME", tmp_.File("data").c_str());
    std::vector<char*> argv = {exe_.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string err = logs_.File("stderr.txt");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("LSAN_OPTIONS", kLsanOptions.c_str(), 1);
      const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::dup2(fd, 2);
      ::execv(exe_.c_str(), argv.data());
      ::_exit(127);
    }
    ASSERT_GT(pid_, 0);
  }

  // The same, and waits for its dialog.
  void Start(const std::vector<std::string>& args) {
    ASSERT_NO_FATAL_FAILURE(Launch(args));
    window_ = Capture("timeout 20 xdotool search --sync --onlyvisible --name '^Orvik$' | head -n1");
    ASSERT_FALSE(window_.empty()) << "the dialog did not appear";
  }
  void Start(const std::string& argument) { Start(std::vector<std::string>{argument}); }

  std::string Stderr() const {
    const auto bytes = test::ReadFile(logs_.File("stderr.txt"));
    return std::string(bytes.begin(), bytes.end());
  }

  // Waits for the message box that follows the confirmation, keeps a
  // screenshot of it when asked, and closes it with Enter.
  void CloseMessageBox(const std::string& screenshot = "") {
    const std::string box =
        Capture("timeout 20 xdotool search --sync --onlyvisible --name '^Uninstall Screen Saver$' | head -n1");
    ASSERT_FALSE(box.empty()) << "no message box";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!screenshot.empty())
      EXPECT_EQ(std::system(("import -window " + box + " " + Quote(OutputDir() + "/" + screenshot)).c_str()), 0);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + box + " key Return").c_str()), 0);
  }

  // Waits for the program to end; its exit code, or -1 when it did not end.
  int WaitExit() {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  void PressKey(const char* key) {
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window_ + " key " + key).c_str()), 0);
  }

  // What the window manager sends when the close box is clicked.
  void SendCloseRequest() { ASSERT_TRUE(test::SendCloseRequest(std::stoul(window_))); }

  static Xvfb* xvfb_;
  TempDir tmp_;
  TempDir logs_;
  std::string app_ = tmp_.File("app");
  std::string exe_ = app_ + "/showuninst";
  pid_t pid_ = -1;
  std::string window_;
};

Xvfb* UninstE2ETest::xvfb_ = nullptr;

TEST_F(UninstE2ETest, EnterRemovesTheShow) {
  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  PressKey("Return");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Stderr(), "");
  for (const char* gone : {"Show.scr", "Show.epc", "Show.epi", "Show.mp3"})
    EXPECT_FALSE(fs::exists(app_ + "/" + gone)) << gone;
  for (const char* kept : {"ShowX.scr", "Show.json", "Show.jpg"}) EXPECT_TRUE(fs::exists(app_ + "/" + kept)) << kept;
  EXPECT_TRUE(fs::exists(exe_));
  EXPECT_FALSE(fs::exists(tmp_.File(kEntryPath + "Show")));
  EXPECT_TRUE(fs::is_directory(tmp_.File(kEntryPath + "Other")));
}

TEST_F(UninstE2ETest, EscAndTheCloseBoxRemoveNothing) {
  const auto before = Snapshot(tmp_.Path());
  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  PressKey("Escape");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Snapshot(tmp_.Path()), before);

  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  SendCloseRequest();
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Snapshot(tmp_.Path()), before);
}

// Tab moves from OK to Cancel and round to OK again.
TEST_F(UninstE2ETest, TabGoesRoundOkAndCancel) {
  const auto before = Snapshot(tmp_.Path());
  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  PressKey("Tab Return");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Snapshot(tmp_.Path()), before);

  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  PressKey("Tab Tab Return");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(fs::exists(app_ + "/Show.scr"));
  EXPECT_FALSE(fs::exists(tmp_.File(kEntryPath + "Show")));
}

// A file the system will not delete is named after the confirmation, with
// the system's reason; the entry stays, so that the show can be removed
// again, and the exit code says that something stays.
TEST_F(UninstE2ETest, AFileThatCannotBeDeletedIsReportedAndKeepsTheEntry) {
  ScopedImmutable locked(app_ + "/Show.epi");
  if (!locked.Set()) SHOW_SKIP_OR_FAIL("no immutable files here (they need root and a file system that has them)");
  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  PressKey("Return");
  ASSERT_NO_FATAL_FAILURE(CloseMessageBox("showuninst-incomplete.png"));
  EXPECT_EQ(WaitExit(), 1);
  EXPECT_NE(Stderr().find(app_ + "/Show.epi: " + std::strerror(EPERM) + "\n"), std::string::npos) << Stderr();
  EXPECT_TRUE(fs::exists(app_ + "/Show.epi"));
  for (const char* gone : {"Show.scr", "Show.epc", "Show.mp3"}) EXPECT_FALSE(fs::exists(app_ + "/" + gone)) << gone;
  EXPECT_TRUE(fs::exists(tmp_.File(kEntryPath + "Show/UninstallString")));
}

// A name with no show, no name or two, a name that is none: nothing is
// removed, and the box and the standard error say why. Arguments that name
// no show are said at once, before the user is asked to confirm anything.
TEST_F(UninstE2ETest, NothingRemovedIsSaid) {
  const struct {
    std::vector<std::string> args;
    bool asks;  // the confirmation comes first
    std::string said;
    std::string screenshot;
  } cases[] = {
      {{"Nope"},
       true,
       "showuninst: Nothing to remove: there is no show named \"Nope\" here:\nno file of it in " + app_ + "/",
       "showuninst-no-show.png"},
      {{}, false, "showuninst: Nothing removed: showuninst takes the show's name as its only argument", ""},
      {{"Vacances", "\xC3\xA9t\xC3\xA9"},
       false,
       "showuninst: Nothing removed: showuninst takes the show's name as its only argument.\n"
       "Quote a name with blanks: showuninst \"My Show\"\n",
       "showuninst-wrong-arguments.png"},
      {{"*"}, false, "showuninst: Nothing removed: \"*\" is not a show's name.", ""},
  };
  const auto before = Snapshot(tmp_.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    if (c.asks) {
      ASSERT_NO_FATAL_FAILURE(Start(c.args));
      PressKey("Return");
    } else {
      ASSERT_NO_FATAL_FAILURE(Launch(c.args));
      // The box is up (CloseMessageBox waits for it) and no confirmation
      // came before it or beside it.
      const std::string box =
          Capture("timeout 20 xdotool search --sync --onlyvisible --name '^Uninstall Screen Saver$' | head -n1");
      ASSERT_FALSE(box.empty()) << "no message box";
      EXPECT_EQ(Capture("xdotool search --onlyvisible --name '^Orvik$'"), "");
    }
    ASSERT_NO_FATAL_FAILURE(CloseMessageBox(c.screenshot));
    EXPECT_EQ(WaitExit(), 2);
    EXPECT_EQ(Stderr().rfind(c.said, 0), 0u) << Stderr();
    EXPECT_EQ(Snapshot(tmp_.Path()), before);
  }
}

// Without a display, arguments that name no show are said on the standard
// error as they are with one, not as a display that is missing.
TEST_F(UninstE2ETest, WrongArgumentsWithoutADisplayAreSaid) {
  const std::string err = logs_.File("no-display.txt");
  const int status = std::system(("env -u DISPLAY " + Quote(exe_) + " Vacances \xC3\xA9t\xC3\xA9 2>" + Quote(err)).c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const auto bytes = test::ReadFile(err);
  const std::string said(bytes.begin(), bytes.end());
  EXPECT_EQ(said.rfind("showuninst: Nothing removed: showuninst takes the show's name as its only argument", 0), 0u)
      << said;
  EXPECT_TRUE(fs::exists(app_ + "/Show.epi"));
}

// The dialog's look: a screenshot for people, the panel's and the form's
// colours, and the title of the task-bar entry.
TEST_F(UninstE2ETest, DialogLooksAsDesigned) {
  ASSERT_NO_FATAL_FAILURE(Start("Show"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string shot = OutputDir() + "/showuninst.png";
  ASSERT_EQ(std::system(("import -window " + window_ + " " + Quote(shot)).c_str()), 0);
  EXPECT_EQ(Capture("identify -format '%wx%h' " + Quote(shot)), "252x123");
  auto pixel = [&](int x, int y) {
    return Capture("convert " + Quote(shot) + " -format '%[pixel:p{" + std::to_string(x) + "," +
                   std::to_string(y) + "}]' info:");
  };
  EXPECT_EQ(pixel(236, 12), "srgb(253,230,168)");  // inside Panel40
  EXPECT_EQ(pixel(3, 100), "srgb(212,208,200)");   // the form's button face
  EXPECT_EQ(pixel(8, 8), "srgb(128,128,128)");     // the lowered outer bevel
  EXPECT_EQ(pixel(9, 9), "srgb(255,255,255)");     // the raised inner bevel
  EXPECT_EQ(Capture("xprop -id " + window_ + " WM_ICON_NAME"),
            "WM_ICON_NAME(STRING) = \"Uninstall Screen Saver\"");
  PressKey("Escape");
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
}  // namespace show
