// The user's choice of screen saver (SCRNSAVE.EXE in the user's
// "Control Panel\Desktop" key), as far as removing a show touches it: once a
// show's NAME.scr is gone, a choice that names it would leave the system
// without a saver while the settings still show one.
#pragma once

#include <optional>
#include <string>

namespace show {

// The text of the user's SCRNSAVE.EXE; none when it is missing or empty.
std::optional<std::string> ChosenSaver();

// Whether the text names the program file scr (UTF-8): the same file when
// both can be opened (short and long names, case and '/' alike), else the
// same long path without regard to case, after environment variables are
// expanded.
bool NamesProgram(const std::string& chosen, const std::string& scr);

// Deletes SCRNSAVE.EXE, as the system's "(None)" leaves it, while it still
// holds the text chosen; another choice made meanwhile stays. False when
// the value stays for another reason.
bool ForgetChosenSaver(const std::string& chosen);

}  // namespace show
