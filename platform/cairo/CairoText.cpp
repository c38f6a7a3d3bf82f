// Text on a TCanvas: Windows-1252 strings drawn with cairo in a face found
// through fontconfig (FontCache.cpp). A line of text stands in its box, as
// wide as the text's advance and as tall as the font's line (ascent +
// descent), with the baseline at the box's top plus the ascent.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/Cp1252.h"
#include "platform/cairo/CairoSurface.h"
#include "platform/cairo/FontCache.h"
#include "platform/Graphics.h"

namespace show {

namespace {

struct CairoOwner {
  cairo_t* cr;
  explicit CairoOwner(cairo_surface_t* s) : cr(cairo_create(s)) {}
  ~CairoOwner() { cairo_destroy(cr); }
  CairoOwner(const CairoOwner&) = delete;
  CairoOwner& operator=(const CairoOwner&) = delete;
};

struct SurfaceOwner {
  cairo_surface_t* s;
  ~SurfaceOwner() {
    if (s) cairo_surface_destroy(s);
  }
};

int32_t Advance(const TResolvedFont& font, const std::string& utf8) {
  if (utf8.empty()) return 0;
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(font.Font(), utf8.c_str(), &e);
  return static_cast<int32_t>(std::lround(e.x_advance));
}

void DrawGlyphs(cairo_surface_t* target, const TFont& f, const TResolvedFont& font, int32_t x, int32_t baseline,
                int32_t width, const std::string& utf8) {
  CairoOwner c(target);
  cairo_t* cr = c.cr;
  const uint32_t pixel = ColorToPixel(f.Color);
  cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0);
  cairo_set_scaled_font(cr, font.Font());
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(font.Font(), x, baseline, utf8.c_str(), static_cast<int>(utf8.size()),
                                       &glyphs, &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
    cairo_show_glyphs(cr, glyphs, count);
    cairo_glyph_free(glyphs);
  }
  // Underline and strike-out run the width of the text, on whole pixels.
  const TFontMeasures& m = font.Measures();
  if (f.Style & fsUnderline) cairo_rectangle(cr, x, baseline + m.UnderlineTop, width, m.UnderlineThickness);
  if (f.Style & fsStrikeOut) cairo_rectangle(cr, x, baseline - m.StrikeTop, width, m.StrikeThickness);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_fill(cr);
}

}  // namespace

int32_t TCanvas::TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  return Advance(ResolveFont(Font), Cp1252ToUtf8(text));
}

int32_t TCanvas::TextHeight(const std::string&) {
  const TResolvedFont font = ResolveFont(Font);
  return font.Measures().Ascent + font.Measures().Descent;
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  const TResolvedFont font = ResolveFont(Font);
  const std::string utf8 = Cp1252ToUtf8(text);
  const int32_t width = Advance(font, utf8);
  const TFontMeasures& m = font.Measures();
  const TRect box = Bounds(x, y, width, m.Ascent + m.Descent);
  const TRect opaque = Intersect(box, ClipRect());
  if (surface_.Bits) {
    Prepare();
    if (surface_.Native) surface_.Native->BeginDirect();
    // The box behind the characters, written directly: exact.
    if (!opaque.IsEmpty()) {
      const uint32_t back = ColorToPixel(Brush.Color);
      for (int32_t row = opaque.Top; row < opaque.Bottom; ++row)
        std::fill_n(surface_.Bits + static_cast<ptrdiff_t>(row) * surface_.Stride + opaque.Left,
                    opaque.Width(), back);
      if (surface_.Native) surface_.Native->EndDirect(opaque);
    }
    // Slanted letters may reach out of the box by up to an em.
    const int32_t em = EmPixels(Font.Size);
    const TRect reach = Rect(box.Left - em, box.Top, box.Right + em, box.Bottom);
    if (!utf8.empty() && !Intersect(reach, ClipRect()).IsEmpty()) {
      SurfaceOwner own{nullptr};
      cairo_surface_t* target = CairoOf(surface_);
      if (!target) {
        own.s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface_.Bits),
                                                    CAIRO_FORMAT_RGB24, surface_.Width, surface_.Height,
                                                    surface_.Stride * 4);
        target = own.s;
      }
      if (cairo_surface_status(target) == CAIRO_STATUS_SUCCESS) {
        DrawGlyphs(target, Font, font, x, y + m.Ascent, width, utf8);
        cairo_surface_flush(target);
        // cairo leaves the unused top byte of RGB24 pixels undefined; ours
        // is always 0.
        const TRect touched = Intersect(reach, ClipRect());
        for (int32_t row = touched.Top; row < touched.Bottom; ++row) {
          uint32_t* p = surface_.Bits + static_cast<ptrdiff_t>(row) * surface_.Stride + touched.Left;
          for (int32_t i = 0; i < touched.Width(); ++i) p[i] &= 0x00FFFFFFu;
        }
        if (surface_.Native) surface_.Native->EndDirect(touched);
      }
    }
  }
  Notify(TDrawKind::Text, box);
}

}  // namespace show
