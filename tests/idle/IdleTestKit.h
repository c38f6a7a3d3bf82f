// What the tests of the idle service share: a session of its own (config
// and runtime folders), the service run in the foreground, a stand-in show
// that notes its starts, and private D-Bus buses. Include after gtest.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tools/showidle/IdleConfig.h"

namespace show::test::idle {

using namespace std::chrono_literals;
using Env = std::vector<std::pair<std::string, std::string>>;

template <class F>
bool WaitFor(F cond, std::chrono::milliseconds timeout = 10000ms) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

inline std::string Text(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// A file under /proc of a process that may end while it is read (the
// kernel then fails the read with ESRCH): empty when it is gone.
inline std::string ProcText(int pid, const char* name) {
  try {
    return Text("/proc/" + std::to_string(pid) + "/" + name);
  } catch (const std::exception&) {
    return {};
  }
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Whether python3-dbusmock, the stand-in for desktop services, is there;
// why not otherwise.
inline bool HasDbusmock(std::string& why) {
  if (test::Capture("/usr/bin/python3 -c 'import dbusmock' 2>&1; echo $?") == "0") return true;
  why = "python3-dbusmock is missing (scripts/setup.sh installs it)";
  return false;
}

// A private bus: dbus-daemon of the session kind, ended with the object.
class PrivateBus {
 public:
  PrivateBus() {
    const std::string out = Capture("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>&1");
    const size_t nl = out.find('\n');
    if (nl == std::string::npos || out.rfind("unix:", 0) != 0) {
      why_ = "dbus-daemon did not start: " + out;
      return;
    }
    address_ = out.substr(0, nl);
    pid_ = std::atoi(out.c_str() + nl + 1);
  }
  ~PrivateBus() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  bool Ready() const { return pid_ > 0; }
  const std::string& Why() const { return why_; }
  const std::string& Address() const { return address_; }
  // gdbus on this bus; the command's output, status in *status.
  std::string Gdbus(const std::string& args, int* status = nullptr) const {
    return Capture("gdbus " + args + " --address " + ShellQuote(address_) + " 2>&1", status);
  }
  bool HasOwner(const std::string& name) const {
    return Gdbus("call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "
                 "org.freedesktop.DBus.NameHasOwner " + name).find("true") != std::string::npos;
  }

 private:
  std::string address_, why_;
  int pid_ = -1;
};

// A user's session for the service: its configuration and runtime folders,
// the show chosen, the service running in the foreground with its log.
class IdleSession {
 public:
  IdleSession() {
    config_ = dir_.File("config");
    runtime_ = dir_.File("runtime");
    ::mkdir(config_.c_str(), 0700);
    ::mkdir(runtime_.c_str(), 0700);
  }
  // The service is ended as a session ends it, so that it ends its show
  // too: a show left running would hold the test's output open.
  ~IdleSession() {
    if (service_ && service_->Running()) {
      service_->Signal(SIGTERM);
      service_->WaitExit(10000ms);
    }
  }
  IdleSession(const IdleSession&) = delete;
  IdleSession& operator=(const IdleSession&) = delete;
  const TempDir& Dir() const { return dir_; }
  std::string ConfigPath() const { return config_ + "/showsaver/idle.conf"; }
  std::string Runtime() const { return runtime_; }
  std::string Log() const { return Text(dir_.File("service.log")); }

  void Choose(const std::string& showPath, int seconds, bool lockAfter = false) {
    TIdleChoice c;
    c.Show = showPath;
    c.AfterSeconds = seconds;
    c.LockAfter = lockAfter;
    WriteIdleChoice(ConfigPath(), c);
  }

  // The environment of the service: the test's display, no Wayland, the
  // buses given (none: a bus address that cannot be reached, so that a
  // developer's own session bus is never touched).
  // `extra` comes last, and so overrides.
  Env Environment(const std::string& sessionBus = "", const std::string& systemBus = "",
                  const Env& extra = {}) const {
    Env env = {{"XDG_CONFIG_HOME", config_},
               {"XDG_RUNTIME_DIR", runtime_},
               {"WAYLAND_DISPLAY", ""},
               {"DBUS_SESSION_BUS_ADDRESS", sessionBus.empty() ? "unix:path=/nonexistent/bus" : sessionBus},
               {"DBUS_SYSTEM_BUS_ADDRESS", systemBus.empty() ? "unix:path=/nonexistent/bus" : systemBus},
               {"XDG_SESSION_ID", ""}};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  void Start(const std::string& sessionBus = "", const std::string& systemBus = "", const Env& extra = {}) {
    service_ = std::make_unique<Process>(SHOWIDLE_EXE, std::vector<std::string>{"run"},
                                         Environment(sessionBus, systemBus, extra), dir_.File("service.log"));
  }
  Process& Service() { return *service_; }
  // Waits for a line of the service's log holding text, after the first
  // `skip` such lines.
  bool WaitForLog(const std::string& text, int skip = 0, std::chrono::milliseconds timeout = 15000ms) {
    return WaitFor([&] { return Count(Log(), text) > skip; }, timeout);
  }
  static int Count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  TempDir dir_;
  std::string config_, runtime_;
  std::unique_ptr<Process> service_;
};

// A stand-in for NAME.scr: it notes "/s" starts with its pid in a file and
// runs until it is ended.
class StandInShow {
 public:
  explicit StandInShow(const TempDir& dir) : path_(dir.File("Stand In.scr")), starts_(dir.File("starts")) {
    WriteFile(path_, "#!/bin/sh\necho \"$$ $*\" >> " + ShellQuote(starts_) + "\nexec sleep 600\n");
    ::chmod(path_.c_str(), 0755);
  }
  // Whatever the service left running ends with the test.
  ~StandInShow() {
    const std::string t = Text(starts_);
    for (size_t at = 0; at < t.size();) {
      const int pid = std::atoi(t.c_str() + at);
      if (pid > 0 && ProcText(pid, "cmdline").rfind("sleep", 0) == 0) ::kill(pid, SIGKILL);
      const size_t nl = t.find('\n', at);
      at = nl == std::string::npos ? t.size() : nl + 1;
    }
  }
  StandInShow(const StandInShow&) = delete;
  StandInShow& operator=(const StandInShow&) = delete;
  const std::string& Path() const { return path_; }
  int Starts() const { return IdleSession::Count(Text(starts_), "/s"); }
  // Whether the last one started still runs.
  bool Running() const {
    const std::string t = Text(starts_);
    if (t.empty()) return false;
    const size_t line = t.rfind('\n', t.size() - 2);
    const int pid = std::atoi(t.c_str() + (line == std::string::npos ? 0 : line + 1));
    return pid > 0 && ::kill(pid, 0) == 0 && !Zombie(pid);
  }

 private:
  static bool Zombie(int pid) {
    const std::string stat = ProcText(pid, "stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || (stat.size() > paren + 2 && stat[paren + 2] == 'Z');
  }
  std::string path_, starts_;
};

}  // namespace show::test::idle
