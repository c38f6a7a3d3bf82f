#include "tools/showidle/IdleInstall.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/Files.h"
#include "platform/ShowLock.h"
#include "platform/SysUtils.h"
#include "tools/showidle/IdleConfig.h"
#include "tools/showidle/IdleStatus.h"

namespace show {

namespace {

// The marker in the files `use` writes, so that `off` removes only ours.
constexpr const char* kMarker = "X-Showsaver-Idle=true";
constexpr const char* kUnit = "showidle.service";

int Fail(const std::string& line) {
  std::fprintf(stderr, "showidle: %s\n", line.c_str());
  return 1;
}

TIdleOutcome Refused(const std::string& line) { return {1, line}; }

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.config" : std::string();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Runs a program with its output discarded; its exit code, or -1.
int RunQuiet(const std::vector<std::string>& argv) {
  // The argument vector is made before the fork: showmaker calls this with
  // worker threads running, and the child may take no lock they could hold.
  std::vector<char*> a;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string OwnProgram() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "showidle";
  return std::string(buffer, static_cast<size_t>(n));
}

// Makes folder and its missing parents, adding the ones made to made.
bool MakeFolders(const std::string& folder, std::vector<std::string>& made) {
  for (size_t p = 1; p <= folder.size(); ++p) {
    if (p != folder.size() && folder[p] != '/') continue;
    const std::string part = folder.substr(0, p);
    if (::mkdir(part.c_str(), 0755) == 0) {
      if (std::find(made.begin(), made.end(), part) == made.end()) made.push_back(part);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return true;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool IsOurs(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, bytes) != 0) return false;
  return std::string(bytes.begin(), bytes.end()).find(kMarker) != std::string::npos;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileAtomic(path, text.data(), text.size()) == 0;
}

// A word of an Exec line, quoted as the freedesktop.org desktop entry format asks
// where it holds a reserved character.
std::string ExecWord(const std::string& word) {
  if (word.find_first_of(" \t\n\"'\\><~|&;$*?#()`%") == std::string::npos) return word;
  std::string q = "\"";
  for (char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    if (c == '%') q += '%';
    q += c;
  }
  return q + "\"";
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The program a unit's ExecStart runs: a full path, or a bare name found
// in the folders systemd looks in for one. Empty when there is none.
std::string UnitProgram(const std::string& unitPath) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(unitPath, bytes) != 0) return {};
  const std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("\nExecStart=");
  if (at == std::string::npos) return {};
  size_t from = at + 11;
  while (from < text.size() && std::strchr("-@:+!", text[from])) ++from;
  const std::string word = text.substr(from, text.find_first_of(" \t\n", from) - from);
  if (word.empty() || word[0] == '/') return word;
  for (const char* folder : {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(folder) + "/" + word;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// The folders `systemctl --user enable` may make for the unit's link, from
// the configuration folder down.
std::vector<std::string> UnitLinkFolders() {
  const std::string home = ConfigHome();
  if (home.empty()) return {};
  return {home, home + "/systemd", home + "/systemd/user", home + "/systemd/user/graphical-session.target.wants"};
}
std::vector<std::string> Missing(const std::vector<std::string>& folders) {
  std::vector<std::string> missing;
  for (const std::string& f : folders)
    if (!Exists(f)) missing.push_back(f);
  return missing;
}
// The ones of missingBefore that are there now, added to made.
void NoteMade(const std::vector<std::string>& missingBefore, std::vector<std::string>& made) {
  for (const std::string& f : missingBefore)
    if (Exists(f) && std::find(made.begin(), made.end(), f) == made.end()) made.push_back(f);
}

// Our own unit, disabled and removed, when `use` wrote one.
bool RemoveOwnUnit() {
  const std::string unit = IdleUnitPath();
  if (unit.empty() || !IsOurs(unit)) return false;
  RunQuiet({"systemctl", "--user", "disable", "--now", kUnit});
  RemoveFile(unit);
  RunQuiet({"systemctl", "--user", "daemon-reload"});
  return true;
}

// The service started now, beside the session, when no unit does it.
void StartServiceNow(const std::string& program) {
  const std::string log = IdleRuntimeFolder().empty() ? "/dev/null" : IdleRuntimeFolder() + "/showsaver-idle.log";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (::fork() == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(out >= 0 ? out : null, 2);
      ::execl(program.c_str(), program.c_str(), "run", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (pid > 0) ::waitpid(pid, nullptr, 0);
}

// Ends the service of this session, when one runs, and waits for its lock
// to go (up to 5 s).
void StopRunningService() {
  TIdleStatus status = ReadIdleStatus();
  if (!status.Running || status.Pid <= 0) return;
  ::kill(static_cast<pid_t>(status.Pid), SIGTERM);
  for (int i = 0; i < 250 && ReadIdleStatus().Running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

TIdleStartKind ChooseStartKind(const TIdleSession& s) {
  if (s.GraphicalSessionTarget) return TIdleStartKind::SystemdUnit;
  if (s.Sway) return TIdleStartKind::SwayExec;
  return TIdleStartKind::Autostart;
}

TIdleSession LookAtSession() {
  TIdleSession s;
  s.GraphicalSessionTarget = RunQuiet({"systemctl", "--user", "--quiet", "is-active", "graphical-session.target"}) == 0;
  const char* sock = std::getenv("SWAYSOCK");
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  s.Sway = (sock && *sock) || (desktop && std::strstr(desktop, "sway"));
  return s;
}

std::string IdleUnitPath() {
  const std::string home = ConfigHome();
  return home.empty() ? home : home + "/systemd/user/showidle.service";
}

std::vector<std::string> InstalledUnitFolders() {
  const char* given = std::getenv("SHOWIDLE_UNIT_PATH");
  const std::string list = given ? given : "/etc/systemd/user:/usr/local/lib/systemd/user:/usr/lib/systemd/user";
  std::vector<std::string> folders;
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    if (end > at && list[at] == '/') folders.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return folders;
}

std::string InstalledIdleUnit(const std::string& program) {
  for (const std::string& folder : InstalledUnitFolders()) {
    const std::string unit = folder + "/" + kUnit;
    if (!Exists(unit)) continue;
    // The first one found is the one systemd loads.
    return SameFile(UnitProgram(unit), program) ? unit : std::string();
  }
  return {};
}

std::string IdleAutostartPath() {
  const std::string home = ConfigHome();
  return home.empty() ? home : home + "/autostart/showidle.desktop";
}

std::string IdleUnitText(const std::string& program) {
  return "# Written by showidle use; showidle off removes it.\n"
         "[Unit]\n"
         "Description=showsaver idle service: the chosen slide show when the session is idle\n"
         "PartOf=graphical-session.target\n"
         "After=graphical-session.target\n"
         "\n"
         "[Service]\n"
         "ExecStart=" + ExecWord(program) + " run\n"
         "Restart=on-failure\n"
         "RestartSec=5\n"
         "# " + kMarker + "\n"
         "\n"
         "[Install]\n"
         "WantedBy=graphical-session.target\n";
}

std::string IdleAutostartText(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=showsaver idle service\n"
         "Comment=Starts the chosen slide show when the session is idle\n"
         "Exec=" + ExecWord(program) + " run\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-Phase=Applications\n" +
         std::string(kMarker) + "\n";
}

namespace {

// The show given, as a full path to a program that runs; a refusal when
// it is not one.
std::optional<TIdleOutcome> FindShowProgram(const std::string& given, std::string& show) {
  show = given;
  if (show.empty() || show[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return Refused(given + ": cannot make it a full path");
    show = std::string(cwd) + "/" + show;
  }
  if (show.find('\n') != std::string::npos) return Refused(given + ": a show's name cannot hold a line break");
  struct stat st {};
  if (::stat(show.c_str(), &st) != 0)
    return Refused(show + ": " + std::strerror(errno) + "; give the NAME.scr that showpack or showmaker built");
  if (!S_ISREG(st.st_mode) || ::access(show.c_str(), X_OK) != 0)
    return Refused(show + ": not a show's program; give the NAME.scr that showpack or showmaker built");
  return std::nullopt;
}

// Makes the service start with the user's sessions as kind says, through
// the unit the package installed when there is one (installed); how says
// which way in the closing line, and choice notes what was made and
// enabled for `off`. A refusal when it cannot.
std::optional<TIdleOutcome> StartWithSessions(TIdleStartKind kind, const std::string& installed,
                                              const std::string& program, TIdleChoice& choice, std::string& how) {
  if (!installed.empty()) {
    // The unit the package installed, enabled as it is. A copy of our own
    // from an earlier `use` would shadow it.
    RemoveOwnUnit();
    const std::vector<std::string> missing = Missing(UnitLinkFolders());
    const bool wasEnabled = RunQuiet({"systemctl", "--user", "--quiet", "is-enabled", kUnit}) == 0;
    if (RunQuiet({"systemctl", "--user", "enable", kUnit}) != 0)
      return Refused(installed + ": systemctl --user enable showidle.service failed; see systemctl --user status showidle");
    // One the user enabled is theirs: `off` leaves it enabled.
    if (!wasEnabled) choice.EnabledInstalledUnit = true;
    NoteMade(missing, choice.Made);
    how = "started with the session by the installed systemd user unit " + installed;
  } else if (kind == TIdleStartKind::SystemdUnit) {
    const std::string unit = IdleUnitPath();
    const std::vector<std::string> missing = Missing(UnitLinkFolders());
    if (!MakeFolders(FolderOf(unit), choice.Made) || !WriteText(unit, IdleUnitText(program)))
      return Refused(unit + ": cannot write it: " + std::strerror(errno));
    RunQuiet({"systemctl", "--user", "daemon-reload"});
    if (RunQuiet({"systemctl", "--user", "enable", kUnit}) != 0)
      return Refused(unit + ": systemctl --user enable showidle.service failed; see systemctl --user status showidle");
    NoteMade(missing, choice.Made);
    how = "started with the session by the systemd user unit " + unit;
  } else if (kind == TIdleStartKind::Autostart) {
    const std::string entry = IdleAutostartPath();
    if (!MakeFolders(FolderOf(entry), choice.Made) || !WriteText(entry, IdleAutostartText(program)))
      return Refused(entry + ": cannot write it: " + std::strerror(errno));
    how = "started with the session by the autostart entry " + entry;
  } else {
    how = "for sway's config, add the line: exec " + ExecWord(program) + " run";
  }
  return std::nullopt;
}

}  // namespace

TIdleOutcome UseIdleShow(const std::string& given, int afterSeconds, bool lockAfter, const std::string& program) {
  std::string show;
  if (auto refused = FindShowProgram(given, show)) return *refused;

  const std::string configPath = IdleConfigPath();
  if (configPath.empty()) return Refused("neither XDG_CONFIG_HOME nor HOME is set; there is nowhere to keep the choice");
  TIdleChoice choice;
  try {
    const TIdleChoice before = ReadIdleChoice(configPath);
    choice.Made = before.Made;
    choice.EnabledInstalledUnit = before.EnabledInstalledUnit;
  } catch (const std::exception&) {
    // No choice yet, or a damaged one: it is replaced whole.
  }
  choice.Show = show;
  choice.AfterSeconds = afterSeconds;
  choice.LockAfter = lockAfter;

  const TIdleSession session = LookAtSession();
  const TIdleStartKind kind = ChooseStartKind(session);
  if (!MakeFolders(IdleConfigFolder(), choice.Made)) return Refused(IdleConfigFolder() + ": " + std::strerror(errno));
  const std::string installed = kind == TIdleStartKind::SystemdUnit ? InstalledIdleUnit(program) : std::string();
  std::string how;
  if (auto refused = StartWithSessions(kind, installed, program, choice, how)) return *refused;

  try {
    WriteIdleChoice(configPath, choice);
  } catch (const std::exception& e) {
    return Refused(e.what());
  }
  // The service for this session, now: the unit's, or one of our own; a
  // service already running takes the new choice from the file.
  if (!installed.empty())
    RunQuiet({"systemctl", "--user", "start", kUnit});
  else if (kind == TIdleStartKind::SystemdUnit)
    RunQuiet({"systemctl", "--user", "restart", kUnit});
  else if (!ReadIdleStatus().Running)
    StartServiceNow(program);

  return {0, show + " comes on after " + DescribeIdleTime(afterSeconds) + " idle" +
                (lockAfter ? ", and the session locks when it ends" : "") + "; " + how};
}

int IdleUse(const std::string& show, int afterSeconds, bool lockAfter) {
  const TIdleOutcome done = UseIdleShow(show, afterSeconds, lockAfter, OwnProgram());
  std::fprintf(done.Code == 0 ? stdout : stderr, "showidle: %s\n", done.Line.c_str());
  return done.Code;
}


int IdleOff() {
  const std::string entry = IdleAutostartPath(), configPath = IdleConfigPath();
  if (configPath.empty()) return Fail("neither XDG_CONFIG_HOME nor HOME is set; there is no choice to undo");
  TIdleChoice choice;
  try {
    choice = ReadIdleChoice(configPath);
  } catch (const std::exception&) {
  }
  std::vector<std::string>& made = choice.Made;
  bool did = RemoveOwnUnit();
  if (choice.EnabledInstalledUnit) {
    RunQuiet({"systemctl", "--user", "disable", "--now", kUnit});
    did = true;
  }
  StopRunningService();
  if (!entry.empty() && IsOurs(entry)) {
    RemoveFile(entry);
    did = true;
  }
  if (RemoveFile(configPath) == 0) did = true;
  // The folders `use` made, deepest first, where they are empty now.
  std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : made) ::rmdir(folder.c_str());
  const TIdleSession session = LookAtSession();
  if (session.Sway && !session.GraphicalSessionTarget)
    std::printf("showidle: remove the line exec ... showidle run from sway's config as well\n");
  std::printf(did ? "showidle: off; no show comes on when the session is idle\n"
                  : "showidle: was not on; nothing to undo\n");
  return 0;
}

std::string IdleStatusLine() {
  const TIdleStatus s = ReadIdleStatus();
  std::string line;
  if (!s.Running) {
    line = "The idle service is not running.";
  } else {
    line = "The idle service runs, idle from " + (s.Source.empty() ? std::string("nowhere") : s.Source) + ": " +
           s.State;
    if (!s.Held.empty()) {
      line += "; held back by ";
      for (size_t i = 0; i < s.Held.size(); ++i) line += (i ? ", " : "") + s.Held[i];
    }
    line += ".";
  }
  if (!s.Error.empty()) line += " Last error: " + s.Error;
  return line;
}

int IdleStatusCommand() {
  const std::string configPath = IdleConfigPath();
  int code = 0;
  try {
    const TIdleChoice c = ReadIdleChoice(configPath);
    std::printf("show: %s after %s idle%s\n", c.Show.c_str(), DescribeIdleTime(c.AfterSeconds).c_str(),
                c.LockAfter ? ", then the session locks" : "");
  } catch (const std::exception& e) {
    std::printf("show: none (%s)\n", e.what());
    code = 1;
  }
  const TIdleStatus s = ReadIdleStatus();
  if (s.Running) {
    std::printf("service: running (pid %ld), idle from %s: %s\n", s.Pid, s.Source.c_str(), s.State.c_str());
    if (s.Held.empty())
      std::printf("held back by: nothing\n");
    for (const std::string& h : s.Held) std::printf("held back by: %s\n", h.c_str());
  } else {
    std::printf("service: not running%s\n", code == 0 ? " (showidle use PATH starts it; showidle run runs it here)" : "");
    code = 1;
  }
  if (!s.Error.empty()) std::printf("last error: %s\n", s.Error.c_str());
  if (FullScreenShowRunning()) std::printf("a show is on screen now\n");
  return code;
}

}  // namespace show
