#include "platform/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace show {

// ---- Colours ---------------------------------------------------------------

namespace {
// The classic desktop scheme, by system colour index (COLOR_SCROLLBAR = 0 to
// COLOR_MENUBAR = 30), as 0x00RRGGBB. Indices beyond the table are black.
constexpr uint32_t kSystemColors[] = {
    0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8,
    0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x000080, 0xA6CAF0, 0xC0C0C0, 0x0A246A, 0xD4D0C8,
};
}  // namespace

uint32_t ColorToPixel(TColor color) {
  const uint32_t c = static_cast<uint32_t>(color);
  if (c & 0x80000000u) {
    const uint32_t index = c & 0xFFu;
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0;
  }
  // 0x00BBGGRR to 0x00RRGGBB.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

int32_t EmPixels(int32_t points) {
  int64_t p = points == 0 ? 8 : std::llabs(static_cast<int64_t>(points));
  // p x 96 / 72 = p x 4 / 3 is never an exact half: round to nearest.
  const int64_t px = (p * 4 + 1) / 3;
  if (px < 1) return 1;
  if (px > kMaxEmPixels) return kMaxEmPixels;
  return static_cast<int32_t>(px);
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return {};
  return r;
}

// ---- TBitmap ---------------------------------------------------------------

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>()) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t w, int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width_ && h == height_) return;
  std::unique_ptr<TNativeSurface> native;
  uint32_t* bits = nullptr;
  int32_t stride = 0;
  if (w > 0 && h > 0) {
    native = NewNativeSurface(w, h, bits, stride);
    // New pixels are black; keep the common part of the old picture.
    const int32_t cw = std::min(w, width_), ch = std::min(h, height_);
    native->BeginDirect();
    if (native_) native_->BeginDirect();
    for (int32_t y = 0; y < ch; ++y)
      std::memcpy(bits + static_cast<ptrdiff_t>(y) * stride, bits_ + static_cast<ptrdiff_t>(y) * stride_,
                  static_cast<size_t>(cw) * 4);
    native->EndDirect(Rect(0, 0, cw, ch));
  }
  // A bitmap of one zero side still reports the other side.
  TNativeSurface* const view = native.get();
  native_ = std::move(native);
  bits_ = bits;
  width_ = w;
  height_ = h;
  stride_ = stride;
  canvas_->SetSurface(TSurface{bits_, view ? width_ : 0, view ? height_ : 0, stride_, view});
}

}  // namespace show
