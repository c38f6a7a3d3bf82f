// The title screen and slide captions: every line where the layout rules put
// it, measured with the font's own TextWidth and TextHeight, and the ink in
// the recorded boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "showsaver/engine/CaptionFont.h"
#include "showsaver/engine/TitleScreen.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

struct Recorder : TCanvasObserver {
  std::vector<std::pair<TDrawKind, TRect>> ops;
  void Drawn(TDrawKind kind, const TRect& rect) override { ops.emplace_back(kind, rect); }
  std::vector<TRect> Texts() const {
    std::vector<TRect> r;
    for (const auto& [kind, rect] : ops)
      if (kind == TDrawKind::Text) r.push_back(rect);
    return r;
  }
};

// Measures text in a given font, on a canvas of its own.
struct Meter {
  TCanvas canvas;
  Meter(const std::string& face, int32_t size, TFontStyles style) {
    canvas.Font.SetName(face);
    canvas.Font.Size = size;
    canvas.Font.Style = style;
  }
  int32_t W(const std::string& t) { return canvas.TextWidth(t); }
  int32_t H() { return canvas.TextHeight(""); }
};

const std::string kDefaultFace = TFont().Name();

void SetText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size));
}
template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
  SetText(field, N, text);
}

// ---- Title screen ----------------------------------------------------------

struct TitleSurface {
  TBitmap bmp;
  Recorder rec;
  TitleSurface(int32_t w, int32_t h) {
    bmp.SetSize(w, h);
    bmp.Canvas().SetObserver(&rec);
  }
};

TSaverSettings TitleSettings(const std::string& name, const std::string& description, const std::string& url,
                             const std::string& company, const std::string& copyright) {
  TSaverSettings s = ZeroSettings();
  SetText(s.Name, name);
  SetText(s.Description, description);
  SetText(s.Url, url);
  SetText(s.Company, company);
  SetText(s.Copyright, copyright);
  s.BackColor = clTeal;
  s.ShowTitle = 1;
  return s;
}

TEST(TitleScreen, EveryLineInItsPlace) {
  const TSaverSettings s =
      TitleSettings("Harbour", "Boats at dawn\r\nand at dusk", "www.example.org", "Example Ltd", "(c) 1999");
  TitleSurface t(1024, 768);
  RenderTitle(s, t.bmp);

  Meter title(kDefaultFace, 24, fsBold | fsItalic), desc(kDefaultFace, 12, fsBold), credit(kDefaultFace, 10, fsBold);
  const std::string titleText = "Harbour Screen Saver";
  const std::vector<TRect> expected = {
      Bounds((1024 - title.W(titleText)) / 2, 131, title.W(titleText), title.H()),
      Bounds(174, 261, desc.W("Boats at dawn"), desc.H()),
      Bounds(174, 261 + 49, desc.W("and at dusk"), desc.H()),
      Bounds((1024 - credit.W("www.example.org")) / 2, 576, credit.W("www.example.org"), credit.H()),
      Bounds((1024 - credit.W("Example Ltd")) / 2, 592, credit.W("Example Ltd"), credit.H()),
      Bounds((1024 - credit.W("(c) 1999")) / 2, 608, credit.W("(c) 1999"), credit.H()),
  };
  ASSERT_FALSE(t.rec.ops.empty());
  EXPECT_EQ(t.rec.ops[0].first, TDrawKind::Fill);
  EXPECT_EQ(t.rec.ops[0].second, Rect(0, 0, 1024, 768));
  EXPECT_EQ(t.rec.Texts(), expected);

  // The colours: lime title, yellow description, white credits, each on a
  // band of the background colour, and the background everywhere else.
  const uint32_t back = ColorToPixel(clTeal);
  const uint32_t ink[] = {0x00FF00, 0xFFFF00, 0xFFFF00, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  for (size_t i = 0; i < expected.size(); ++i) {
    const TRect& r = expected[i];
    int full = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) full += t.bmp.Pixel(x, y) == ink[i];
    EXPECT_GT(full, 10) << "line " << i;
  }
  EXPECT_EQ(t.bmp.Pixel(0, 0), back);
  EXPECT_EQ(t.bmp.Pixel(1023, 767), back);
  EXPECT_EQ(t.bmp.Pixel(512, 450), back);
}

