// The saver under the real xscreensaver daemon on a private X server, with
// the programs line the README gives: the daemon runs the show when it is
// activated and ends it when it is deactivated. xscreensaver launches no
// program as root, so under root the daemon runs as the user nobody.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Skips.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace kit;
namespace fs = std::filesystem;

bool OnPath(const std::string& program) { return Shell("command -v " + program + " >/dev/null 2>&1") == 0; }

// The pids of the processes started as path (their first argument).
std::vector<pid_t> ProcessesOf(const std::string& path) {
  std::vector<pid_t> result;
  DIR* proc = ::opendir("/proc");
  if (!proc) return result;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream cmdline("/proc/" + std::string(e->d_name) + "/cmdline");
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string statLine;
    std::getline(stat, statLine);
    const size_t paren = statLine.rfind(')');
    const bool zombie = paren != std::string::npos && statLine.size() > paren + 2 && statLine[paren + 2] == 'Z';
    if (argv0 == path && !zombie) result.push_back(pid);
  }
  ::closedir(proc);
  return result;
}

class DaemonE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command"))
      SHOW_SKIP_OR_FAIL("xscreensaver is not installed (Debian package xscreensaver)");
    if (::geteuid() == 0) {
      // xscreensaver refuses to launch programs as root.
      const passwd* pw = ::getpwnam("nobody");
      if (!pw || !OnPath("setpriv")) SHOW_SKIP_OR_FAIL("running as root without a user nobody or setpriv to drop to");
      asUser_ = "setpriv --reuid=" + std::to_string(pw->pw_uid) + " --regid=" + std::to_string(pw->pw_gid) +
                " --clear-groups -- ";
    }
    ::umask(022);
    xvfb_ = std::make_unique<test::Xvfb>(640, 480);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    // Everything the daemon's user reads lies in the test's folder, open to
    // all: the program (a copy, since the build folder may be closed to
    // others), the show, the daemon's settings; the sound goes to home.
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const std::string saver = dir_.File("showsaver");
    fs::copy_file(SHOWSAVER_EXE, saver);
    show_ = BuildShow(dir_, "Quad", {.sound = true, .saver = saver});
    home_ = dir_.File("home");
    fs::create_directory(home_);
    fs::permissions(home_, fs::perms::all);
    audio_ = home_ + "/audio.raw";
  }
  void TearDown() override {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    if (display_) XCloseDisplay(display_);
  }

  // The daemon's settings: one program, this show, as the README writes it;
  // no lock, no fading, no splash, never on by itself.
  void WriteSettings(const std::string& programsLine) {
    test::WriteFile(home_ + "/.xscreensaver",
                    "mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
                    "timeout: 1:00:00\ndpmsEnabled: False\nprograms: \\\n  " + programsLine + " \\n\\\n\n");
  }

  // In a sanitizer build the leak check at exit takes seconds for the
  // daemon's user, which is not the program's end being slow; the other
  // tests of the daemon mode check for leaks.
  std::string Env() const {
    return "env HOME='" + home_ + "' DISPLAY='" + xvfb_->Display() +
           "' ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + audio_ + "' ";
  }
  int Command(const std::string& what) {
    return Shell(Env() + asUser_ + "xscreensaver-command " + what + " >/dev/null 2>&1");
  }

  // Starts the daemon; false when it ended, or did not answer in a long
  // while (it cannot run here).
  bool StartDaemon() {
    const std::string log = dir_.File("daemon.log");
    daemon_ = ::fork();
    if (daemon_ == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      if (::chdir(home_.c_str()) != 0) ::_exit(127);
      const std::string cmd = "exec " + Env() + asUser_ + "xscreensaver -no-splash -verbose";
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it answers.
    return WaitFor(
        [&] {
          return ::waitpid(daemon_, nullptr, WNOHANG) == daemon_ || Command("-time") == 0;
        },
        30000ms) &&
           ::kill(daemon_, 0) == 0;
  }
  std::string DaemonLog() { return test::LogTail(dir_.File("daemon.log"), 80); }

  test::TempDir dir_;
  std::unique_ptr<test::Xvfb> xvfb_;
  Display* display_ = nullptr;
  std::string asUser_, show_, home_, audio_;
  pid_t daemon_ = -1;
};

TEST_F(DaemonE2E, ActivatedTheShowRunsWithSoundAndDeactivatedItEnds) {
  WriteSettings(show_ + " -root");
  if (!StartDaemon()) {
    const std::string log = DaemonLog();
    if (::waitpid(daemon_, nullptr, WNOHANG) == 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    daemon_ = -1;
    SHOW_SKIP_OR_FAIL("xscreensaver cannot run here:\n" + log);
  }
  ASSERT_EQ(Command("-activate"), 0);
  // The daemon's window covers the screen; the show fills it.
  const bool shown = WaitFor(
      [&] { return kit::ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, 640, 480); }, 10000ms);
  ASSERT_TRUE(shown) << "the first slide is not on the screen\n" << DaemonLog();
  EXPECT_TRUE(SoundFlows(audio_)) << "no sound";
  const std::vector<pid_t> savers = ProcessesOf(show_);
  ASSERT_EQ(savers.size(), 1u) << "one program for the one monitor";

  ASSERT_EQ(Command("-deactivate"), 0);
  // How fast it ends is BM_KeyToExit's business; here, that it ends.
  EXPECT_TRUE(WaitFor([&] { return ProcessesOf(show_).empty(); }, 10000ms)) << "still running ten seconds later";
  const off_t end = FileSize(audio_);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(FileSize(audio_), end) << "the sound goes on";
}

}  // namespace
}  // namespace show
