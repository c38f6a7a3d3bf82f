// Fills, pattern fills and unscaled copies of TCanvas: exact pixels, the
// pattern anchored at the surface's origin, clipping at every edge, and the
// operations an observer is told about.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/Graphics.h"
#include "tests/effects/RecordingObserver.h"

namespace show {
namespace {

using test::TDrawOp;
using test::TRecordingObserver;

// Pixel (x, y) of a picture made to tell pixels apart: 0x00RRGGBB with x in
// red, y in green and a tag in blue.
uint32_t Tagged(int32_t x, int32_t y, uint32_t tag) {
  return (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | (tag & 0xFF);
}

void Paint(TBitmap& b, int32_t w, int32_t h, uint32_t tag) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = Tagged(x, y, tag);
}

// Every pixel of the target against what it should hold.
void ExpectPixels(const TBitmap& b, const std::function<uint32_t(int32_t, int32_t)>& want) {
  int failures = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != want(x, y) && ++failures <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << b.Pixel(x, y) << ", wanted "
                      << want(x, y);
  EXPECT_EQ(failures, 0);
}

bool Inside(const TRect& r, int32_t x, int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

TEST(CanvasFill, SolidFillIsExactAndClippedAndReportsTheAskedRectangle) {
  TBitmap target;
  Paint(target, 7, 5, 1);
  TRecordingObserver rec;
  target.Canvas().SetObserver(&rec);
  target.Canvas().Brush.Color = static_cast<TColor>(0x00332211);  // 0x00BBGGRR
  const TRect asked = Rect(-3, 2, 4, 9);
  target.Canvas().FillRect(asked);
  ExpectPixels(target, [&](int32_t x, int32_t y) { return Inside(asked, x, y) ? 0x112233u : Tagged(x, y, 1); });
  EXPECT_EQ(rec.Ops, (std::vector<TDrawOp>{{TDrawKind::Fill, asked}}));
}

TEST(CanvasFill, EmptyAndOutsideRectanglesChangeNothing) {
  TBitmap target;
  Paint(target, 6, 4, 1);
  for (const TRect r : {Rect(2, 2, 2, 4), Rect(3, 1, 1, 3), Rect(6, 0, 9, 4), Rect(-5, -5, 0, 0), Rect(0, 4, 6, 9)})
    target.Canvas().FillRect(r);
  ExpectPixels(target, [](int32_t x, int32_t y) { return Tagged(x, y, 1); });
}

TEST(CanvasFill, SystemColoursComeFromTheTable) {
  TBitmap target;
  target.SetSize(2, 2);
  target.Canvas().Brush.Color = clBtnFace;
  target.Canvas().FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(target.Pixel(1, 1), 0xD4D0C8u);
}

// Pattern fills: pixel (x, y) takes pattern pixel (x mod pw, y mod ph),
// whatever the rectangle, for patterns smaller and larger than the target.
struct TPatternCase {
  int32_t PatternW, PatternH;
  TRect Fill;
};

class CanvasPatternFill : public ::testing::TestWithParam<TPatternCase> {};

TEST_P(CanvasPatternFill, AnchorsAtTheSurfaceOriginAndClips) {
  const TPatternCase c = GetParam();
  TBitmap target, pattern;
  Paint(target, 11, 7, 1);
  Paint(pattern, c.PatternW, c.PatternH, 2);
  TRecordingObserver rec;
  target.Canvas().SetObserver(&rec);
  target.Canvas().Brush.Bitmap = &pattern;
  target.Canvas().FillRect(c.Fill);
  ExpectPixels(target, [&](int32_t x, int32_t y) {
    return Inside(c.Fill, x, y) ? Tagged(x % c.PatternW, y % c.PatternH, 2) : Tagged(x, y, 1);
  });
  EXPECT_EQ(rec.Ops, (std::vector<TDrawOp>{{TDrawKind::PatternFill, c.Fill}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasPatternFill,
                         ::testing::Values(TPatternCase{3, 2, Rect(1, 1, 10, 6)},    // several tiles, offset start
                                           TPatternCase{3, 2, Rect(-4, -3, 5, 4)},   // clipped at top-left
                                           TPatternCase{4, 3, Rect(6, 5, 20, 30)},   // clipped at bottom-right
                                           TPatternCase{1, 1, Rect(0, 0, 11, 7)},    // one pixel everywhere
                                           TPatternCase{12, 8, Rect(0, 0, 11, 7)},   // larger than the target
                                           TPatternCase{12, 8, Rect(10, 6, 11, 7)},  // last pixel only
                                           TPatternCase{5, 7, Rect(4, 0, 6, 7)}));   // thin column across a seam

TEST(CanvasPatternFillEdges, AnEmptyPatternPaintsNothingButIsStillReported) {
  TBitmap target, pattern;
  Paint(target, 5, 5, 1);
  pattern.SetSize(0, 4);
  TRecordingObserver rec;
  target.Canvas().SetObserver(&rec);
  target.Canvas().Brush.Color = clWhite;
  target.Canvas().Brush.Bitmap = &pattern;
  target.Canvas().FillRect(Rect(0, 0, 5, 1));
  ExpectPixels(target, [](int32_t x, int32_t y) { return Tagged(x, y, 1); });
  EXPECT_EQ(rec.Ops, (std::vector<TDrawOp>{{TDrawKind::PatternFill, Rect(0, 0, 5, 1)}}));
}

TEST(CanvasPatternFillEdges, RemovingThePatternGivesThePlainBrushBack) {
  TBitmap target, pattern;
  Paint(target, 4, 4, 1);
  Paint(pattern, 2, 2, 2);
  target.Canvas().Brush.Color = clBlack;
  target.Canvas().Brush.Bitmap = &pattern;
  target.Canvas().FillRect(Rect(0, 0, 4, 4));
  target.Canvas().Brush.Bitmap = nullptr;
  target.Canvas().FillRect(Rect(0, 0, 2, 4));
  ExpectPixels(target, [](int32_t x, int32_t y) { return x < 2 ? 0u : Tagged(x % 2, y % 2, 2); });
}

// Draw: the whole graphic at its own size with its corner anywhere.
class CanvasDraw : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(CanvasDraw, CopiesExactlyTheVisiblePart) {
  const auto [cx, cy] = GetParam();
  TBitmap target, picture;
  Paint(target, 9, 6, 1);
  Paint(picture, 5, 4, 2);
  TRecordingObserver rec;
  target.Canvas().SetObserver(&rec);
  target.Canvas().Draw(cx, cy, picture);
  const TRect placed = Bounds(cx, cy, 5, 4);
  ExpectPixels(target, [&](int32_t x, int32_t y) {
    return Inside(placed, x, y) ? Tagged(x - cx, y - cy, 2) : Tagged(x, y, 1);
  });
  EXPECT_EQ(rec.Ops, (std::vector<TDrawOp>{{TDrawKind::Copy, placed}}));
}

INSTANTIATE_TEST_SUITE_P(Corners, CanvasDraw,
                         ::testing::Values(std::pair{0, 0}, std::pair{2, 1}, std::pair{-2, -1}, std::pair{-4, 3},
                                           std::pair{6, -3}, std::pair{7, 5}, std::pair{8, 5}, std::pair{9, 0},
                                           std::pair{0, 6}, std::pair{-5, 0}, std::pair{0, -4},
                                           std::pair{-100, -100}, std::pair{4, 2}));

TEST(CanvasDrawEdges, FarCornersDoNotOverflow) {
  TBitmap target, picture;
  Paint(target, 4, 4, 1);
  Paint(picture, 3, 3, 2);
  target.Canvas().Draw(INT_MAX - 1, 0, picture);
  target.Canvas().Draw(INT_MIN + 1, INT_MIN + 1, picture);
  ExpectPixels(target, [](int32_t x, int32_t y) { return Tagged(x, y, 1); });
}

TEST(CanvasDrawEdges, AnEmptyBitmapDrawsNothingAndAnEmptyTargetIsHarmless) {
  TBitmap target, picture, empty;
  Paint(target, 4, 4, 1);
  Paint(picture, 3, 3, 2);
  empty.SetSize(0, 0);
  target.Canvas().Draw(0, 0, empty);
  target.Canvas().StretchDraw(Rect(0, 0, 4, 4), empty);
  ExpectPixels(target, [](int32_t x, int32_t y) { return Tagged(x, y, 1); });
  empty.Canvas().Draw(0, 0, picture);
  empty.Canvas().FillRect(Rect(0, 0, 3, 3));
  empty.Canvas().StretchDraw(Rect(0, 0, 3, 3), picture);
}

}  // namespace
}  // namespace show
