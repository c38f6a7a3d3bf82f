// Scaling of pixels into a rectangle of a surface.
//
// StretchPixels is the canvas's filter. Shrinks: a box pre-shrink by a whole
// factor per axis (so that at most a halving is left), then bilinear
// interpolation to the exact size, all in integer arithmetic. Enlargements
// (no axis shrinks) on a surface with a cairo face: cairo's GOOD filter,
// which is plain bilinear there too and has the faster vector path; without
// a cairo face our own bilinear does them. It never reads the surface, and
// a flat colour stays exactly that colour. StretchPixelsCairo is cairo's
// GOOD filter for every scale, kept for comparison in benchmarks and tests.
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