// The bottom rows and the description in bold, not just at their places:
// the widths are those of the bold face, which differ from the regular ones.
TEST(TitleScreen, RowsKeepTheirPlacesAndStyle) {
  struct Case {
    const char* what;
    int32_t w, h;
    std::string name, description, url, company, copyright;
    std::vector<std::pair<std::string, int32_t>> descLines;  // text, top
    std::vector<std::pair<std::string, int32_t>> credits;    // text, top
  };
  const std::vector<Case> cases = {
      {"tall screen: 0.17, 0.34, 0.75 of 1050", 1680, 1050, "Tall", "One", "u", "c", "r",
       {{"One", 357}}, {{"u", 788}, {"c", 804}, {"r", 820}}},
      {"empty line inside the description", 1024, 768, "X", "a\r\n\r\nb", "", "", "",
       {{"a", 261}, {"", 310}, {"b", 359}}, {}},
      {"a break at the end adds no line", 1024, 768, "X", "a\r\nb\r\n", "", "", "", {{"a", 261}, {"b", 310}}, {}},
      {"empty description, rows still bold", 1024, 768, "X", "", "Web site", "Company", "Rights", {},
       {{"Web site", 576}, {"Company", 592}, {"Rights", 608}}},
      {"empty url: company stays in its row", 1024, 768, "X", "", "", "Company", "", {}, {{"Company", 592}}},
      {"only the copyright", 800, 600, "X", "", "", "", "Rights", {}, {{"Rights", 450 + 32}}},
  };
  Meter desc(kDefaultFace, 12, fsBold), credit(kDefaultFace, 10, fsBold), plain(kDefaultFace, 10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TitleSurface t(c.w, c.h);
    RenderTitle(TitleSettings(c.name, c.description, c.url, c.company, c.copyright), t.bmp);
    std::vector<TRect> texts = t.rec.Texts();
    ASSERT_EQ(texts.size(), 1 + c.descLines.size() + c.credits.size());
    EXPECT_EQ(texts[0].Top, RoundDecimal(c.h, 17));
    size_t i = 1;
    for (const auto& [line, top] : c.descLines)
      EXPECT_EQ(texts[i++], Bounds(static_cast<int32_t>(RoundDecimal(c.w, 17)), top, desc.W(line), desc.H()));
    for (const auto& [line, top] : c.credits) {
      EXPECT_NE(credit.W(line), plain.W(line)) << line;  // so that the width shows the style
      EXPECT_EQ(texts[i++], Bounds((c.w - credit.W(line)) / 2, top, credit.W(line), credit.H()));
    }
  }
}

TEST(TitleScreen, EmptyNameKeepsTheLeadingBlank) {
  TitleSurface t(1024, 768);
  RenderTitle(TitleSettings("", "", "", "", ""), t.bmp);
  Meter title(kDefaultFace, 24, fsBold | fsItalic);
  const int32_t w = title.W(" Screen Saver");
  ASSERT_GT(w, title.W("Screen Saver"));
  EXPECT_EQ(t.rec.Texts(), std::vector<TRect>{Bounds((1024 - w) / 2, 131, w, title.H())});
}

TEST(TitleScreen, NameStopsAtOneHundredCharacters) {
  TSaverSettings s = TitleSettings("", "", "", "", "");
  std::memset(s.Name, 'n', sizeof s.Name);  // no NUL at all
  TitleSurface t(4000, 768);
  RenderTitle(s, t.bmp);
  Meter title(kDefaultFace, 24, fsBold | fsItalic);
  ASSERT_EQ(t.rec.Texts().size(), 1u);
  EXPECT_EQ(t.rec.Texts()[0].Width(), title.W(std::string(100, 'n') + " Screen Saver"));
}

// ---- Captions --------------------------------------------------------------

TSlideCaption MakeCaption(const std::string& text, const std::string& face, int32_t size, TFontStyles style,
                          TColor color, int32_t position, uint16_t x = 0, uint16_t y = 0) {
  TSlideCaption c;
  std::memset(&c, 0, sizeof c);
  SetText(c.Text, text);
  SetText(c.Font.Name, face);
  c.Font.Size = size;
  c.Font.Style = style;
  c.Font.Color = color;
  c.Position = position;
  c.X = x;
  c.Y = y;
  return c;
}

constexpr uint32_t kPicture = 0x2040C0;  // the slide's pixels under the caption

