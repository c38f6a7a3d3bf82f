// The settings dialog of showsaver on Windows, for the program's entry.
#pragma once

namespace show {

// Creates the settings dialog as the program's main window, owned by
// SettingsParent, and runs the message loop until it closes. Errors that
// escape a handler get the standard error report; the loop goes on.
void RunWin32SettingsDialog(bool skipTaskbar);

}  // namespace show
