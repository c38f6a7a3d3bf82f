// Text on a TCanvas in the Windows build: Windows-1252 strings drawn by GDI
// with the system's own fonts, anti-aliased in grey. A line of text stands in
// its box, as wide as the text's advance and as tall as the font's cell
// (ascent + descent), with the baseline at the box's top plus the ascent.
#include <windows.h>
#undef TextOut

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "platform/Graphics.h"
#include "platform/win32/GdiSurface.h"
#include "platform/win32/Text1252.h"

namespace show {

namespace {

// The fonts made so far, by face, em size and style; a handful at most in a
// show, so they are kept for the program's life.
class TFontTable {
 public:
  ~TFontTable() {
    for (auto& entry : fonts_) DeleteObject(entry.second);
  }
  HFONT Get(const TFont& font) {
    const int32_t em = EmPixels(font.Size);
    const auto key = std::make_tuple(font.Name(), em, font.Style);
    const auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    if (fonts_.size() >= 64) {
      for (auto& entry : fonts_) DeleteObject(entry.second);
      fonts_.clear();
    }
    LOGFONTW lf{};
    lf.lfHeight = -em;  // negative: the em, not the cell
    lf.lfWeight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (font.Style & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (font.Style & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (font.Style & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const std::wstring face = Wide1252(font.Name());
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectW(&lf);
    if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts_.emplace(key, handle);
    return handle;
  }

 private:
  std::map<std::tuple<std::string, int32_t, TFontStyles>, HFONT> fonts_;
};

TFontTable& Fonts() {
  static TFontTable table;
  return table;
}

// A screen-compatible memory DC for measuring, with the font selected.
class TMeasureDC {
 public:
  explicit TMeasureDC(const TFont& font) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, Fonts().Get(font));
  }
  ~TMeasureDC() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  HDC DC() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

int32_t Advance(HDC dc, const std::wstring& text) {
  SIZE size{};
  if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

int32_t CellHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmAscent + tm.tmDescent;
}

void DrawLine(HDC dc, const TFont& font, int32_t x, int32_t y, const std::wstring& text) {
  const HGDIOBJ oldFont = SelectObject(dc, Fonts().Get(font));
  const uint32_t pixel = ColorToPixel(font.Color);
  SetTextColor(dc, RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
  SelectObject(dc, oldFont);
  GdiFlush();
}

void CopyRows(uint32_t* dst, int32_t dstStride, const uint32_t* src, int32_t srcStride, int32_t w, int32_t h) {
  for (int32_t row = 0; row < h; ++row)
    std::copy_n(src + static_cast<ptrdiff_t>(row) * srcStride, w, dst + static_cast<ptrdiff_t>(row) * dstStride);
}

}  // namespace

int32_t TCanvas::TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  TMeasureDC m(Font);
  return Advance(m.DC(), Wide1252(text));
}

int32_t TCanvas::TextHeight(const std::string&) {
  TMeasureDC m(Font);
  return CellHeight(m.DC());
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  const std::wstring wide = Wide1252(text);
  int32_t width = 0, height = 0;
  {
    TMeasureDC m(Font);
    width = Advance(m.DC(), wide);
    height = CellHeight(m.DC());
  }
  const TRect box = Bounds(x, y, width, height);
  if (surface_.Bits) {
    Prepare();
    if (surface_.Native) surface_.Native->BeginDirect();
    // The box behind the characters, written directly: exact.
    const TRect opaque = Intersect(box, ClipRect());
    if (!opaque.IsEmpty()) {
      const uint32_t back = ColorToPixel(Brush.Color);
      for (int32_t row = opaque.Top; row < opaque.Bottom; ++row)
        std::fill_n(surface_.Bits + static_cast<ptrdiff_t>(row) * surface_.Stride + opaque.Left, opaque.Width(),
                    back);
    }
    // Slanted letters may reach out of the box by up to an em.
    const int32_t em = EmPixels(Font.Size);
    const TRect touched = Intersect(Rect(box.Left - em, box.Top, box.Right + em, box.Bottom), ClipRect());
    if (!wide.empty() && !touched.IsEmpty()) {
      if (TDibSurface* dib = DibOf(surface_)) {
        DrawLine(dib->DC(), Font, x, y, wide);
      } else {
        // Pixels without a DIB section: draw on a copy of the touched part.
        TDibSurface scratch(touched.Width(), touched.Height());
        uint32_t* at = surface_.Bits + static_cast<ptrdiff_t>(touched.Top) * surface_.Stride + touched.Left;
        CopyRows(scratch.Bits(), scratch.Stride(), at, surface_.Stride, touched.Width(), touched.Height());
        DrawLine(scratch.DC(), Font, x - touched.Left, y - touched.Top, wide);
        CopyRows(at, surface_.Stride, scratch.Bits(), scratch.Stride(), touched.Width(), touched.Height());
      }
      // GDI may leave its own values in the unused top byte; ours is 0.
      for (int32_t row = touched.Top; row < touched.Bottom; ++row) {
        uint32_t* p = surface_.Bits + static_cast<ptrdiff_t>(row) * surface_.Stride + touched.Left;
        for (int32_t i = 0; i < touched.Width(); ++i) p[i] &= 0x00FFFFFFu;
      }
    }
  }
  Notify(TDrawKind::Text, box);
}

}  // namespace show