// A frame as PrepareSlide leaves it: the picture drawn, the brush colour the
// show's background colour.
struct Frame {
  TBitmap bmp;
  Recorder rec;
  Frame(int32_t w, int32_t h) {
    bmp.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) bmp.ScanLine(y)[x] = kPicture;
    bmp.Canvas().Brush.Color = clBlack;
    bmp.Canvas().SetObserver(&rec);
  }
};

// Round(v / 2) with an exact half going to the even neighbour.
int32_t HalfEven(int32_t twice) { return twice / 2 + ((twice % 2) && ((twice / 2) % 2) ? 1 : 0); }

TEST(Caption, LayoutSteps) {
  struct Case { int32_t h, step; };
  for (const Case& c : std::vector<Case>{{13, 20}, {15, 22}, {16, 24}, {17, 26}, {19, 28}, {1, 2}, {0, 0}})
    EXPECT_EQ(CaptionLineStep(c.h), c.step) << c.h;
  struct Bottom { int32_t n, h, H, top; };
  for (const Bottom& b : std::vector<Bottom>{
           {3, 13, 768, 700}, {2, 13, 768, 720}, {1, 13, 768, 739}, {3, 16, 768, 768 - (48 + 16 + 16)},
           {2, 15, 600, 600 - (30 + 8 + 16)}, {4, 15, 600, 600 - (60 + 22 + 16)}})
    EXPECT_EQ(BottomCaptionTop(b.n, b.h, b.H), b.top) << b.n << " lines of " << b.h;
}

TEST(Caption, EveryPlacement) {
  const std::vector<std::string> lines = {"Top line of three", "mid", "the last line \xE9\x80"};
  const std::string text = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2];
  constexpr int32_t W = 1024, H = 768;
  Meter m("Arial", 14, fsBold);
  const int32_t h = m.H(), step = HalfEven(3 * h);
  // Three lines: the bottom block is 3h + Round(h) + 16 high.
  const int32_t bottomTop = H - (3 * h + h + 16);
  struct Case { int32_t position; int32_t top; char align; };  // align: l, c, r, or f (free)
  for (const Case& c : std::vector<Case>{{0, 16, 'l'}, {1, 16, 'c'}, {2, 16, 'r'}, {3, bottomTop, 'l'},
                                         {4, bottomTop, 'c'}, {5, bottomTop, 'r'}, {6, 333, 'f'},
                                         {-1, 333, 'f'}, {INT32_MIN, 333, 'f'}}) {
    SCOPED_TRACE(c.position);
    Frame f(W, H);
    DrawCaption(MakeCaption(text, "Arial", 14, fsBold, clWhite, c.position, 111, 333), f.bmp);
    std::vector<TRect> expected;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int32_t w = m.W(lines[i]);
      const int32_t left = c.align == 'l' ? 16 : c.align == 'c' ? (W - w) / 2 : c.align == 'r' ? W - w - 16 : 111;
      expected.push_back(Bounds(left, c.top + static_cast<int32_t>(i) * step, w, h));
    }
    ASSERT_EQ(f.rec.Texts(), expected);
    EXPECT_EQ(f.rec.ops.size(), 3u);  // text only

    // Every changed pixel lies in a recorded box (letters may overhang their
    // advance by a pixel or two), each box is the black band with white ink.
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        if (f.bmp.Pixel(x, y) == kPicture) continue;
        bool inside = false;
        for (const TRect& r : expected)
          inside |= x >= r.Left - 2 && x < r.Right + 2 && y >= r.Top && y < r.Bottom;
        ASSERT_TRUE(inside) << x << "," << y;
      }
    for (const TRect& r : expected) {
      int white = 0, band = 0;
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x) {
          const uint32_t p = f.bmp.Pixel(x, y);
          ASSERT_NE(p, kPicture) << x << "," << y;
          white += p == 0xFFFFFF;
          band += p == 0;
        }
      EXPECT_GT(white, 5);
      EXPECT_GT(band, white);
    }
  }
}

TEST(Caption, BottomCaptionOfEvenHeightEndsSixteenAboveTheEdge) {
  // Whatever the font's height, the last line ends 16 pixels above the lower
  // edge for an even h and within half a pixel per line of it for an odd h.
  for (int32_t size : {9, 10, 11, 12, 14, 16, 20, 28}) {
    Frame f(640, 480);
    DrawCaption(MakeCaption("one\r\ntwo\r\nthree", "Arial", size, 0, clWhite, 4), f.bmp);
    const std::vector<TRect> texts = f.rec.Texts();
    ASSERT_EQ(texts.size(), 3u);
    const int32_t h = texts[0].Height();
    const int32_t gap = 480 - texts[2].Bottom;
    if (h % 2 == 0)
      EXPECT_EQ(gap, 16) << size;
    else
      EXPECT_NEAR(gap, 16, 1) << size;
  }
}

