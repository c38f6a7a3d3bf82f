// What showpack asks of the system it runs on: paths from UTF-8 text, its
// arguments and its own folder, the terminal, file-name patterns, the
// programs a show is given, and the clean-up of an interrupted build.
// PosixShowSystem.cpp answers on Linux, Win32ShowSystem.cpp on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FilePath.h"
#include "tools/showpack/ShowProgress.h"

namespace show::pack {

// ---- Paths ---------------------------------------------------------------------
// Every path of the tool is UTF-8 text, made a std::filesystem path and back
// by these two.

using show::PathOf;
using show::Utf8Of;

// ---- The program ---------------------------------------------------------------

// The arguments after the program's own name, as UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the UTF-8 text the program writes readable on a console (Linux
// terminals read UTF-8 already). For the program's entry, before any output.
void PrepareConsole();

// Whether standard error is a terminal (on Windows a console), where a build
// shows its progress; `line` says how to draw on it.
bool ErrorsToTerminal(TTerminalLine& line);

// One way to make the show at `scr` (an absolute path) the desktop's screen
// saver: what takes it, and the line or command to give there.
struct TSaverUse {
  std::string Where;
  std::string Line;
};
std::vector<TSaverUse> SaverUses(const std::string& scr);

// The lines that tell the user at the terminal the same.
std::string SaverUseLines(const std::string& scr);

// ---- The show's programs ---------------------------------------------------------

// The saver and the uninstaller as they lie beside showpack: "showsaver" and
// "showuninst" on Linux, "showsaver.scr" and "showuninst.exe" on Windows.
extern const char* const SaverProgram;
extern const char* const UninstallerProgram;

// Whether a show holds copies of the programs (Windows, where the system
// starts NAME.scr as a program file of its own) rather than links to the
// installed ones (Linux).
extern const bool ShowCopiesPrograms;

// Whether the file may be started as a program (Linux: it has the right to
// be executed; Windows: every file).
bool IsRunnable(const std::string& path);

// ---- Patterns ------------------------------------------------------------------

// The regular files whose paths match the pattern: *, ? and [...] in any of
// its parts, a name starting with '.' matched only by a part that starts
// with '.' (on Windows letters compared without regard to case). In no
// particular order; empty when none matches.
std::vector<std::string> MatchingFiles(const std::string& pattern);

// ---- Interrupted builds --------------------------------------------------------
// The temporary files of a build in progress are removed when the user
// interrupts it (Ctrl+C, or on Linux SIGTERM and SIGHUP).

// Remembers a temporary file; returns its slot, or -1 when none is free.
int RememberTemp(const std::string& path);
// Forgets the file of a slot (-1: none).
void ForgetTemp(int slot);

// While the object lives, an interrupt waits, so that none comes between a
// temporary file's creation and its being remembered.
class TInterruptsHeld {
 public:
  TInterruptsHeld();
  ~TInterruptsHeld();
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;
};

// Raises EShowPack when the user asked the build to stop and the build is
// to end itself: on Windows an interrupt arrives on a thread of its own and
// cannot remove a file the build holds open. Nothing on Linux, where the
// signal's handler removes the files.
void CheckInterrupted();

}  // namespace show::pack
