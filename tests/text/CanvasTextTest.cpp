// Text on the canvas, with the system's text engine (cairo with fontconfig,
// or GDI): the line's measures, the opaque box, anti-aliasing, clipping and
// the observer's rectangles. Arial is Liberation Sans here, or the system's
// own Arial, which has the same metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace show {
namespace {

// ---- Drawing fixtures ------------------------------------------------------

struct Recorder : TCanvasObserver {
  std::vector<std::pair<TDrawKind, TRect>> ops;
  void Drawn(TDrawKind kind, const TRect& rect) override { ops.emplace_back(kind, rect); }
};

constexpr uint32_t kBlue = 0x0000FF;  // pixel of the untouched background

struct Surface {
  TBitmap bmp;
  Recorder rec;
  Surface(int32_t w, int32_t h, const std::string& face = "Arial", int32_t size = 12) {
    bmp.SetSize(w, h);
    TCanvas& c = bmp.Canvas();
    c.Brush.Color = clBlue;
    c.FillRect(c.ClipRect());
    c.SetObserver(&rec);
    c.Font.SetName(face);
    c.Font.Size = size;
    c.Font.Color = clWhite;
    c.Brush.Color = clBlack;
  }
  TCanvas& C() { return bmp.Canvas(); }
  // The bounding box of pixels that are neither background nor the band.
  TRect Ink(uint32_t band = 0x000000) const {
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < bmp.Height(); ++y)
      for (int32_t x = 0; x < bmp.Width(); ++x) {
        const uint32_t p = bmp.Pixel(x, y);
        if (p == kBlue || p == band) continue;
        r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
      }
    return r.Left == INT32_MAX ? TRect{} : r;
  }
};

// ---- Measures --------------------------------------------------------------

TEST(TextMeasures, HeightIsOneLineOfTheFontWhateverTheText) {
  Surface s(10, 10);
  const int32_t h = s.C().TextHeight("x");
  for (const std::string t : {"", "g", "\xC9", "a\r\nb\r\nc"}) EXPECT_EQ(s.C().TextHeight(t), h) << t;
}

// Liberation Sans spans 2288/2048 of its em from the Windows ascent to the
// Windows descent; the cap height of H is 1409/2048 of the em. Both follow
// the 96-dpi em: 16 px at 12 pt, 32 px at 24 pt. How the line's height is
// rounded to whole pixels is the text engine's: cairo rounds up, GDI rounds
// the ascent and the descent each.
TEST(TextMeasures, FollowTheEmAt96Dpi) {
  for (int32_t points : {8, 10, 12, 24, 36}) {
    Surface s(400, 120, "Arial", points);
    const double em = points * 96.0 / 72.0;
    const int32_t h = s.C().TextHeight("H");
    EXPECT_GE(h, em * 2288 / 2048 - 1) << points;
    EXPECT_LE(h, em * 2288 / 2048 + 2) << points;
    s.C().Font.Color = clWhite;
    s.C().TextOut(10, 10, "H");
    const TRect ink = s.Ink();
    EXPECT_NEAR(ink.Height(), em * 1409 / 2048, 1.0) << points;
  }
  Surface s12(10, 10, "Arial", 12);
  EXPECT_GE(s12.C().TextHeight(""), 17);
  EXPECT_LE(s12.C().TextHeight(""), 19);
}

TEST(TextMeasures, WidthsAreWholeAdvancesThatAddUp) {
  Surface s(10, 10);
  TCanvas& c = s.C();
  EXPECT_EQ(c.TextWidth(""), 0);
  const std::string words = "Slide show, 1999: caf\xE9 \x80 5";
  int32_t sum = 0;
  for (char ch : words) sum += c.TextWidth(std::string(1, ch));
  EXPECT_EQ(c.TextWidth(words), sum);
  // é is e with an accent: the same advance; € is a glyph of its own.
  EXPECT_EQ(c.TextWidth("\xE9"), c.TextWidth("e"));
  EXPECT_GT(c.TextWidth("\x80"), 0);
  // Twice the size, about twice the width.
  const int32_t w12 = c.TextWidth("Hello world");
  c.Font.Size = 24;
  EXPECT_NEAR(c.TextWidth("Hello world"), 2 * w12, 3);
}

TEST(TextMeasures, FaceAndStyleDecideTheWidth) {
  Surface s(10, 10, "Courier New");
  TCanvas& c = s.C();
  EXPECT_EQ(c.TextWidth("iiii"), c.TextWidth("MMMM"));  // monospaced
  c.Font.SetName("Arial");
  EXPECT_LT(c.TextWidth("iiii"), c.TextWidth("MMMM"));
  const int32_t regular = c.TextWidth("Bold and wide");
  c.Font.Style = fsBold;
  EXPECT_GT(c.TextWidth("Bold and wide"), regular);
  // An empty name keeps the face.
  c.Font.SetName("Courier New");
  c.Font.SetName("");
  c.Font.Style = 0;
  EXPECT_EQ(c.TextWidth("iiii"), c.TextWidth("MMMM"));
}

// ---- Drawing ---------------------------------------------------------------

TEST(TextOut, FillsTheBoxAndInksInsideIt) {
  Surface s(200, 60);
  TCanvas& c = s.C();
  c.Brush.Color = clTeal;
  c.TextOut(20, 10, "Hig\xE9");  // no letter here overhangs its advance
  const TRect box = Bounds(20, 10, c.TextWidth("Hig\xE9"), c.TextHeight(""));
  ASSERT_EQ(s.rec.ops.size(), 1u);
  EXPECT_EQ(s.rec.ops[0].first, TDrawKind::Text);
  EXPECT_EQ(s.rec.ops[0].second, box);
  const uint32_t teal = ColorToPixel(clTeal);
  int inked = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      const uint32_t p = s.bmp.Pixel(x, y);
      const bool inside = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
      if (!inside) {
        ASSERT_EQ(p, kBlue) << x << "," << y;
        continue;
      }
      ASSERT_NE(p, kBlue) << x << "," << y;
      if (p != teal) ++inked;
    }
  EXPECT_GT(inked, 40);
  // The accent of é stands above the x-height of g: é (0xE9) is drawn as é.
  EXPECT_LT(s.Ink(teal).Top, box.Top + c.TextHeight("") / 2);
}

