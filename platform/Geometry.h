// Rectangles of the platform layer: TRect, the two ways to make one, and the
// common part of two.
#pragma once

#include <cstdint>

namespace show {

// The pixels with Left <= x < Right and Top <= y < Bottom.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
constexpr TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) { return {l, t, l + w, t + h}; }
// The common part of two rectangles (empty when they do not meet).
TRect Intersect(const TRect& a, const TRect& b);

}  // namespace show
