// A JPEG drawn at the size it is shown at: fitted pictures decoded at a
// reduced scale and scaled as their rows come, pictures at their own size
// decoded only where they land on the surface. Checked against what a full
// decode followed by the canvas's filter makes, on photograph-sized
// pictures made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Jpeg.h"
#include "platform/Stretch.h"
#include "samples/Pictures.h"

using namespace show;
using namespace show::test;

namespace {

// A detailed picture like a photograph: smooth light, a textured ground
// with grain, and hard-edged fine lines and lettering-like strokes, the
// detail a reduced decode treats differently from a full one.
uint32_t Photograph(int32_t x, int32_t y) {
  // Grain in cells of two or three pixels, as a camera's noise reduction
  // and demosaicing leave it, never single-pixel noise.
  uint32_t n = static_cast<uint32_t>(x / 3) * 2654435761u ^ static_cast<uint32_t>(y / 2) * 40503u;
  n = (n >> 13 ^ n) * 0x5bd1e995u;
  const int grain = static_cast<int>((n >> 24) & 0x0F) - 8;
  const double fx = x / 4000.0, fy = y / 3000.0;
  int r = static_cast<int>(90 + 120 * fx + 30 * std::sin(fy * 17.0));
  int g = static_cast<int>(60 + 150 * fy + 25 * std::sin((fx + fy) * 23.0));
  int b = static_cast<int>(140 + 80 * std::cos(fx * 11.0) - 60 * fy);
  if ((x / 3) % 41 == 0 || (y / 2) % 53 == 0) r = g = b = 250;        // thin bright lines
  if (x % 200 < 120 && y % 150 < 90 && x % 24 < 5) r = g = b = 15;    // lettering-like strokes
  auto clamp = [](int v) { return static_cast<uint32_t>(std::min(255, std::max(0, v))); };
  return clamp(r + grain) << 16 | clamp(g + grain) << 8 | clamp(b + grain);
}

const Bytes& PhotoJpeg(TJpegKind kind) {
  static const Bytes baseline = MakeJpeg(4000, 3000, Photograph, TJpegKind::Baseline, 90);
  static const Bytes progressive = MakeJpeg(4000, 3000, Photograph, TJpegKind::Progressive, 90);
  return kind == TJpegKind::Progressive ? progressive : baseline;
}

void Load(TJPEGImage& jpeg, const Bytes& file) { jpeg.LoadFromMemory(file.data(), file.size()); }

struct TDiff {
  int Max = 0;
  int P99 = 0;  // 99 in 100 channel values differ by no more
  double Mean = 0;
};

// Per channel, over the rectangle.
TDiff Compare(const TBitmap& a, const TBitmap& b, const TRect& r) {
  std::vector<uint64_t> count(256);
  uint64_t sum = 0, all = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x)
      for (int s = 0; s < 24; s += 8) {
        const int e = std::abs(static_cast<int>(a.Pixel(x, y) >> s & 0xFF) - static_cast<int>(b.Pixel(x, y) >> s & 0xFF));
        ++count[static_cast<size_t>(e)];
        sum += static_cast<uint64_t>(e);
        ++all;
      }
  TDiff d;
  if (!all) return d;
  d.Mean = static_cast<double>(sum) / static_cast<double>(all);
  uint64_t upTo = 0;
  for (int e = 0; e < 256; ++e) {
    if (!count[static_cast<size_t>(e)]) continue;
    d.Max = e;
    if (upTo * 100 < all * 99) d.P99 = e;
    upTo += count[static_cast<size_t>(e)];
  }
  return d;
}

