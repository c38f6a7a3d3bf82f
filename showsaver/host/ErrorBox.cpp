/*
 * Draws the full-screen show's error report onto a canvas, and builds the line that names the file
 * at fault. DrawErrorBox converts its texts to Windows-1252 and sizes its font from the canvas's
 * clip height. It then wraps the message and the file line with WrapText to a measured width, and
 * paints the frame, the caption bar, the icon from DrawErrorIcon and the lines. The canvas's font,
 * font colour and brush colour are left as the box last set them.
 */
#include "showsaver/host/ErrorBox.h"

#include <algorithm>
#include <cmath>

#include "platform/Cp1252.h"
#include "platform/SysUtils.h"

namespace show {

const char* const SPressAKey = "Press a key to close.";
const char* const SRebuildTheShow = "Rebuild the show or copy it again.";

// Only the program's own Exception carries a place: any other std::exception, or one whose Where()
// is empty, yields an empty string.
std::string ErrorFileLine(const std::exception& e) {
  const auto* known = dynamic_cast<const Exception*>(&e);
  if (!known || known->Where().empty()) return {};
  return ExtractFileName(known->Where()) + ": " + SRebuildTheShow;
}

namespace {

// Colours of the system's own message boxes: the face, the frame, the
// active caption bar and its text (TColor: blue, green, red).
constexpr TColor kFace = 0xC8D0D4;
constexpr TColor kFrame = 0x808080;
constexpr TColor kCaption = 0x6A240A;
constexpr TColor kHint = 0x505050;
constexpr TColor kIconRed = 0x0000C8;

// The error icon: a red disc with a white cross, edges blended into the
// face, size x size.
void DrawErrorIcon(TCanvas& canvas, int32_t x, int32_t y, int32_t size) {
  TBitmap icon;
  icon.SetSize(size, size);
  // r is the disc's radius, arm how far the cross reaches from the centre along each axis, half
  // its half-thickness (never below one pixel); for size 32: r 16, arm 6.4, half 2.24.
  const double r = size / 2.0, arm = size * 0.2, half = std::max(1.0, size * 0.07);
  // Mixes two pixels channel by channel over the low 24 bits: t 0 gives a, t 1 gives b, each level
  // rounded to the nearest integer.
  auto blend = [](uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
      const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
      out |= static_cast<uint32_t>(std::lround(v)) << s;
    }
    return out;
  };
  // Pixels are 0x00RRGGBB; the colours above are TColors.
  auto rgb = [](TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  for (int32_t py = 0; py < size; ++py) {
    uint32_t* line = icon.ScanLine(py);
    for (int32_t px = 0; px < size; ++px) {
      const double dx = px + 0.5 - r, dy = py + 0.5 - r;
      // Disc coverage is 1 more than a pixel inside the edge, 0 outside it, and a fraction in the
      // one-pixel rim, which softens the edge.
      const double disc = std::clamp(r - std::hypot(dx, dy), 0.0, 1.0);
      // Distance to the nearer diagonal, within the cross's arms.
      const double diag = std::min(std::abs(dx - dy), std::abs(dx + dy)) / std::sqrt(2.0);
      // Limits the cross to a square of arm + half around the centre (8.64 pixels for size 32), so
      // its ends stop short of the rim.
      const double inArms = std::max(std::abs(dx), std::abs(dy)) <= arm + half ? 1.0 : 0.0;
      const double cross = std::clamp(half - diag + 0.5, 0.0, 1.0) * inArms;
      // The white is weighted by the disc's coverage, so pixels outside the disc keep the face
      // colour.
      line[px] = blend(blend(rgb(kFace), rgb(kIconRed), disc), 0xFFFFFF, cross * disc);
    }
  }
  canvas.Draw(x, y, icon);
}

void Fill(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.Brush.Color = color;
  canvas.FillRect(r);
}

}  // namespace

// Words are the pieces between single spaces, and each is appended while the joined text still
// fits. The loop runs until start passes size, so the last word, after the final space, is taken
// too.
std::vector<std::string> WrapText(TCanvas& canvas, const std::string& text, int32_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (canvas.TextWidth(joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // A word too wide on its own is cut into the longest prefixes that fit, at least one character
    // each; with room for three characters, abcdefgh gives abc and def, and gh stays as the open
    // line.
    while (word.size() > 1 && canvas.TextWidth(word) > width) {
      size_t n = 1;
      while (n < word.size() && canvas.TextWidth(word.substr(0, n + 1)) <= width) ++n;
      lines.push_back(word.substr(0, n));
      word.erase(0, n);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TRect DrawErrorBox(TCanvas& canvas, const std::string& utf8Caption, const std::string& utf8Text,
                   const std::string& utf8FileLine) {
  const std::string caption = Utf8ToCp1252Lossy(utf8Caption);
  const std::string text = Utf8ToCp1252Lossy(utf8Text);
  const std::string fileLine = Utf8ToCp1252Lossy(utf8FileLine);
  // The box is measured against and centred in the clip rectangle, not the whole canvas.
  const TRect area = canvas.ClipRect();
  canvas.Font.SetName("Arial");
  canvas.Font.Style = 0;
  // About 11 points on a 720-line screen, 16 on 1080 lines.
  canvas.Font.Size = std::clamp(area.Height() / 68, 8, 40);
  // One line height sets every other measure: the margin, the icon at twice it, and the caption
  // bar at one and a half.
  const int32_t lineH = canvas.TextHeight("Ag");
  const int32_t margin = lineH;
  const int32_t iconSize = 2 * lineH;
  const int32_t captionH = lineH + lineH / 2;

  // As wide as the text needs, up to about 45 average characters or the
  // canvas less its margins.
  const int32_t maxText = std::max(lineH, std::min(canvas.TextWidth(std::string(45, 'n')),
                                                   area.Width() - 4 * margin - iconSize));
  std::vector<std::string> lines = WrapText(canvas, text, maxText);
  // The file's line starts a line of its own below the message.
  for (const std::string& l : WrapText(canvas, fileLine, maxText)) lines.push_back(l);
  int32_t textW = canvas.TextWidth(SPressAKey);
  for (const std::string& l : lines) textW = std::max(textW, canvas.TextWidth(l));
  textW = std::min(textW, maxText);
  // Two extra rows, one blank and one for SPressAKey, and never less than the icon's height; one
  // wrapped line gives 3 x lineH.
  const int32_t bodyH = std::max<int32_t>(iconSize, static_cast<int32_t>(lines.size() + 2) * lineH);
  const int32_t w = std::min(area.Width(), margin + iconSize + margin + textW + margin);
  const int32_t h = std::min(area.Height(), captionH + margin + bodyH + margin);
  const TRect box = Bounds(area.Left + (area.Width() - w) / 2, area.Top + (area.Height() - h) / 2, w, h);

  // The face is filled one pixel inside the box, which leaves a one-pixel frame; the caption bar
  // then sits inside that frame at the top.
  Fill(canvas, box, kFrame);
  Fill(canvas, Rect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1), kFace);
  Fill(canvas, Rect(box.Left + 1, box.Top + 1, box.Right - 1, box.Top + 1 + captionH), kCaption);
  canvas.Font.Style = fsBold;
  canvas.Font.Color = clWhite;
  canvas.Brush.Color = kCaption;
  canvas.TextOut(box.Left + margin / 2, box.Top + 1 + (captionH - lineH) / 2, caption);

  const int32_t top = box.Top + 1 + captionH + margin;
  DrawErrorIcon(canvas, box.Left + margin, top, iconSize);
  canvas.Font.Style = 0;
  canvas.Font.Color = clBlack;
  canvas.Brush.Color = kFace;
  const int32_t textX = box.Left + margin + iconSize + margin;
  int32_t y = top;
  for (const std::string& l : lines) {
    canvas.TextOut(textX, y, l);
    y += lineH;
  }
  canvas.Font.Color = kHint;
  // y is already below the last line, so one more lineH leaves a blank row before the hint, the
  // two rows bodyH counted.
  canvas.TextOut(textX, y + lineH, SPressAKey);
  return box;
}

}  // namespace show
