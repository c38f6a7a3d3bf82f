// Scaling of pixels into a rectangle of a surface.
//
// StretchPixels is the canvas's filter. Shrinks: a box pre-shrink by a whole
// factor per axis (so that at most a halving is left), then bilinear
// interpolation to the exact size, all in integer arithmetic. Enlargements
// (no axis shrinks) go to the surface's native face when it scales them
// (cairo's GOOD filter, which is plain bilinear there too and has the faster
// vector path); otherwise our own bilinear does them. It never reads the
// surface, and a flat colour stays exactly that colour.
#pragma once

#include "platform/Graphics.h"

namespace show {

// Scales the whole source into dest (right and bottom exclusive) on the
// surface, clipped to the surface. Only the visible part is computed, with
// the mapping of the whole of dest.
void StretchPixels(const TPixelView& source, const TSurface& surface, const TRect& dest);

// The rows of a picture handed to the filter one at a time, so that a
// decoder can produce them as they are needed instead of holding them all.
class TRowSource {
 public:
  virtual ~TRowSource() = default;
  // Row y, Width pixels of 0x00RRGGBB, valid until the next call. The
  // filter asks for rows in order: y never decreases from one call to the
  // next.
  virtual const uint32_t* Row(int32_t y) = 0;
};

// The same filter over a picture of width x height given row by row: the
// pixels are those StretchPixels makes from the same rows, except that an
// enlargement is never handed to the native surface.
void StretchRows(TRowSource& source, int32_t width, int32_t height, const TSurface& surface, const TRect& dest);

}  // namespace show