bool Same(const TBitmap& a, const TBitmap& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// A surface of w x h painted grey, so that what a draw leaves alone shows.
void Prepare(TBitmap& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  b.Canvas().Brush.Color = static_cast<TColor>(0x808080);
  b.Canvas().FillRect(b.Canvas().ClipRect());
}

// Until now a fitted picture was decoded at 1/8, 2/8, 4/8 or 8/8, the
// smallest of these that covers the area, and the canvas's filter did the
// rest. Where the new choice is the same scale the pixels are the same.
// Where it is one of the scales between, the library's reduced inverse
// transform drops the finest detail a little differently from a full
// decode and our box pre-shrink: on this picture the mean difference per
// channel is about 3 and 99 in 100 channel values stay within about 40 of
// the old pixels. The largest single differences (near 140) sit on the
// 3-pixel bright lines, which the old way's plain bilinear shrink of a full
// decode (no pre-shrink below a factor of 2) itself thins unevenly; they
// are not bounded here.
constexpr double kMeanTolerance = 5.0;
constexpr int kP99Tolerance = 48;

// The scale the old choice took: the smallest of 1/8, 2/8, 4/8 and 8/8 that
// covers the area.
int OldScale(int32_t w, int32_t h, const TRect& dest) {
  for (int m : {1, 2, 4})
    if ((w * m + 7) / 8 >= dest.Width() && (h * m + 7) / 8 >= dest.Height()) return m;
  return 8;
}

struct TFitCase {
  const char* Name;
  TJpegKind Kind;
  TRect Dest;  // on a surface of 3840 x 2160
  int Num;     // the scale the decode takes now
};

class JpegFitted : public testing::TestWithParam<TFitCase> {};

TEST_P(JpegFitted, StaysCloseToTheOldDecode) {
  const TFitCase& c = GetParam();
  TJPEGImage old, fitted;
  Load(old, PhotoJpeg(c.Kind));
  Load(fitted, PhotoJpeg(c.Kind));
  ASSERT_EQ(fitted.ScaleFor(c.Dest.Width(), c.Dest.Height()), c.Num);

  TBitmap before, after;
  Prepare(before, 3840, 2160);
  Prepare(after, 3840, 2160);
  const int oldNum = OldScale(4000, 3000, c.Dest);
  StretchPixels(old.PixelsFor(4000 * oldNum / 8, 3000 * oldNum / 8), before.Canvas().Surface(), c.Dest);
  after.Canvas().StretchDraw(c.Dest, fitted);

  const TRect shown = Intersect(c.Dest, after.Canvas().ClipRect());
  if (oldNum == c.Num) {
    EXPECT_TRUE(Same(before, after)) << c.Name;
  } else {
    const TDiff d = Compare(before, after, shown);
    EXPECT_LE(d.Mean, kMeanTolerance) << c.Name;
    EXPECT_LE(d.P99, kP99Tolerance) << c.Name;
  }
  // Outside the picture nothing changed.
  EXPECT_EQ(after.Pixel(0, 0), 0x808080u) << c.Name;
  EXPECT_EQ(after.Pixel(3839, 2159), 0x808080u) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Photographs, JpegFitted,
    testing::Values(
        // Fitted to a 3840 x 2160 screen: 2880 x 2160 from a 6/8 decode
        // (8/8 before).
        TFitCase{"2160p", TJpegKind::Baseline, Rect(480, 0, 3360, 2160), 6},
        TFitCase{"2160p_progressive", TJpegKind::Progressive, Rect(480, 0, 3360, 2160), 6},
        // 1920 x 1080: 1440 x 1080 from 3/8 (1500 x 1125; 4/8 before).
        TFitCase{"1080p", TJpegKind::Baseline, Rect(240, 0, 1680, 1080), 3},
        // A preview's few hundred pixels from 1/8, as before.
        TFitCase{"preview", TJpegKind::Baseline, Rect(10, 20, 210, 170), 1},
        // Partly off the surface, on two sides, from 4/8 as before.
        TFitCase{"clipped", TJpegKind::Baseline, Rect(-700, 1500, 1300, 3000), 4}),
    [](const auto& info) { return std::string(info.param.Name); });

// Scaling the rows as they are decoded makes exactly what the kept decode
// at the same scale makes: only the memory differs.
TEST(JpegToScreen, RowsAsTheyComeAreTheKeptDecodeScaled) {
  struct TCase {
    TJpegKind Kind;
    TRect Dest;
  };
  for (const TCase& c : {TCase{TJpegKind::Baseline, Rect(3, 4, 203, 154)}, TCase{TJpegKind::Progressive, Rect(-50, -9, 250, 215)},
                         TCase{TJpegKind::CmykAdobe, Rect(0, 0, 301, 200)}, TCase{TJpegKind::Gray, Rect(10, 190, 110, 265)},
                         TCase{TJpegKind::Ycck, Rect(1, 1, 600, 400)}}) {
    const Bytes file = MakeJpeg(640, 480, [](int32_t x, int32_t y) { return Photograph(x * 6, y * 6); }, c.Kind, 85);
    TJPEGImage kept, streamed;
    Load(kept, file);
    Load(streamed, file);
    TBitmap a, b;
    Prepare(a, 320, 240);
    Prepare(b, 320, 240);
    StretchPixels(kept.PixelsFor(c.Dest.Width(), c.Dest.Height()), a.Canvas().Surface(), c.Dest);
    b.Canvas().StretchDraw(c.Dest, streamed);
    EXPECT_TRUE(Same(a, b)) << static_cast<int>(c.Kind) << " into " << c.Dest.Width() << "x" << c.Dest.Height();
  }
}

// A picture drawn at its own size: exactly the full decode's pixels where it
// lands, the rest of the surface untouched, wherever it stands.
TEST(JpegToScreen, OwnSizeDrawsTheVisiblePartExactly) {
  struct TCase {
    const char* Name;
    int32_t X, Y;
  };
  const TCase cases[] = {
      {"centred on a smaller screen", (1280 - 4000) / 2, (720 - 3000) / 2},
      {"top-left corner", 0, 0},
      {"bottom-right corner", 1280 - 4000, 720 - 3000},
      {"off the left and top", -3003, -2291},
      {"reaching in from the right", 1277, 5},
      {"reaching in from below", 17, 719},
      {"beside the surface", 1280, 0},
  };
  for (TJpegKind kind : {TJpegKind::Baseline, TJpegKind::Progressive}) {
    TJPEGImage full;
    Load(full, PhotoJpeg(kind));
    const TPixelView all = full.PixelsFor(4000, 3000);
    for (const TCase& c : cases) {
      TJPEGImage jpeg;
      Load(jpeg, PhotoJpeg(kind));
      TBitmap screen, expected;
      Prepare(screen, 1280, 720);
      Prepare(expected, 1280, 720);
      screen.Canvas().Draw(c.X, c.Y, jpeg);
      for (int32_t y = std::max(0, c.Y); y < std::min(720, c.Y + 3000); ++y)
        for (int32_t x = std::max(0, c.X); x < std::min(1280, c.X + 4000); ++x)
          expected.ScanLine(y)[x] = all.At(x - c.X, y - c.Y);
      EXPECT_TRUE(Same(screen, expected)) << c.Name << ", kind " << static_cast<int>(kind);
    }
  }
}

// A small picture at its own size, in every colour kind, is the full decode.
TEST(JpegToScreen, OwnSizeSmallPicturesInEveryKind) {
  for (TJpegKind kind : {TJpegKind::Baseline, TJpegKind::Progressive, TJpegKind::Gray, TJpegKind::CmykAdobe,
                         TJpegKind::CmykPlain, TJpegKind::Ycck}) {
    const Bytes file = MakeJpeg(90, 70, [](int32_t x, int32_t y) { return Photograph(x * 40, y * 40); }, kind, 90);
    TJPEGImage full, jpeg;
    Load(full, file);
    Load(jpeg, file);
    const TPixelView all = full.PixelsFor(90, 70);
    TBitmap screen;
    Prepare(screen, 64, 48);
    screen.Canvas().Draw(-20, -11, jpeg);
    bool same = true;
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) same = same && screen.Pixel(x, y) == all.At(x + 20, y + 11);
    EXPECT_TRUE(same) << static_cast<int>(kind);
  }
}

}  // namespace
