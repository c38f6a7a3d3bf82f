/*
 * Draws text onto screen-sized bitmaps: the title screen (background fill, centred bold italic
 * title, optional yellow description, up to three centred credit lines) and a slide's caption, set
 * at one of six preset places or at its stored X, Y. Vertical places follow from the bitmap's
 * height through RoundDecimal; DrawCaption finds the caption block's top first, then steps down
 * line by line.
 */
#include "showsaver/engine/TitleScreen.h"

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "showsaver/engine/CaptionFont.h"

namespace show {

namespace {

constexpr int32_t kDescriptionStep = 49;  // pixels, whatever the font
constexpr int32_t kCreditStep = 16;
// Gap from the edges for preset caption places.
constexpr int32_t kCaptionMargin = 16;

int32_t Centred(TCanvas& canvas, int32_t width, const std::string& text) {
  return Div(width - canvas.TextWidth(text), 2);
}

}  // namespace

int32_t CaptionLineStep(int32_t h) { return static_cast<int32_t>(RoundDecimal(h, 150)); }

// Caption block of n lines of height h ending kCaptionMargin above the bottom: n heights plus gaps
// plus margin, multiplied in 64-bit so the product cannot overflow.
int32_t BottomCaptionTop(int32_t n, int32_t h, int32_t screenHeight) {
  const int64_t block = static_cast<int64_t>(n) * h + RoundDecimal(static_cast<int64_t>(n - 1) * h, 50) +
                        kCaptionMargin;
  return static_cast<int32_t>(screenHeight - block);
}

void RenderTitle(const TSaverSettings& settings, TBitmap& title) {
  TCanvas& canvas = title.Canvas();
  const int32_t W = title.Width(), H = title.Height();
  const std::string text = SettingsName(settings) + " Screen Saver";

  canvas.Brush.Color = settings.BackColor;
  canvas.FillRect(canvas.ClipRect());

  canvas.Font.Size = 24;
  canvas.Font.Color = clLime;
  canvas.Font.Style = fsBold | fsItalic;
  canvas.TextOut(Centred(canvas, W, text), static_cast<int32_t>(RoundDecimal(H, 17)), text);

  // Bold stays set for the description and the credits.
  canvas.Font.Style = fsBold;
  const std::string description = FixedText(settings.Description);
  if (!description.empty()) {
    canvas.Font.Size = 12;
    canvas.Font.Color = clYellow;
    TStringList lines;
    lines.SetText(description);
    const int32_t left = static_cast<int32_t>(RoundDecimal(W, 17));
    int32_t top = static_cast<int32_t>(RoundDecimal(H, 34));
    for (const std::string& line : lines.Lines()) {
      canvas.TextOut(left, top, line);
      top += kDescriptionStep;
    }
  }

  canvas.Font.Size = 10;
  canvas.Font.Color = clWhite;
  const int32_t y0 = static_cast<int32_t>(RoundDecimal(H, 75));
  const std::string credits[] = {FixedText(settings.Url), FixedText(settings.Company),
                                 FixedText(settings.Copyright)};
  // An empty credit is skipped but keeps its row, so later credits do not move up.
  for (int32_t row = 0; row < 3; ++row) {
    const std::string& line = credits[row];
    if (!line.empty()) canvas.TextOut(Centred(canvas, W, line), y0 + row * kCreditStep, line);
  }
}

void DrawCaption(const TSlideCaption& caption, TBitmap& frame) {
  const std::string text = FixedText(caption.Text);
  if (text.empty()) return;
  TCanvas& canvas = frame.Canvas();
  const int32_t W = frame.Width(), H = frame.Height();
  // Set before measuring, so h and each width are in the caption's font.
  ApplyCaptionFont(caption.Font, canvas.Font);

  int32_t x = caption.X;
  int32_t y = caption.Y;
  const int32_t h = canvas.TextHeight(text);
  TStringList lines;
  lines.SetText(text);
  const int32_t n = lines.Count();
  // Unsigned, so a negative position becomes large and takes the free placement.
  const uint32_t position = static_cast<uint32_t>(caption.Position);

  if (position <= 2)
    y = kCaptionMargin;
  else if (position <= 5)
    y = BottomCaptionTop(n, h, H);

  const int32_t step = CaptionLineStep(h);
  for (const std::string& line : lines.Lines()) {
    const int32_t w = canvas.TextWidth(line);
    // x is worked out per line, aligning each on its own width; free captions keep X for every
    // line.
    switch (position) {
      case 0:
      case 3: x = kCaptionMargin; break;
      case 1:
      case 4: x = Div(W - w, 2); break;
      case 2:
      case 5: x = W - w - kCaptionMargin; break;
      default: break;  // free: stays at X
    }
    canvas.TextOut(x, y, line);
    y += step;
  }
}

}  // namespace show
