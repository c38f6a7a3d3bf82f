// StretchDraw: the rectangle is filled exactly (right and bottom exclusive),
// flat colours stay exact, fine detail averages out on large shrinks, and
// smooth pictures agree with cairo's GOOD filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/Graphics.h"
#include "platform/Stretch.h"
#ifndef _WIN32
#include "platform/cairo/CairoSurface.h"
#endif
#include "tests/effects/RecordingObserver.h"

namespace show {
namespace {

void Fill(TBitmap& b, int32_t w, int32_t h, uint32_t pixel) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = pixel;
}

void Checkerboard(TBitmap& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = ((x + y) & 1) ? 0xFFFFFFu : 0u;
}

// A smooth picture: gradients and slow waves in each channel.
void Smooth(TBitmap& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
      const auto c = [](double t) { return static_cast<uint32_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255)); };
      b.ScanLine(y)[x] = c(u) << 16 | c(0.5 + 0.45 * std::sin(6.0 * u + 4.0 * v)) << 8 | c(v);
    }
}

int Channel(uint32_t p, int i) { return static_cast<int>((p >> (8 * i)) & 0xFF); }

int MaxDifference(const TBitmap& a, const TBitmap& b, const TRect& r) {
  int worst = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x)
      for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(Channel(a.Pixel(x, y), i) - Channel(b.Pixel(x, y), i)));
  return worst;
}

struct TSizeCase {
  int32_t SourceW, SourceH;
  TRect Dest;
};

class StretchFlat : public ::testing::TestWithParam<TSizeCase> {};

// The rectangle and nothing else is painted, exactly in the flat colour.
TEST_P(StretchFlat, FillsExactlyTheRectangleWithTheExactColour) {
  const TSizeCase c = GetParam();
  TBitmap target, picture;
  Fill(target, 40, 30, 0x102030);
  Fill(picture, c.SourceW, c.SourceH, 0xC86432);
  test::TRecordingObserver rec;
  target.Canvas().SetObserver(&rec);
  target.Canvas().StretchDraw(c.Dest, picture);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const bool in = x >= c.Dest.Left && x < c.Dest.Right && y >= c.Dest.Top && y < c.Dest.Bottom;
      ASSERT_EQ(target.Pixel(x, y), in ? 0xC86432u : 0x102030u) << x << ", " << y;
    }
  EXPECT_EQ(rec.Ops, (std::vector<test::TDrawOp>{{TDrawKind::Stretch, c.Dest}}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchFlat,
                         ::testing::Values(TSizeCase{5, 4, Rect(2, 3, 6, 8)},        // shrink one way, grow the other
                                           TSizeCase{300, 200, Rect(1, 1, 31, 21)},  // box pre-shrink
                                           TSizeCase{3, 2, Rect(0, 0, 40, 30)},      // enlargement
                                           TSizeCase{97, 13, Rect(-7, -3, 25, 19)},  // clipped top-left
                                           TSizeCase{64, 64, Rect(30, 20, 70, 60)},  // clipped bottom-right
                                           TSizeCase{1, 1, Rect(5, 5, 6, 6)},        // one pixel
                                           TSizeCase{401, 7, Rect(0, 10, 40, 11)}));  // one row

TEST(StretchQuality, SameSizeIsAnExactCopy) {
  TBitmap target, picture;
  Fill(target, 20, 20, 0);
  Smooth(picture, 13, 9);
  target.Canvas().StretchDraw(Bounds(3, 4, 13, 9), picture);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(target.Pixel(x + 3, y + 4), picture.Pixel(x, y));
}

TEST(StretchQuality, FineCheckerboardShrinksToEvenGrey) {
  // A 1920 x 1080 frame into a 150 x 113 preview: every output pixel is the
  // average of many source pixels, so no black or white pixel survives.
  TBitmap target, picture;
  Fill(target, 150, 113, 0);
  Checkerboard(picture, 1920, 1080);
  target.Canvas().StretchDraw(Rect(0, 0, 150, 113), picture);
  for (int32_t y = 0; y < 113; ++y)
    for (int32_t x = 0; x < 150; ++x)
      for (int i = 0; i < 3; ++i) ASSERT_NEAR(Channel(target.Pixel(x, y), i), 128, 4) << x << ", " << y;
}

TEST(StretchQuality, EnlargementKeepsTheCornersAndStaysWithinTheNeighbours) {
  TBitmap target, picture;
  Fill(target, 8, 8, 0);
  picture.SetSize(2, 2);
  picture.ScanLine(0)[0] = 0x000000;
  picture.ScanLine(0)[1] = 0xFF0000;
  picture.ScanLine(1)[0] = 0x00FF00;
  picture.ScanLine(1)[1] = 0x0000FF;
  target.Canvas().StretchDraw(Rect(0, 0, 8, 8), picture);
  EXPECT_EQ(target.Pixel(0, 0), 0x000000u);
  EXPECT_EQ(target.Pixel(7, 0), 0xFF0000u);
  EXPECT_EQ(target.Pixel(0, 7), 0x00FF00u);
  EXPECT_EQ(target.Pixel(7, 7), 0x0000FFu);
  // Red grows from left to right along the top row.
  for (int32_t x = 1; x < 8; ++x) EXPECT_GE(Channel(target.Pixel(x, 0), 2), Channel(target.Pixel(x - 1, 0), 2));
  EXPECT_NEAR(Channel(target.Pixel(3, 0), 2) + Channel(target.Pixel(4, 0), 2), 255, 2);
}

// A clipped stretch shows the same pixels as the visible part of the whole
// stretch: clipping must not change the mapping.
TEST(StretchQuality, ClippingKeepsTheMapping) {
  TBitmap big, small, picture;
  Smooth(picture, 157, 91);
  Fill(big, 120, 100, 0);
  Fill(small, 50, 40, 0);
  big.Canvas().StretchDraw(Rect(0, 0, 120, 100), picture);
  small.Canvas().StretchDraw(Rect(-30, -25, 90, 75), picture);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 50; ++x) ASSERT_EQ(small.Pixel(x, y), big.Pixel(x + 30, y + 25)) << x << ", " << y;
}

