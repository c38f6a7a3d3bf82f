// The canvas's scaling filter: box pre-shrink, then bilinear.
//
// Per axis, a source of s pixels drawn into d pixels is first reduced by the
// whole factor f = s div d (when that is 2 or more) to i = s div f pixels,
// each the plain average of a box of f or f + 1 source pixels. What is left
// is a factor between 1 and 2 (or an enlargement), done by bilinear
// interpolation with 8-bit weights. Every source pixel thus counts in a
// large shrink (no nearest-neighbour shimmer on a 1920 -> 150 preview).
// Enlargements are handed to the native surface when it has a faster filter:
// cairo's GOOD filter is the same bilinear there, with a faster vector path (about
// 0.7 ms against our 2 ms for 1920 x 1080 -> 1921 x 1081), while for
// shrinks GOOD becomes a many-tap convolution 6 to 15 times slower than this.
//
// Work is done one output row at a time: the intermediate rows are made and
// interpolated horizontally on demand (two are kept, as rows advance
// monotonically; SSE2 where the machine has it), then two of them are
// blended vertically byte by byte into the surface. The vertical blend and
// the box sums are plain loops over bytes that the compiler vectorises.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "platform/Stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Cancel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace show {

namespace {

// One axis of the mapping: for each visible output index its intermediate
// index and the weight (0..256) of the next intermediate pixel.
struct TAxis {
  int32_t Source = 0;        // source pixels
  int32_t Factor = 1;        // whole pre-shrink factor
  int32_t Inter = 0;         // intermediate pixels: Source div Factor
  std::vector<int32_t> Index;
  std::vector<uint16_t> Weight;

  // First source pixel of intermediate pixel i (i = Inter gives Source).
  int32_t BoxStart(int32_t i) const {
    return static_cast<int32_t>(static_cast<int64_t>(i) * Source / Inter);
  }
};

// dest is the whole output length, [first, last) the visible part of it.
// With pairs, an index is always followed by another intermediate pixel
// (the last one is reached as index n - 2 with the full weight 256), so that
// the two can be loaded together; otherwise the weight is 0 there.
TAxis MakeAxis(int32_t source, int32_t dest, int32_t first, int32_t last, bool pairs) {
  TAxis a;
  a.Source = source;
  a.Factor = std::max(1, source / dest);
  a.Inter = source / a.Factor;
  a.Index.resize(static_cast<size_t>(last - first));
  a.Weight.resize(static_cast<size_t>(last - first));
  const int64_t n = a.Inter;
  for (int32_t o = first; o < last; ++o) {
    // Centre of output pixel o in intermediate pixels, minus one half, in
    // 16.16 fixed point: ((2o + 1) n / 2d - 1/2).
    const int64_t u = ((2 * static_cast<int64_t>(o) + 1) * n * 65536) / (2 * static_cast<int64_t>(dest)) - 32768;
    int64_t i0 = u >> 16;  // floor, also below zero
    uint32_t w = static_cast<uint32_t>((u & 0xFFFF) + 128) >> 8;  // 0..256
    if (i0 < 0) {
      i0 = 0;
      w = 0;
    } else if (i0 >= n - 1) {
      i0 = n - 1;
      w = 0;
    } else if (w == 256) {
      ++i0;
      w = 0;
    }
    if (pairs && i0 == n - 1 && n >= 2) {
      i0 = n - 2;
      w = 256;
    }
    a.Index[o - first] = static_cast<int32_t>(i0);
    a.Weight[o - first] = static_cast<uint16_t>(w);
  }
  return a;
}

// 0x00RRGGBB spread over four 16-bit lanes (B, R, G, 0) and back.
inline uint64_t Spread(uint32_t p) {
  const uint64_t q = p;
  return (q | (q << 24)) & 0x00FF00FF00FF00FFull;
}
inline uint32_t Gather(uint64_t q) {
  return static_cast<uint32_t>((q & 0xFF00FF) | ((q >> 24) & 0xFF00));
}

class TStretcher {
 public:
  TStretcher(TRowSource& src, int32_t srcWidth, int32_t srcHeight, const TSurface& surface, const TRect& dest,
             const TRect& visible)
      : src_(src), srcWidth_(srcWidth), surface_(surface), vis_(visible) {
    ax_ = MakeAxis(srcWidth, dest.Width(), visible.Left - dest.Left, visible.Right - dest.Left, true);
    ay_ = MakeAxis(srcHeight, dest.Height(), visible.Top - dest.Top, visible.Bottom - dest.Top, false);
#if defined(__SSE2__)
    // Per output pixel the eight 16-bit weights of its two source pixels.
    weights_.resize(ax_.Weight.size() * 8);
    for (size_t x = 0; x < ax_.Weight.size(); ++x)
      for (int c = 0; c < 4; ++c) {
        weights_[8 * x + c] = static_cast<uint16_t>(256 - ax_.Weight[x]);
        weights_[8 * x + 4 + c] = ax_.Weight[x];
      }
#endif
    const size_t vw = static_cast<size_t>(visible.Width());
    for (auto& slot : slots_) slot.Pixels.resize(vw);
    if (ax_.Factor > 1 || ay_.Factor > 1) {
      acc_.resize(static_cast<size_t>(srcWidth) * 4);
      inter_.resize(static_cast<size_t>(ax_.Inter));
    }
  }

