/*
 * Reads, checks and writes the idle.conf text that records the chosen show, and parses and words
 * idle times. FormatIdleChoice writes one NAME=VALUE a line, and ParseIdleChoice reads those lines
 * back to the same values. ReadIdleChoice adds a size cap and error advice; WriteIdleChoice makes
 * missing folders before an atomic write. Each refusal is an Exception whose one line names the
 * file.
 */
#include "tools/showidle/IdleConfig.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace show {

namespace {

// Marked noreturn, so each check in ParseIdleChoice needs no else; the line number also counts
// blank and comment lines, matching the file as an editor shows it.
[[noreturn]] void Damaged(const std::string& path, int line, const std::string& what) {
  throw Exception(path + " line " + std::to_string(line) + ": " + what +
                  "; choose the show again with showidle use PATH");
}

// Nine digits at most, so the number fits in an int before ParseIdleTime multiplies it; an empty
// string is refused, so a bare unit such as "m" fails.
bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string MadeLines(const TIdleChoice& c) {
  std::string text;
  for (const std::string& folder : c.Made) text += "made=" + folder + "\n";
  return text;
}

}  // namespace

std::string IdleConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over for HOME; the empty result tells callers there is
  // nowhere for the file.
  if (xdg && *xdg == '/') return std::string(xdg) + "/showsaver";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/showsaver";
  return {};
}

std::string IdleConfigPath() {
  const std::string folder = IdleConfigFolder();
  return folder.empty() ? std::string() : folder + "/idle.conf";
}

bool ParseIdleTime(const std::string& text, int& seconds) {
  if (text.empty()) return false;
  std::string digits = text;
  // Traced: "90s" gives digits "90" with unit 1, so 90; "10" keeps unit 60, so 600; "25h" gives
  // 90000, above kIdleMaxSeconds, and "0m" gives 0, both refused.
  int unit = 60;  // plain numbers are minutes
  const char last = text.back();
  if (last == 's' || last == 'm' || last == 'h') {
    digits.pop_back();
    unit = last == 's' ? 1 : last == 'm' ? 60 : 3600;
  }
  if (!AllDigits(digits)) return false;
  const long value = std::strtol(digits.c_str(), nullptr, 10) * unit;
  if (value <= 0 || value > kIdleMaxSeconds) return false;
  seconds = static_cast<int>(value);
  return true;
}

std::string DescribeIdleTime(int seconds) {
  auto part = [](int n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  // Never hours: 90 gives "1 minute 30 seconds", 3600 gives "60 minutes".
  const int minutes = seconds / 60, rest = seconds % 60;
  if (minutes == 0) return part(rest, "second");
  if (rest == 0) return part(minutes, "minute");
  return part(minutes, "minute") + " " + part(rest, "second");
}

std::string FormatIdleChoice(const TIdleChoice& c) {
  // enabled-unit is written only when true, since an absent line parses as false.
  return "# The show that showidle starts when the session is idle; written by showidle use.\n"
         "show=" + c.Show + "\nafter=" + std::to_string(c.AfterSeconds) + "\nlock-after=" +
         (c.LockAfter ? "yes" : "no") + "\n" + (c.EnabledInstalledUnit ? "enabled-unit=yes\n" : "") +
         MadeLines(c);
}

TIdleChoice ParseIdleChoice(const std::string& text, const std::string& path) {
  TIdleChoice c;
  bool haveShow = false;
  int lineNo = 0;
  size_t at = 0;
  // A final newline leaves at equal to size, so no empty extra line is counted.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.find('\0') != std::string::npos) Damaged(path, lineNo, "the file is not text");
    const size_t eq = line.find('=');
    if (eq == std::string::npos) Damaged(path, lineNo, "expected NAME=VALUE");
    // Only the first '=' splits, so a value may hold '='; a repeated scalar setting overrides the
    // earlier one, while made lines add up.
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "show") {
      if (value.empty() || value[0] != '/') Damaged(path, lineNo, "the show is not a full path");
      c.Show = value;
      haveShow = true;
    } else if (name == "after") {
      // Plain seconds here, unlike ParseIdleTime, bounded to 1..kIdleMaxSeconds; without an after
      // line the default 600 stays.
      if (!AllDigits(value) || std::atoi(value.c_str()) <= 0 || std::atoi(value.c_str()) > kIdleMaxSeconds)
        Damaged(path, lineNo, "the idle time is not a number of seconds");
      c.AfterSeconds = std::atoi(value.c_str());
    } else if (name == "lock-after") {
      if (value != "yes" && value != "no") Damaged(path, lineNo, "lock-after is neither yes nor no");
      c.LockAfter = value == "yes";
    } else if (name == "enabled-unit") {
      if (value != "yes" && value != "no") Damaged(path, lineNo, "enabled-unit is neither yes nor no");
      c.EnabledInstalledUnit = value == "yes";
    } else if (name == "made") {
      if (value.empty() || value[0] != '/') Damaged(path, lineNo, "a folder made is not a full path");
      c.Made.push_back(value);
    } else {
      Damaged(path, lineNo, "unknown setting '" + name + "'");
    }
  }
  if (!haveShow) throw Exception(path + ": no show in it; choose one with showidle use PATH");
  return c;
}

TIdleChoice ReadIdleChoice(const std::string& path) {
  if (path.empty()) throw Exception("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
  std::vector<uint8_t> bytes;
  TReadLimits limits;
  // The 64 KiB cap keeps a wrong file from being read whole; ENOENT and EFBIG get their own
  // advice, other errors their strerror text.
  limits.MaxBytes = 64 * 1024;
  limits.RegularOnly = true;
  const int err = ReadWholeFile(path, bytes, limits);
  if (err == ENOENT) throw Exception(path + ": no show chosen; choose one with showidle use PATH");
  if (err == EFBIG) throw Exception(path + ": too large to be a choice of show; choose one with showidle use PATH");
  if (err != 0) throw Exception(path + ": cannot read it: " + std::strerror(err));
  return ParseIdleChoice(std::string(bytes.begin(), bytes.end()), path);
}

void WriteIdleChoice(const std::string& path, const TIdleChoice& choice) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // The folder and its parents (~/.config may not exist yet).
    std::string folder = path.substr(0, slash);
    // Each prefix ending at a slash is made in turn, e.g. /home/u/.config then
    // /home/u/.config/showsaver; mkdir results are not checked, so existing folders pass and a
    // real failure shows as the write error below.
    for (size_t p = 1; p <= folder.size(); ++p)
      if (p == folder.size() || folder[p] == '/') ::mkdir(folder.substr(0, p).c_str(), 0755);
  }
  const std::string text = FormatIdleChoice(choice);
  const int err = WriteFileAtomic(path, text.data(), text.size());
  if (err != 0) throw Exception(path + ": cannot write it: " + std::strerror(err));
}

}  // namespace show
