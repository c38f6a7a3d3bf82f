// Scaling of pixels into a rectangle of a surface.
//
// StretchPixels is the canvas's filter: a box pre-shrink by a whole factor
// per axis (so that at most a halving is left), then bilinear interpolation
// to the exact size, all in integer arithmetic. It never reads the surface,
// and a flat colour stays exactly that colour. StretchPixelsCairo does the
// same job with cairo's GOOD filter; it is kept for comparison (benchmarks
// and tests), the canvas does not use it.
#pragma once

#include "platform/Graphics.h"

namespace show {

// Scales the whole source into dest (right and bottom exclusive) on the
// surface, clipped to the surface. Only the visible part is computed, with
// the mapping of the whole of dest.
void StretchPixels(const TPixelView& source, const TSurface& surface, const TRect& dest);

// The same with cairo's GOOD filter (needs surface.Cairo).
void StretchPixelsCairo(const TPixelView& source, const TSurface& surface, const TRect& dest);

}  // namespace show
