// showpack on Linux: the arguments as they come, the terminal, glob(3) for
// patterns, links to the installed programs, and signal handlers that
// remove an interrupted build's temporary files.
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>

#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowSystem.h"

namespace show::pack {

namespace fs = std::filesystem;

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void PrepareConsole() {}

bool ErrorsToTerminal(TTerminalLine& line) {
  line = TTerminalLine{};
  return ::isatty(STDERR_FILENO) != 0;
}

namespace {

// A word the shell takes as it stands: quoted when it holds anything but
// letters, digits and the marks of plain paths.
std::string ShellWord(const std::string& text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,:@%=", c);
  });
  if (plain) return text;
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// The desktop's screen saver here is a program of an idle daemon's list;
// each daemon hands its line to the shell.
std::vector<TSaverUse> SaverUses(const std::string& scr) {
  const std::string program = ShellWord(scr);
  return {{"xscreensaver, a programs: line", program + " -root"},
          {"xss-lock or xautolock command", program + " /s"},
          {"swayidle on Wayland", "swayidle timeout 600 " + ShellWord(program + " /s")}};
}

std::string SaverUseLines(const std::string& scr) {
  std::string lines = "showpack: to show it when the desktop is idle:\n";
  for (const TSaverUse& use : SaverUses(scr)) {
    const std::string where = "  " + use.Where + ":";
    lines += where + std::string(where.size() < 35 ? 35 - where.size() : 1, ' ') + use.Line + "\n";
  }
  return lines;
}

std::string OwnFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return self.parent_path().string() + "/";
}

const char* const SaverProgram = "showsaver";
const char* const UninstallerProgram = "showuninst";
const bool ShowCopiesPrograms = false;

bool IsRunnable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::vector<std::string> MatchingFiles(const std::string& pattern) {
  std::vector<std::string> paths;
  glob_t g{};
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      std::error_code ec;
      if (fs::is_regular_file(g.gl_pathv[i], ec)) paths.emplace_back(g.gl_pathv[i]);
    }
  ::globfree(&g);
  return paths;
}

// ---- Interrupted builds --------------------------------------------------------

namespace {

// The temporary files in fixed slots that a signal handler may read.
constexpr int kSlots = 16;
char gTempPaths[kSlots][4096];
volatile sig_atomic_t gTempUsed[kSlots];

constexpr int kCleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTempsAndDie(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (gTempUsed[i]) ::unlink(gTempPaths[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The signal mask before TInterruptsHeld; one is held at a time.
sigset_t gHeldMask;

}  // namespace

int RememberTemp(const std::string& temp) {
  if (temp.size() >= sizeof gTempPaths[0]) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (!gTempUsed[i]) {
      std::memcpy(gTempPaths[i], temp.c_str(), temp.size() + 1);
      gTempUsed[i] = 1;
      return i;
    }
  return -1;
}

void ForgetTemp(int slot) {
  if (slot >= 0) gTempUsed[slot] = 0;
}

TInterruptsHeld::TInterruptsHeld() {
  sigset_t stop;
  sigemptyset(&stop);
  for (int sig : kCleanUpSignals) sigaddset(&stop, sig);
  ::sigprocmask(SIG_BLOCK, &stop, &gHeldMask);
}

TInterruptsHeld::~TInterruptsHeld() { ::sigprocmask(SIG_SETMASK, &gHeldMask, nullptr); }

void CheckInterrupted() {}

void RemoveTempFilesOnSignals() {
  for (int sig : kCleanUpSignals) ::signal(sig, RemoveTempsAndDie);
}

}  // namespace show::pack
