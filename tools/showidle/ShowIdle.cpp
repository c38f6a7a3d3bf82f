// showidle: the idle service that brings the chosen show up on Linux.
//
//   showidle use FOLDER/NAME.scr [--after TIME] [--lock-after]
//   showidle off
//   showidle status
//   showidle run
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/showidle/IdleConfig.h"
#include "tools/showidle/IdleInstall.h"
#include "tools/showidle/IdleService.h"

namespace {

// Exit status 2 marks a command line that could not be taken; callers return this value as it is.
int Usage() {
  std::fprintf(stderr,
               "usage: showidle use FOLDER/NAME.scr [--after TIME] [--lock-after]\n"
               "       showidle off | status | run\n"
               "  TIME is 10m, 90s, 1h or plain minutes (default 10 minutes).\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace show;
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "use") {
    std::string showPath;
    // When no --after is given, the default applies; a later --after overwrites an earlier one.
    int after = kIdleDefaultSeconds;
    bool lockAfter = false;
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--after") {
        if (i + 1 >= argc) return Usage();
        // ++i takes the value, so the loop does not read "90s" of "--after 90s" as the show's
        // path.
        if (!ParseIdleTime(argv[++i], after)) {
          std::fprintf(stderr, "showidle: --after %s: give the idle time as 10m, 90s, 1h or plain minutes\n", argv[i]);
          return 2;
        }
      } else if (a.rfind("--after=", 0) == 0) {
        // substr(8) skips the 8 characters of "--after=", so "--after=1h" parses "1h".
        if (!ParseIdleTime(a.substr(8), after)) {
          std::fprintf(stderr, "showidle: %s: give the idle time as 10m, 90s, 1h or plain minutes\n", a.c_str());
          return 2;
        }
      } else if (a == "--lock-after") {
        lockAfter = true;
      } else if (!a.empty() && a[0] == '-' && a != "-") {
        std::fprintf(stderr, "showidle: unknown option %s\n", a.c_str());
        return Usage();
      } else if (showPath.empty()) {
        showPath = a;
      } else {
        // A second path is refused.
        return Usage();
      }
    }
    if (showPath.empty()) return Usage();
    return IdleUse(showPath, after, lockAfter);
  }
  // The other commands take nothing after them, so "showidle off now" prints the usage.
  if (argc != 2) return Usage();
  if (command == "off") return IdleOff();
  if (command == "status") return IdleStatusCommand();
  if (command == "run") return RunIdleService();
  // Help prints the usage but exits with 0.
  if (command == "--help" || command == "-h") {
    Usage();
    return 0;
  }
  return Usage();
}
