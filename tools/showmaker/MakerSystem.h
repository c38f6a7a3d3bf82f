// What showmaker asks of the system it runs on beyond showpack's core:
// PosixMakerSystem.cpp answers on Linux, Win32MakerSystem.cpp on Windows.
#pragma once

namespace show::maker {

// Gives the program's windows its icon (on Windows the icon among its
// resources; on Linux the desktop entry names it, so nothing is done).
void UseProgramIcon();

}  // namespace show::maker