// At 24 pt: a face's own table may ask a system to draw its small sizes
// without grey levels (Liberation Sans, as Arial, between 9 and 16 pixels).
TEST(TextOut, GrayscaleAntialiasingInTheFontColour) {
  Surface s(400, 60, "Arial", 24);
  TCanvas& c = s.C();
  c.TextOut(5, 5, "Anti-aliased \x80 text");
  bool partial = false, full = false;
  for (int32_t y = 5; y < 5 + c.TextHeight(""); ++y)
    for (int32_t x = 5; x < 5 + c.TextWidth("Anti-aliased \x80 text"); ++x) {
      const uint32_t p = s.bmp.Pixel(x, y);
      const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ASSERT_TRUE(r == g && g == b) << std::hex << p << " at " << std::dec << x << "," << y;  // no colour fringes
      partial |= r > 0 && r < 255;
      full |= r == 255;
    }
  EXPECT_TRUE(partial);
  EXPECT_TRUE(full);
  // A red font gives pure red ink on black.
  Surface red(60, 30);
  red.C().Font.Color = 0x0000FF;  // TColor: red in the lowest byte
  red.C().TextOut(2, 2, "W");
  bool sawRed = false;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const uint32_t p = red.bmp.Pixel(x, y);
      if (p == kBlue || p == 0) continue;
      EXPECT_EQ(p & 0x00FFFF, 0u);
      sawRed |= p == 0xFF0000;
    }
  EXPECT_TRUE(sawRed);
}

TEST(TextOut, UnderlineAndStrikeOutRunTheWidth) {
  for (TFontStyles style : {TFontStyles(fsUnderline), TFontStyles(fsStrikeOut)}) {
    Surface s(200, 40);
    TCanvas& c = s.C();
    c.Font.Style = style;
    c.TextOut(10, 5, "i i i i i i");
    const int32_t w = c.TextWidth("i i i i i i");
    // Some row is white across the whole width, blanks included.
    bool line = false;
    for (int32_t y = 5; y < 5 + c.TextHeight("") && !line; ++y) {
      int run = 0;
      for (int32_t x = 10; x < 10 + w; ++x) run += s.bmp.Pixel(x, y) == 0xFFFFFF;
      line = run == w;
    }
    EXPECT_TRUE(line) << int(style);
  }
}

TEST(TextOut, ClipsAtTheSurfaceAndReportsTheWholeBox) {
  struct Case { int32_t x, y; };
  for (const Case& k : std::vector<Case>{{-30, -5}, {90, 20}, {-5000, 0}, {65535, 65535}, {0, -18}}) {
    Surface s(100, 30);
    TCanvas& c = s.C();
    c.TextOut(k.x, k.y, "Clipped text");
    const TRect box = Bounds(k.x, k.y, c.TextWidth("Clipped text"), c.TextHeight(""));
    ASSERT_EQ(s.rec.ops.size(), 1u);
    EXPECT_EQ(s.rec.ops[0].second, box);
    // Letters may overhang their advance by a pixel or two at either end.
    const TRect visible = Intersect(Rect(box.Left - 3, box.Top, box.Right + 3, box.Bottom), c.ClipRect());
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        const bool inside = x >= visible.Left && x < visible.Right && y >= visible.Top && y < visible.Bottom;
        if (!inside) {
          ASSERT_EQ(s.bmp.Pixel(x, y), kBlue) << k.x << "," << k.y << " at " << x << "," << y;
        }
      }
  }
}

TEST(TextOut, DrawsOnPixelsWithoutACairoSurface) {
  std::vector<uint32_t> pixels(80 * 30, kBlue);
  TCanvas c(TSurface{pixels.data(), 80, 30, 80, nullptr});
  c.Font.SetName("Arial");
  c.Font.Size = 12;
  c.Font.Color = clWhite;
  c.Brush.Color = clBlack;
  c.TextOut(4, 4, "Text");
  const int32_t w = c.TextWidth("Text");
  int white = 0;
  for (int32_t y = 4; y < 4 + c.TextHeight(""); ++y)
    for (int32_t x = 4; x < 4 + w; ++x) white += pixels[y * 80 + x] == 0xFFFFFF;
  EXPECT_GT(white, 10);
  EXPECT_EQ(pixels[0], kBlue);
}

TEST(TextOut, DrawsAfterDirectPixelWrites) {
  // Direct fills between text draws must not be undone by cairo.
  Surface s(120, 30);
  TCanvas& c = s.C();
  c.TextOut(0, 0, "One");
  c.Brush.Color = clBlue;
  c.FillRect(c.ClipRect());
  c.Brush.Color = clBlack;
  c.TextOut(60, 0, "Two");
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 60; ++x) ASSERT_EQ(s.bmp.Pixel(x, y), kBlue) << x << "," << y;
}

TEST(TextOut, EmptyTextDrawsNothingVisible) {
  Surface s(40, 20);
  s.C().TextOut(5, 5, "");
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(s.bmp.Pixel(x, y), kBlue);
  ASSERT_EQ(s.rec.ops.size(), 1u);
  EXPECT_EQ(s.rec.ops[0].second.Width(), 0);
}

}  // namespace
}  // namespace show