  void Run() {
    const size_t vw = static_cast<size_t>(vis_.Width());
    for (int32_t y = vis_.Top; y < vis_.Bottom; ++y) {
      if ((y & 31) == 0) CheckCancel();  // a worker that composes may be asked to stop
      const int32_t iy = ay_.Index[y - vis_.Top];
      const uint32_t w = ay_.Weight[y - vis_.Top];
      uint32_t* out = surface_.Bits + static_cast<ptrdiff_t>(y) * surface_.Stride + vis_.Left;
      const uint32_t* a = Row(iy);
      if (w == 0) {
        std::memcpy(out, a, vw * 4);
        continue;
      }
      pinned_ = iy;
      const uint32_t* b = Row(iy + 1);
      pinned_ = -1;
      Blend(reinterpret_cast<uint8_t*>(out), reinterpret_cast<const uint8_t*>(a),
            reinterpret_cast<const uint8_t*>(b), vw * 4, w);
    }
  }

 private:
  struct TSlot {
    int32_t Index = -1;
    std::vector<uint32_t> Pixels;
  };

  // out = (a (256 - w) + b w + 128) / 256, per byte.
  static void Blend(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b, size_t n,
                    uint32_t w) {
    const uint16_t wb = static_cast<uint16_t>(w), wa = static_cast<uint16_t>(256 - w);
    for (size_t i = 0; i < n; ++i)
      out[i] = static_cast<uint8_t>((static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128)) >> 8);
  }

  // Intermediate row iy, interpolated horizontally to the visible columns.
  const uint32_t* Row(int32_t iy) {
    for (auto& slot : slots_)
      if (slot.Index == iy) return slot.Pixels.data();
    // Keep the row the caller still holds.
    TSlot& slot = slots_[0].Index == pinned_ ? slots_[1] : slots_[1].Index == pinned_ ? slots_[0] : slots_[next_];
    next_ = &slot == &slots_[0] ? 1 : 0;
    slot.Index = iy;
    const uint32_t* line = IntermediateRow(iy);
    uint32_t* out = slot.Pixels.data();
    const int32_t* index = ax_.Index.data();
    const uint16_t* weight = ax_.Weight.data();
    const size_t vw = slot.Pixels.size();
    size_t x = 0;
#if defined(__SSE2__)
    if (ax_.Inter >= 2) {
      // Two output pixels per round: each loads its pixel pair, multiplies
      // the 16-bit channels by the weights and adds the two halves.
      const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
      const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
      const __m128i* w8 = reinterpret_cast<const __m128i*>(weights_.data());
      for (; x + 2 <= vw; x += 2) {
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + index[x]));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + index[x + 1]));
        const __m128i m0 = _mm_mullo_epi16(_mm_unpacklo_epi8(p0, zero), _mm_loadu_si128(w8 + x));
        const __m128i m1 = _mm_mullo_epi16(_mm_unpacklo_epi8(p1, zero), _mm_loadu_si128(w8 + x + 1));
        __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1)), half);
        sum = _mm_srli_epi16(sum, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(_mm_packus_epi16(sum, sum), rgb));
      }
    }
