// Resolved fonts for the text of TCanvas: a TFont's face found through
// fontconfig, at its size in pixels, with the measures the canvas lays text
// out by. Private to the platform layer (Text.cpp).
#pragma once

#include <cstdint>

#include "platform/Graphics.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace show {

// The measures of a font at its pixel size, in whole pixels from the top of
// the line box unless said otherwise.
struct TFontMeasures {
  int32_t Ascent = 0;   // top of the line to the baseline
  int32_t Descent = 0;  // baseline to the bottom of the line
  double UnderlineTop = 0, UnderlineThickness = 1;  // below the baseline
  double StrikeTop = 0, StrikeThickness = 1;        // above the baseline
};

// A scaled font with its measures; holds its own reference to the cairo
// font, so that it stays valid whatever the cache does meanwhile.
class TResolvedFont {
 public:
  TResolvedFont() = default;
  TResolvedFont(cairo_scaled_font_t* font, const TFontMeasures& measures);  // takes a reference
  TResolvedFont(const TResolvedFont& other);
  TResolvedFont& operator=(const TResolvedFont& other);
  ~TResolvedFont();

  cairo_scaled_font_t* Font() const { return font_; }
  const TFontMeasures& Measures() const { return measures_; }

 private:
  cairo_scaled_font_t* font_ = nullptr;
  TFontMeasures measures_;
};

// The face (name, bold, italic) of the font at its pixel size. Faces are
// found once through fontconfig and kept; a name that finds nothing usable
// (no face, a bitmap-only face or one without Latin letters) takes the
// system's sans-serif face. Raises Exception with cairo's message when cairo
// cannot make the font (out of memory).
TResolvedFont ResolveFont(const TFont& font);

// The file of the face that a face name resolves to (for tests and tools).
std::string ResolvedFaceFile(const std::string& name, TFontStyles style);

}  // namespace show
