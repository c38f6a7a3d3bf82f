// Fills, copies and scaling of TCanvas. Fills and copies write the pixels
// directly, so they are exact; scaling is in Stretch.cpp.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Graphics.h"
#include "platform/Stretch.h"

namespace show {

namespace {

void MarkDirty(const TSurface& s, const TRect& r) {
  if (s.Native && !r.IsEmpty()) s.Native->EndDirect(r);
}

void FlushNative(const TSurface& s) {
  if (s.Native) s.Native->BeginDirect();
}

void FillSolid(const TSurface& s, const TRect& r, uint32_t pixel) {
  const size_t w = static_cast<size_t>(r.Width());
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint32_t* row = s.Bits + static_cast<ptrdiff_t>(y) * s.Stride + r.Left;
    std::fill_n(row, w, pixel);
  }
}

// Pixel (x, y) of r takes the pattern's pixel (x mod pw, y mod ph): each row
// is built from runs copied out of one pattern row. r lies inside the
// surface, so x and y are never negative. The remainders are taken once per
// fill and then stepped, since thin strips make many short rows.
void FillPattern(const TSurface& s, const TRect& r, const TPixelView& p) {
  const int32_t sx0 = r.Left % p.Width;
  const int32_t width = r.Width();
  const int32_t first = std::min(width, p.Width - sx0);  // the first run
  int32_t sy = r.Top % p.Height;
  const uint32_t* src = p.Bits + static_cast<ptrdiff_t>(sy) * p.Stride;
  uint32_t* dst = s.Bits + static_cast<ptrdiff_t>(r.Top) * s.Stride + r.Left;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    if (first <= 8) {
      // Thin columns (vertical strips and slats): a call per row costs more
      // than the copy.
      for (int32_t x = 0; x < first; ++x) dst[x] = src[sx0 + x];
    } else {
      std::memcpy(dst, src + sx0, static_cast<size_t>(first) * 4);
    }
    for (int32_t x = first; x < width; x += p.Width)
      std::memcpy(dst + x, src, static_cast<size_t>(std::min(width - x, p.Width)) * 4);
    dst += s.Stride;
    if (++sy == p.Height) {
      sy = 0;
      src = p.Bits;
    } else {
      src += p.Stride;
    }
  }
}

// The part of Bounds(x, y, w, h) on the surface, without overflow for
// corners far outside it.
TRect ClipBounds(const TSurface& s, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
  const int64_t r = std::min<int64_t>(static_cast<int64_t>(x) + w, s.Width);
  const int64_t b = std::min<int64_t>(static_cast<int64_t>(y) + h, s.Height);
  if (r <= l || b <= t) return {};
  return TRect{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b)};
}

// Bounds(x, y, w, h), with the far corner held to the int32 range.
TRect SaturatedBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
  const auto sat = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return TRect{x, y, sat(static_cast<int64_t>(x) + w), sat(static_cast<int64_t>(y) + h)};
}

// Copies the whole view with its top-left corner at (x, y), clipped.
void CopyView(const TSurface& s, int32_t x, int32_t y, const TPixelView& v) {
  const TRect dest = ClipBounds(s, x, y, v.Width, v.Height);
  if (dest.IsEmpty() || !v.Bits) return;
  const size_t bytes = static_cast<size_t>(dest.Width()) * 4;
  const ptrdiff_t sx = static_cast<ptrdiff_t>(dest.Left) - x, sy = static_cast<ptrdiff_t>(dest.Top) - y;
  for (int32_t dy = dest.Top; dy < dest.Bottom; ++dy) {
    const uint32_t* src = v.Bits + (sy + dy - dest.Top) * v.Stride + sx;
    uint32_t* dst = s.Bits + static_cast<ptrdiff_t>(dy) * s.Stride + dest.Left;
    std::memmove(dst, src, bytes);
  }
}

}  // namespace

void TCanvas::FillRect(const TRect& rect) {
  const TRect r = Intersect(rect, ClipRect());
  TBitmap* pattern = Brush.Bitmap;
  // A pattern without pixels paints nothing (it does not fall back to the
  // brush colour).
  const bool paints = !pattern || (pattern->Width() > 0 && pattern->Height() > 0 && pattern->View().Bits);
  if (!r.IsEmpty() && surface_.Bits && paints) {
    Prepare();
    FlushNative(surface_);
    if (pattern)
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
    Prepare();
    FlushNative(surface_);
    if (!graphic.DrawOnto(surface_, x, y)) CopyView(surface_, x, y, graphic.PixelsFor(w, h));
    MarkDirty(surface_, ClipBounds(surface_, x, y, w, h));
  }
  Notify(TDrawKind::Copy, SaturatedBounds(x, y, w, h));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) {
  const int32_t w = graphic.Width(), h = graphic.Height();
  if (w > 0 && h > 0 && !rect.IsEmpty() && surface_.Bits &&
      !Intersect(rect, ClipRect()).IsEmpty()) {
    Prepare();
    FlushNative(surface_);
    if (!graphic.StretchOnto(surface_, rect)) {
      const TPixelView v = graphic.PixelsFor(rect.Width(), rect.Height());
      if (v.Width == rect.Width() && v.Height == rect.Height())
        CopyView(surface_, rect.Left, rect.Top, v);
      else
        StretchPixels(v, surface_, rect);
    }
    MarkDirty(surface_, Intersect(rect, ClipRect()));
  }
  Notify(TDrawKind::Stretch, rect);
}

}  // namespace show
