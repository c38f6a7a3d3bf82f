// Scaling of pixels into a rectangle of a surface.
#pragma once

#include "platform/Graphics.h"

namespace show {

// Scales the whole source into dest (right and bottom exclusive) on the
// surface, clipped to the surface.
void StretchPixels(const TPixelView& source, const TSurface& surface, const TRect& dest);

}  // namespace show
