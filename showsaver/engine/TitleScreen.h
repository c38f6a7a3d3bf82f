// The show's text on its pictures: the title screen, painted once when the
// engine is created, and the caption of a slide, written over the composed
// frame. Both draw on a surface exactly as large as the screen (W x H) with
// the canvas's current brush colour as the band behind each line.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "showsaver/showfiles/SaverSettings.h"

namespace show {

// Paints the whole title bitmap: the background colour, Name + " Screen
// Saver" centred at Round(0.17 x H) in 24 pt bold italic lime, the lines of
// Description in 12 pt bold yellow from (Round(0.17 x W), Round(0.34 x H))
// every 49 pixels, and Url, Company and Copyright centred in 10 pt bold
// white at Round(0.75 x H) + 0, 16 and 32 (an empty one leaves its row
// blank). The face stays the canvas's own.
void RenderTitle(const TSaverSettings& settings, TBitmap& title);

// Writes the caption's lines onto the frame in the caption's font, at its
// placement (Position 0 to 5: top/bottom by left/centre/right, 16 pixels
// from the edges; any other value, negative ones included: the free point
// (X, Y)). An empty text draws nothing and leaves the font as it was. The
// frame's brush colour is the caller's (the show's background colour).
void DrawCaption(const TSlideCaption& caption, TBitmap& frame);

// Layout steps of a caption, for a text height h: lines follow each other
// every Round(1.5 x h) pixels, and a bottom caption of n lines starts at
// H - (n x h + Round((n - 1) x h x 0.5) + 16).
int32_t CaptionLineStep(int32_t h);
int32_t BottomCaptionTop(int32_t n, int32_t h, int32_t screenHeight);

}  // namespace show