TEST(Caption, EmptyLinesKeepTheirPlace) {
  Frame f(400, 300);
  DrawCaption(MakeCaption("a\r\n\r\nb", "Arial", 12, 0, clWhite, 0), f.bmp);
  Meter m("Arial", 12, 0);
  const int32_t h = m.H(), step = HalfEven(3 * h);
  EXPECT_EQ(f.rec.Texts(), (std::vector<TRect>{Bounds(16, 16, m.W("a"), h), Bounds(16, 16 + step, 0, h),
                                               Bounds(16, 16 + 2 * step, m.W("b"), h)}));
}

TEST(Caption, CentredLineWiderThanTheScreenStartsLeftOfIt) {
  const std::string line = "A caption line that is too wide";
  Meter m("Arial", 12, 0);
  Frame f(m.W(line) - 3, 100);
  DrawCaption(MakeCaption(line, "Arial", 12, 0, clWhite, 1), f.bmp);
  ASSERT_EQ(f.rec.Texts().size(), 1u);
  EXPECT_EQ(f.rec.Texts()[0].Left, -1);
}

TEST(Caption, FreePositionFarOutsideDrawsNothingVisible) {
  Frame f(200, 100);
  DrawCaption(MakeCaption("far away\r\nfurther", "Arial", 12, 0, clWhite, 7, 65535, 65535), f.bmp);
  ASSERT_EQ(f.rec.Texts().size(), 2u);
  EXPECT_EQ(f.rec.Texts()[0].Left, 65535);
  EXPECT_EQ(f.rec.Texts()[0].Top, 65535);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(f.bmp.Pixel(x, y), kPicture);
}

TEST(Caption, EmptyTextDrawsNothingAndKeepsTheFont) {
  Frame f(200, 100);
  TFont& font = f.bmp.Canvas().Font;
  font.SetName("Courier New");
  font.Size = 17;
  font.Style = fsItalic;
  font.Color = clYellow;
  TSlideCaption c = MakeCaption("", "Arial", 30, fsBold, clWhite, 4);
  c.Text[1] = 'x';  // after the NUL: not part of the text
  DrawCaption(c, f.bmp);
  EXPECT_TRUE(f.rec.ops.empty());
  EXPECT_EQ(font.Name(), "Courier New");
  EXPECT_EQ(font.Size, 17);
  EXPECT_EQ(font.Style, fsItalic);
  EXPECT_EQ(font.Color, clYellow);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(f.bmp.Pixel(x, y), kPicture);
}

TEST(Caption, EmptyFaceNameKeepsThePreviousFace) {
  const std::string line = "iiiiii MMMMMM";
  Meter mono("Courier New", 12, 0), byDefault(kDefaultFace, 12, 0);
  ASSERT_NE(mono.W(line), byDefault.W(line));

  Frame f(600, 200);
  DrawCaption(MakeCaption("first", "Courier New", 12, 0, clWhite, 0), f.bmp);
  DrawCaption(MakeCaption(line, "", 12, 0, clWhite, 0), f.bmp);
  EXPECT_EQ(f.bmp.Canvas().Font.Name(), "Courier New");
  EXPECT_EQ(f.rec.Texts().back().Width(), mono.W(line));

  Frame fresh(600, 200);  // a new surface: its default face
  DrawCaption(MakeCaption(line, "", 12, 0, clWhite, 0), fresh.bmp);
  EXPECT_EQ(fresh.bmp.Canvas().Font.Name(), kDefaultFace);
  EXPECT_EQ(fresh.rec.Texts().back().Width(), byDefault.W(line));
}

TEST(Caption, ApplyCaptionFontCopiesTheRecord) {
  TCaptionFont r;
  std::memset(&r, 0, sizeof r);
  std::memset(r.Name, 'F', sizeof r.Name);  // twenty characters, no NUL
  r.Size = 31;
  r.Style = fsBold | fsUnderline;
  r.Color = 0x123456;
  TFont font;
  ApplyCaptionFont(r, font);
  EXPECT_EQ(font.Name(), std::string(20, 'F'));
  EXPECT_EQ(font.Size, 31);
  EXPECT_EQ(font.Style, fsBold | fsUnderline);
  EXPECT_EQ(font.Color, 0x123456);
  std::memset(r.Name, 0, sizeof r.Name);
  r.Size = 9;
  ApplyCaptionFont(r, font);
  EXPECT_EQ(font.Name(), std::string(20, 'F'));
  EXPECT_EQ(font.Size, 9);
}

