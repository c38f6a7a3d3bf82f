// The user's choice: which show the service starts, after how long, and
// whether the session locks when the show ends. A small text file,
// $XDG_CONFIG_HOME/showsaver/idle.conf, one NAME=VALUE a line:
//
//   show=/home/me/shows/Holiday.scr
//   after=600
//   lock-after=no
//
// written whole and atomically by `showidle use`; the service re-reads it
// when it changes.
#pragma once

#include <string>
#include <vector>

namespace show {

struct TIdleChoice {
  std::string Show;       // absolute path of NAME.scr
  int AfterSeconds = 600; // idle time
  bool LockAfter = false; // loginctl lock-session when the show ends
  // `use` enabled the unit the package installed, which `off` disables
  // again; kept from one `use` to the next.
  bool EnabledInstalledUnit = false;
  // Folders `use` made for its files, which `off` takes away again when
  // they are empty; kept from one `use` to the next.
  std::vector<std::string> Made;
};

constexpr int kIdleDefaultSeconds = 600;
constexpr int kIdleMaxSeconds = 24 * 3600;

// $XDG_CONFIG_HOME (when absolute) or $HOME/.config, plus /showsaver.
// Empty when neither is set.
std::string IdleConfigFolder();
std::string IdleConfigPath();

// A time as `showidle use --after` takes it: 10m, 90s, 1h or plain minutes.
// False for anything else, zero, or more than a day.
bool ParseIdleTime(const std::string& text, int& seconds);
// "10 minutes", "90 seconds", "1 minute 30 seconds".
std::string DescribeIdleTime(int seconds);

// The file's text for a choice, and back. ParseIdleChoice raises Exception
// with one line that names path and says what to do.
std::string FormatIdleChoice(const TIdleChoice& choice);
TIdleChoice ParseIdleChoice(const std::string& text, const std::string& path);

// Reads the file at path. Raises Exception (one line, naming the file) when
// it is missing, unreadable or damaged.
TIdleChoice ReadIdleChoice(const std::string& path);
// Writes it atomically, making the folder; raises Exception on failure.
void WriteIdleChoice(const std::string& path, const TIdleChoice& choice);

}  // namespace show
