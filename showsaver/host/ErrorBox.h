// The error box of the full-screen show, drawn on the show's own window.
//
// A box in a window of its own would sit beneath the topmost show under a
// window manager, or hold the input in a modal loop where none runs: either
// way the user could neither read it nor leave. Drawn on the show's window,
// it is seen above everything the show covers, and the window keeps its
// input rules: the first key or the fourth mouse move still ends the show.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace show {

// What the box says below the message: how to leave.
extern const char* const SPressAKey;  // "Press a key to close."
// What a user does about a show file that cannot be read.
extern const char* const SRebuildTheShow;  // "Rebuild the show or copy it again."

// The box over the canvas's middle: a caption bar with caption, the error
// icon, text wrapped to the box's width, fileLine (when not empty: which
// file is at fault and what to do, ErrorFileLine) under it, and SPressAKey. Its size follows
// the canvas's height, and it never grows past the canvas. Caption and text
// are UTF-8, as every message; the canvas draws Windows-1252, so a character
// it lacks shows as '?' (the log and the system's boxes carry it whole).
// Returns the box's rectangle.
TRect DrawErrorBox(TCanvas& canvas, const std::string& caption, const std::string& text,
                   const std::string& fileLine = {});

// The line that names the file an error was met in, by its base name, and
// says what to do: "Vacances été.epi: Rebuild the show or copy it again."
// (with ", slide N" after the name where the slide is known). Empty when
// the error does not know its file.
std::string ErrorFileLine(const std::exception& e);

// text in lines no wider than width in the canvas's font: broken at spaces,
// and a word wider than a line on its own broken where it fills the line.
std::vector<std::string> WrapText(TCanvas& canvas, const std::string& text, int32_t width);

}  // namespace show