#endif
    const int32_t last = ax_.Inter - 1;
    for (; x < vw; ++x) {
      const int32_t i0 = index[x];
      const uint32_t w = weight[x];
      if (w == 0) {
        out[x] = line[i0] & 0xFFFFFF;
        continue;
      }
      const uint64_t pa = Spread(line[i0]), pb = Spread(line[std::min(i0 + 1, last)]);
      out[x] = Gather(((pa * (256 - w) + pb * w + 0x0080008000800080ull) >> 8) & 0x00FF00FF00FF00FFull);
    }
    return out;
  }

  // Row iy of the pre-shrunk picture (the source row itself when there is
  // no pre-shrink). Source rows are asked for in order: the intermediate
  // rows are, and each covers the rows after the previous one's.
  const uint32_t* IntermediateRow(int32_t iy) {
    if (ax_.Factor == 1 && ay_.Factor == 1) return src_.Row(iy);
    const int32_t r0 = ay_.BoxStart(iy), r1 = ay_.BoxStart(iy + 1);
    const size_t n = static_cast<size_t>(srcWidth_) * 4;
    uint32_t* __restrict acc = acc_.data();
    std::fill(acc_.begin(), acc_.end(), 0u);
    for (int32_t r = r0; r < r1; ++r) {
      const uint8_t* __restrict row = reinterpret_cast<const uint8_t*>(src_.Row(r));
      for (size_t i = 0; i < n; ++i) acc[i] += row[i];
    }
    const uint32_t rows = static_cast<uint32_t>(r1 - r0);
    for (int32_t ix = 0; ix < ax_.Inter; ++ix) {
      const int32_t c0 = ax_.BoxStart(ix), c1 = ax_.BoxStart(ix + 1);
      uint32_t s0 = 0, s1 = 0, s2 = 0;
      for (int32_t c = c0; c < c1; ++c) {
        s0 += acc[4 * c];
        s1 += acc[4 * c + 1];
        s2 += acc[4 * c + 2];
      }
      const uint32_t count = rows * static_cast<uint32_t>(c1 - c0), half = count / 2;
      // Byte order of 0x00RRGGBB in memory on a little-endian machine: B, G, R.
      inter_[ix] = ((s2 + half) / count) << 16 | ((s1 + half) / count) << 8 | ((s0 + half) / count);
    }
    return inter_.data();
  }

  TRowSource& src_;
  int32_t srcWidth_;
  const TSurface& surface_;
  TRect vis_;
  TAxis ax_, ay_;
  TSlot slots_[2];
  int next_ = 0;
  int32_t pinned_ = -1;
  std::vector<uint32_t> acc_;
  std::vector<uint32_t> inter_;
  std::vector<uint16_t> weights_;
};

// The rows of pixels in memory.
class TViewRows : public TRowSource {
 public:
  explicit TViewRows(const TPixelView& v) : v_(v) {}
  const uint32_t* Row(int32_t y) override { return v_.Bits + static_cast<ptrdiff_t>(y) * v_.Stride; }

 private:
  const TPixelView& v_;
};

}  // namespace

void StretchPixels(const TPixelView& source, const TSurface& surface, const TRect& dest) {
  if (!source.Bits || source.Width <= 0 || source.Height <= 0 || !surface.Bits) return;
  const TRect visible = Intersect(dest, TRect{0, 0, surface.Width, surface.Height});
  if (visible.IsEmpty()) return;
  // Enlargements (the engine's 1920 x 1080 -> 1921 x 1081 on every slide)
  // go to the native surface where it has a faster filter of the same kind
  // (cairo's GOOD is plain bilinear there, with a vector path); shrinks stay
  // with ours.
  if (surface.Native && dest.Width() >= source.Width && dest.Height() >= source.Height &&
      surface.Native->ScaleUp(source, dest))
    return;
  TViewRows rows(source);
  TStretcher(rows, source.Width, source.Height, surface, dest, visible).Run();
}

void StretchRows(TRowSource& source, int32_t width, int32_t height, const TSurface& surface, const TRect& dest) {
  if (width <= 0 || height <= 0 || !surface.Bits) return;
  const TRect visible = Intersect(dest, TRect{0, 0, surface.Width, surface.Height});
  if (visible.IsEmpty()) return;
  TStretcher(source, width, height, surface, dest, visible).Run();
}

}  // namespace show
