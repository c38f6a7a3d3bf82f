// A private headless sway for the tests of the real program on Wayland:
// outputs in memory, drawn by the pixman renderer, no input devices, no
// XWayland. sway refuses to run as root, so a test run as root runs it, and
// every program that talks to it, as the unprivileged user nobody; the
// session's folder (XDG_RUNTIME_DIR and a work folder) is the test's own.
// Include after gtest.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Skips.h"
#include "tests/support/TestSupport.h"

namespace show::test {

class SwaySession {
 public:
  // Starts sway with one output of width x height (HEADLESS-1). Ready()
  // false, with the reason in Why(), where it cannot run here.
  SwaySession(int width, int height) {
    for (const char* tool : {"sway", "swaymsg", "grim", "wtype", "setpriv"})
      if (Capture(std::string("command -v ") + tool + " >/dev/null 2>&1; echo $?") != "0") {
        why_ = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
        return;
      }
    if (::geteuid() == 0) {
      uid_ = 65534;  // nobody
      gid_ = 65534;
    } else {
      uid_ = ::geteuid();
      gid_ = ::getegid();
    }
    // The test's folder is private; the user reaches what it needs: the
    // runtime folder it owns and a work folder where its programs write.
    ::chmod(dir_.Path().c_str(), 0755);
    runtime_ = dir_.File("runtime");
    work_ = dir_.File("work");
    ::mkdir(runtime_.c_str(), 0700);
    ::mkdir(work_.c_str(), 0777);
    ::chmod(work_.c_str(), 0777);
    if (::chown(runtime_.c_str(), uid_, gid_) != 0 && ::geteuid() == 0) {
      why_ = "cannot hand the session's folder to the user nobody";
      return;
    }
    // A background that is not black, so that a cover shows; nothing else.
    WriteFile(dir_.File("config"), "xwayland disable\noutput * bg #203040 solid_color\n");
    sway_ = std::make_unique<Process>("/usr/bin/setpriv", AsUser({"sway", "-c", dir_.File("config")}),
                                      std::vector<std::pair<std::string, std::string>>{}, dir_.File("sway.log"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (display_.empty() || ipc_.empty()) {
      if (!sway_->Running() || std::chrono::steady_clock::now() > end) {
        why_ = "sway did not start here\n" + LogTail(dir_.File("sway.log"));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const auto& e : std::filesystem::directory_iterator(runtime_)) {
        const std::string name = e.path().filename();
        if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) display_ = name;
        if (name.rfind("sway-ipc", 0) == 0) ipc_ = e.path();
      }
    }
    if (!Msg("output HEADLESS-1 mode " + std::to_string(width) + "x" + std::to_string(height) + " position 0 0")) {
      why_ = "sway does not take its output's mode\n" + LogTail(dir_.File("sway.log"));
      return;
    }
    if (!Run("grim -o HEADLESS-1 " + ShellQuote(work_ + "/probe.png") + " >" + ShellQuote(work_ + "/grim.log") +
             " 2>&1")) {
      why_ = "grim cannot take a screenshot of sway's output here\n" + LogTail(work_ + "/grim.log") + "\n" +
             LogTail(dir_.File("sway.log"));
      return;
    }
    ready_ = true;
  }
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  // The compositor's own log so far.
  std::string Log() const { return LogTail(dir_.File("sway.log")); }
  // The compositor's socket by its full path: WAYLAND_DISPLAY for a client
  // that does not run as the session's user (root may open it).
  std::string DisplayPath() const { return runtime_ + "/" + display_; }
  // A folder the session's user can write into.
  const std::string& Work() const { return work_; }

  // The command line that runs argv as the session's user, in the
  // session's environment plus env (NAME=VALUE): for Process("/usr/bin/setpriv", ...).
  std::vector<std::string> AsUser(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env = {}) const {
    std::vector<std::string> a{"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                               "--clear-groups", "--", "env", "-i", "PATH=/usr/bin:/bin",
                               "HOME=" + work_, "XDG_RUNTIME_DIR=" + runtime_,
                               "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
    if (!display_.empty()) a.push_back("WAYLAND_DISPLAY=" + display_);
    if (!ipc_.empty()) a.push_back("SWAYSOCK=" + ipc_);
    a.insert(a.end(), env.begin(), env.end());
    a.insert(a.end(), argv.begin(), argv.end());
    return a;
  }
  // Runs a shell command line as the session's user; true when it succeeds.
  bool Run(const std::string& command) const {
    std::string line = "/usr/bin/setpriv";
    for (const std::string& a : AsUser({"sh", "-c", command})) line += " " + ShellQuote(a);
    int status = -1;
    Capture(line + " >/dev/null 2>&1", &status);
    return status == 0;
  }
  bool Msg(const std::string& command) const { return Run("swaymsg " + ShellQuote(command)); }

 private:
  TempDir dir_;
  std::string runtime_, work_, display_, ipc_;
  unsigned uid_ = 0, gid_ = 0;
  std::unique_ptr<Process> sway_;
  bool ready_ = false;
  std::string why_;
};

}  // namespace show::test