// ---- Pictures for people ---------------------------------------------------

// The pictures kept for people to look at, checked as well: the title with
// accented letters, the euro sign and the copyright sign has its eight lines
// inked in their colours; the caption in bold italic over a picture that is
// not flat has three centred lines, yellow on a band of the background
// colour, and the picture untouched around them.
TEST(TextPictures, TitleAndCaptionAt1024x768) {
  const TSaverSettings s = TitleSettings(
      "Caf\xE9 Europa",
      "Pictures of the caf\xE9s along the river.\r\nCoffee from \x80 1.50, cake from \x80 2.\r\n\r\n"
      "Press a key or move the mouse to end the show.",
      "www.example.org/caf\xE9", "Example Pictures Ltd", "Copyright \xA9 1999 Example Pictures Ltd");
  TitleSurface title(1024, 768);
  RenderTitle(s, title.bmp);
  test::WritePng(title.bmp, test::OutputDir() + "/title.png");
  // The title, four lines of description (one empty) and three credits.
  const std::vector<TRect> lines = title.rec.Texts();
  ASSERT_EQ(lines.size(), 8u);
  const uint32_t ink[] = {0x00FF00, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 3) {
      EXPECT_EQ(lines[i].Width(), 0);  // the empty line
      continue;
    }
    int inked = 0;
    for (int32_t y = lines[i].Top; y < lines[i].Bottom; ++y)
      for (int32_t x = lines[i].Left; x < lines[i].Right; ++x) inked += title.bmp.Pixel(x, y) == ink[i];
    EXPECT_GT(inked, 10) << "line " << i;
  }

  Frame frame(1024, 768);
  const auto gradient = [](int32_t x, int32_t y) {
    const uint32_t r = 40 + x * 160 / 1024, g = 90 + y * 120 / 768, b = 200 - x * 120 / 1024;
    return (r << 16) | (g << 8) | b;
  };
  for (int32_t y = 0; y < 768; ++y)
    for (int32_t x = 0; x < 1024; ++x) frame.bmp.ScanLine(y)[x] = gradient(x, y);
  frame.bmp.Canvas().Brush.Color = s.BackColor;
  DrawCaption(MakeCaption("Morning at the Caf\xE9 Europa\r\nEspresso \x80 1.50\r\nbold and italic, centred",
                          "Arial", 20, fsBold | fsItalic, clYellow, 4),
              frame.bmp);
  test::WritePng(frame.bmp, test::OutputDir() + "/caption.png");
  const std::vector<TRect> caption = frame.rec.Texts();
  ASSERT_EQ(caption.size(), 3u);
  const uint32_t band = ColorToPixel(s.BackColor);
  for (size_t i = 0; i < caption.size(); ++i) {
    const TRect& r = caption[i];
    EXPECT_LE(std::abs(r.Left + r.Right - 1024), 1) << "line " << i << " is not centred";
    if (i > 0) {
      EXPECT_GT(r.Top, caption[i - 1].Top);
    }
    int yellow = 0, onBand = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) {
        yellow += frame.bmp.Pixel(x, y) == 0xFFFF00;
        onBand += frame.bmp.Pixel(x, y) == band;
      }
    EXPECT_GT(yellow, 20) << "line " << i;
    EXPECT_GT(onBand, yellow) << "line " << i;
  }
  // Italic letters may lean a few pixels out of their boxes; nothing else
  // changed.
  int changedOutside = 0;
  for (int32_t y = 0; y < 768; ++y)
    for (int32_t x = 0; x < 1024; ++x) {
      bool near = false;
      for (const TRect& r : caption) near |= x >= r.Left - 4 && x < r.Right + 4 && y >= r.Top && y < r.Bottom;
      if (!near && frame.bmp.Pixel(x, y) != gradient(x, y) && ++changedOutside <= 3)
        ADD_FAILURE() << "changed outside the caption at " << x << "," << y;
    }
}

}  // namespace
}  // namespace show
