// The settings dialog of showsaver on Windows, for the program's entry.
#pragma once

#include "platform/Desktop.h"

namespace show {

// Creates the settings dialog as the program's main window, owned by owner
// (none when 0), and runs the message loop until it closes. Errors that
// escape a handler get the standard error report; the loop goes on.
void RunWin32SettingsDialog(TWindowId owner, bool skipTaskbar);

}  // namespace show