// Where cairo draws, our filter agrees with its GOOD filter.
#ifndef _WIN32
struct TCairoCase {
  int32_t SourceW, SourceH, DestW, DestH, Tolerance;
};

class StretchAgainstCairo : public ::testing::TestWithParam<TCairoCase> {};

TEST_P(StretchAgainstCairo, SmoothPicturesAgreeWithTheGoodFilter) {
  const TCairoCase c = GetParam();
  TBitmap picture, ours, cairo;
  Smooth(picture, c.SourceW, c.SourceH);
  Fill(ours, c.DestW, c.DestH, 0);
  Fill(cairo, c.DestW, c.DestH, 0);
  // Our own filter, also where the canvas hands enlargements to cairo.
  TSurface own = ours.Canvas().Surface();
  own.Native = nullptr;
  StretchPixels(picture.View(), own, Rect(0, 0, c.DestW, c.DestH));
  StretchPixelsCairo(picture.View(), cairo.Canvas().Surface(), Rect(0, 0, c.DestW, c.DestH));
  const int difference = MaxDifference(ours, cairo, Rect(0, 0, c.DestW, c.DestH));
  RecordProperty("MaxDifference", difference);
  EXPECT_LE(difference, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchAgainstCairo,
                         ::testing::Values(TCairoCase{1920, 1080, 1921, 1081, 2}, TCairoCase{1500, 1000, 960, 540, 3},
                                           TCairoCase{1920, 1080, 150, 113, 3}, TCairoCase{200, 150, 640, 480, 2}));
#endif

}  // namespace
}  // namespace show
