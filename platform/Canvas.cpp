// Fills, copies and scaling of TCanvas. Fills and copies write the pixels
// directly, so they are exact; scaling is in Stretch.cpp.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "platform/Graphics.h"
#include "platform/Stretch.h"

namespace show {

namespace {

void MarkDirty(const TSurface& s, const TRect& r) {
  if (s.Cairo && !r.IsEmpty()) cairo_surface_mark_dirty_rectangle(s.Cairo, r.Left, r.Top, r.Width(), r.Height());
}

void FlushCairo(const TSurface& s) {
  if (s.Cairo) cairo_surface_flush(s.Cairo);
}

void FillSolid(const TSurface& s, const TRect& r, uint32_t pixel) {
  const size_t w = static_cast<size_t>(r.Width());
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint32_t* row = s.Bits + static_cast<ptrdiff_t>(y) * s.Stride + r.Left;
    std::fill_n(row, w, pixel);
  }
}

// Pixel (x, y) of r takes the pattern's pixel (x mod pw, y mod ph): each row
// is built from runs copied out of one pattern row.
void FillPattern(const TSurface& s, const TRect& r, const TPixelView& p) {
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const uint32_t* src = p.Bits + static_cast<ptrdiff_t>(y % p.Height) * p.Stride;
    uint32_t* dst = s.Bits + static_cast<ptrdiff_t>(y) * s.Stride;
    int32_t x = r.Left;
    while (x < r.Right) {
      const int32_t sx = x % p.Width;
      const int32_t n = std::min(r.Right - x, p.Width - sx);
      std::memcpy(dst + x, src + sx, static_cast<size_t>(n) * 4);
      x += n;
    }
  }
}

// Copies the whole view with its top-left corner at (x, y), clipped.
void CopyView(const TSurface& s, int32_t x, int32_t y, const TPixelView& v) {
  const TRect dest = Intersect(Bounds(x, y, v.Width, v.Height), TRect{0, 0, s.Width, s.Height});
  if (dest.IsEmpty() || !v.Bits) return;
  const size_t bytes = static_cast<size_t>(dest.Width()) * 4;
  for (int32_t dy = dest.Top; dy < dest.Bottom; ++dy) {
    const uint32_t* src = v.Bits + static_cast<ptrdiff_t>(dy - y) * v.Stride + (dest.Left - x);
    uint32_t* dst = s.Bits + static_cast<ptrdiff_t>(dy) * s.Stride + dest.Left;
    std::memmove(dst, src, bytes);
  }
}

}  // namespace

void TCanvas::FillRect(const TRect& rect) {
  const TRect r = Intersect(rect, ClipRect());
  TBitmap* pattern = Brush.Bitmap;
  const bool usePattern = pattern && pattern->Width() > 0 && pattern->Height() > 0;
  if (!r.IsEmpty() && surface_.Bits) {
    FlushCairo(surface_);
    if (usePattern)
      FillPattern(surface_, r, pattern->View());
    else
      FillSolid(surface_, r, ColorToPixel(Brush.Color));
    MarkDirty(surface_, r);
  }
  Notify(pattern ? TDrawKind::PatternFill : TDrawKind::Fill, rect);
}

void TCanvas::Draw(int32_t x, int32_t y, TGraphic& graphic) {
  const int32_t w = graphic.Width(), h = graphic.Height();
  if (w > 0 && h > 0 && surface_.Bits) {
    const TPixelView v = graphic.PixelsFor(w, h);
    FlushCairo(surface_);
    CopyView(surface_, x, y, v);
    MarkDirty(surface_, Intersect(Bounds(x, y, w, h), ClipRect()));
  }
  Notify(TDrawKind::Copy, Bounds(x, y, w, h));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) {
  const int32_t w = graphic.Width(), h = graphic.Height();
  if (w > 0 && h > 0 && !rect.IsEmpty() && surface_.Bits &&
      !Intersect(rect, ClipRect()).IsEmpty()) {
    const TPixelView v = graphic.PixelsFor(rect.Width(), rect.Height());
    FlushCairo(surface_);
    if (v.Width == rect.Width() && v.Height == rect.Height())
      CopyView(surface_, rect.Left, rect.Top, v);
    else
      StretchPixels(v, surface_, rect);
    MarkDirty(surface_, Intersect(rect, ClipRect()));
  }
  Notify(TDrawKind::Stretch, rect);
}

}  // namespace show
