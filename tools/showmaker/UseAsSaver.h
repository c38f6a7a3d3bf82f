// "Use as my screen saver" in the box after a build, on Linux: the idle
// minutes and the button that does what `showidle use NAME.scr --after Nm`
// does, then what the idle service says of itself, in one line kept up to
// date while the box is open. On Windows the system's own choice of screen
// saver applies, and the box gets nothing.
#pragma once

#include <string>

class Fl_Window;

namespace show::maker {

// Adds the row for the show at `scr` (an absolute path) to `box`, the window
// being built, at y, and makes the window that much taller; returns the y
// below the row. `idleProgram` is showidle's path, empty when there is none
// (the row then says so and the button is off).
int AddUseAsSaver(Fl_Window& box, int y, const std::string& scr, const std::string& idleProgram);

// showidle beside this program, else the first on PATH; empty when there is
// none.
std::string FindIdleProgram();

}  // namespace show::maker
