// How `showidle use` makes the service start with the user's sessions, and
// how `off` undoes exactly that: a systemd user unit tied to
// graphical-session.target where the session runs one (GNOME, Plasma), the
// installed one when the package put it there, else a copy of our own;
// without systemd an XDG autostart entry; sway runs neither, and is given
// the exec line for its config.
#pragma once

#include <string>
#include <vector>

namespace show {

enum class TIdleStartKind { SystemdUnit, Autostart, SwayExec };

struct TIdleSession {
  bool GraphicalSessionTarget = false;  // systemd --user has graphical-session.target active
  bool Sway = false;                    // SWAYSOCK set, or XDG_CURRENT_DESKTOP says sway
};
TIdleStartKind ChooseStartKind(const TIdleSession& session);

// The session the command runs in, as it looks.
TIdleSession LookAtSession();

// The files `use` writes: the unit and the autostart entry, in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config).
std::string IdleUnitPath();
std::string IdleAutostartPath();

// Where a package or `cmake --install` puts the unit, in systemd's order:
// /etc/systemd/user, /usr/local/lib/systemd/user, /usr/lib/systemd/user, or
// the folders in SHOWIDLE_UNIT_PATH (colon-separated) when it is set.
std::vector<std::string> InstalledUnitFolders();
// The installed showidle.service that systemd would load, when it runs
// program (the same file); empty otherwise, and then `use` writes its own.
std::string InstalledIdleUnit(const std::string& program);
std::string IdleUnitText(const std::string& program);
std::string IdleAutostartText(const std::string& program);

// What a command did, or why it did not, in one line, with its exit code.
struct TIdleOutcome {
  int Code = 0;
  std::string Line;
};

// `use` for a program that is not showidle itself (showmaker): chooses the
// show and starts the service, whose program is `program`, for the user's
// sessions. Writes nothing when it refuses.
TIdleOutcome UseIdleShow(const std::string& show, int afterSeconds, bool lockAfter, const std::string& program);

// What `status` says about the service, in one line for a window.
std::string IdleStatusLine();

// The commands; each returns the exit code, and writes what it did (or one
// line saying why not) to stdout or stderr.
int IdleUse(const std::string& show, int afterSeconds, bool lockAfter);
int IdleOff();
int IdleStatusCommand();

}  // namespace show
