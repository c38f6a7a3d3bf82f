// The error box of the full-screen show, drawn on the show's own window.
//
// A box in a window of its own would sit beneath the topmost show under a
// window manager, or hold the input in a modal loop where none runs: either
// way the user could neither read it nor leave. Drawn on the show's window,
// it is seen above everything the show covers, and the window keeps its
// input rules: the first key or the fourth mouse move still ends the show.
#pragma once

#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace show {

// What the box says below the message: how to leave.
extern const char* const SPressAKey;  // "Press a key to close."

// The box over the canvas's middle: a caption bar with caption, the error
// icon, text wrapped to the box's width, and SPressAKey. Its size follows
// the canvas's height, and it never grows past the canvas. Caption and text
// are UTF-8, as every message; the canvas draws Windows-1252, so a character
// it lacks shows as '?' (the log and the system's boxes carry it whole).
// Returns the box's rectangle.
TRect DrawErrorBox(TCanvas& canvas, const std::string& caption, const std::string& text);

// text in lines no wider than width in the canvas's font: broken at spaces,
// and a word wider than a line on its own broken where it fills the line.
std::vector<std::string> WrapText(TCanvas& canvas, const std::string& text, int32_t width);

}  // namespace show
