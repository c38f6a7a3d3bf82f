// Faces through fontconfig, fonts through cairo-ft, measures from the face's
// own tables.
#include "platform/cairo/FontCache.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/Cp1252.h"
#include "platform/SysUtils.h"

namespace show {

// ---- TResolvedFont ---------------------------------------------------------

TResolvedFont::TResolvedFont(cairo_scaled_font_t* font, const TFontMeasures& measures)
    : font_(cairo_scaled_font_reference(font)), measures_(measures) {}

// Shares the other object's cairo font by taking one more reference to it, so both copies can be
// destroyed in any order; copying a default-constructed object gives another null one.
TResolvedFont::TResolvedFont(const TResolvedFont& other)
    : font_(other.font_ ? cairo_scaled_font_reference(other.font_) : nullptr), measures_(other.measures_) {}

// The new reference is taken before the old one is dropped, so assigning an object that holds the
// same cairo font never lets its count reach zero midway.
TResolvedFont& TResolvedFont::operator=(const TResolvedFont& other) {
  if (this != &other) {
    cairo_scaled_font_t* old = font_;
    font_ = other.font_ ? cairo_scaled_font_reference(other.font_) : nullptr;
    measures_ = other.measures_;
    if (old) cairo_scaled_font_destroy(old);
  }
  return *this;
}

// Releases only this object's reference; the cache's entry and every copy handed out hold their
// own.
TResolvedFont::~TResolvedFont() {
  if (font_) cairo_scaled_font_destroy(font_);
}

namespace {

// Destroys the request pattern on every return path of MatchFamily; copying is deleted so the
// pattern is never destroyed twice.
struct FcPatternOwner {
  FcPattern* p = nullptr;
  explicit FcPatternOwner(FcPattern* pattern) : p(pattern) {}
  ~FcPatternOwner() {
    if (p) FcPatternDestroy(p);
  }
  FcPatternOwner(const FcPatternOwner&) = delete;
  FcPatternOwner& operator=(const FcPatternOwner&) = delete;
};

// A face we can draw every letter with: an outline face (bitmap faces do not
// scale) that holds the Latin letters (symbol faces do not).
bool Usable(FcPattern* match) {
  FcBool scalable = FcFalse;
  // A pattern without FC_SCALABLE counts as not scalable.
  if (FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  // Three sample characters stand for the Latin letters and digits; a face missing any one is
  // refused.
  for (FcChar32 c : {FcChar32('A'), FcChar32('a'), FcChar32('0')})
    if (!FcCharSetHasChar(chars, c)) return false;
  return true;
}

// Returns a pattern the caller must destroy, or null when fontconfig finds nothing or its best
// match fails Usable. Config substitution runs before the default one so that defaults only fill
// what the configuration left unset.
FcPattern* MatchFamily(const std::string& familyUtf8, bool bold, bool italic) {
  FcPatternOwner pattern(FcPatternCreate());
  FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  FcPatternAddInteger(pattern.p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The request is only a preference to the match, which is why the result is still checked by
  // Usable.
  FcPatternAddBool(pattern.p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.p, FcMatchPattern);
  FcDefaultSubstitute(pattern.p);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern.p, &result);
  if (match && !Usable(match)) {
    FcPatternDestroy(match);
    match = nullptr;
  }
  return match;
}

// Rendering is ours to choose, not the desktop configuration's: grayscale
// antialiasing, no subpixel colours, slight hinting, no embedded bitmaps.
void SetRendering(FcPattern* match) {
  // FcPatternAdd appends after any existing value and the first value wins, so every key is
  // deleted first; FC_AUTOHINT and FC_LCD_FILTER are only deleted, which leaves them to the
  // library defaults.
  for (const char* key : {FC_ANTIALIAS, FC_RGBA, FC_HINTING, FC_HINT_STYLE, FC_AUTOHINT, FC_LCD_FILTER,
                          FC_EMBEDDED_BITMAP})
    FcPatternDel(match, key);
  FcPatternAddBool(match, FC_ANTIALIAS, FcTrue);
  FcPatternAddInteger(match, FC_RGBA, FC_RGBA_NONE);
  FcPatternAddBool(match, FC_HINTING, FcTrue);
  FcPatternAddInteger(match, FC_HINT_STYLE, FC_HINT_SLIGHT);
  FcPatternAddBool(match, FC_EMBEDDED_BITMAP, FcFalse);
}

FcPattern* MatchFace(const std::string& name, bool bold, bool italic) {
  // Names arrive in Cp1252 and fontconfig wants UTF-8. The sans-serif retry gives null only if
  // even that face fails Usable or no face exists at all.
  FcPattern* match = MatchFamily(Cp1252ToUtf8(name), bold, italic);
  if (!match) match = MatchFamily("sans-serif", bold, italic);
  return match;
}

using FaceKey = std::tuple<std::string, bool, bool>;
using SizeKey = std::tuple<std::string, bool, bool, int32_t>;

// Keeps two maps under one mutex: faces by name and style, and scaled fonts by name, style and
// pixel size. Each map is capped at 64 entries and is emptied at once when full, not trimmed.
class FontCache {
 public:
  ~FontCache() {
    for (auto& [key, face] : faces_) cairo_font_face_destroy(face);
  }

  TResolvedFont Resolve(const TFont& font) {
    const bool bold = (font.Style & fsBold) != 0, italic = (font.Style & fsItalic) != 0;
    // The key holds the pixel size rather than font.Size, so sizes that come to the same pixel
    // count share one entry.
    const int32_t px = EmPixels(font.Size);
    // The lock covers the whole creation, fontconfig lookup included, because the single static
    // cache is shared by every caller.
    std::lock_guard<std::mutex> lock(mutex_);
    const SizeKey key{font.Name(), bold, italic, px};
    // Returning by value copies the entry, which takes a reference for the caller.
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Clearing drops only the cache's references; fonts that callers still hold stay alive.
    if (fonts_.size() >= kMaxFonts) fonts_.clear();
    cairo_font_face_t* face = Face(font.Name(), bold, italic);

    cairo_matrix_t matrix, ctm;
    // Scaling the font matrix by px in both axes gives an em of px pixels; an identity ctm makes
    // user space and device space the same for hinting.
    cairo_matrix_init_scale(&matrix, px, px);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Whole-pixel advances, as the classic desktop lays text out.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &matrix, &ctm, options);
    cairo_font_options_destroy(options);
    const cairo_status_t status = cairo_scaled_font_status(scaled);
    if (status != CAIRO_STATUS_SUCCESS) {
      cairo_scaled_font_destroy(scaled);
      throw Exception(cairo_status_to_string(status));
    }
    // resolved takes its own reference, so the one from creation is released at once; the copy
    // placed in the map takes another.
    TResolvedFont resolved(scaled, Measure(scaled, px));
    cairo_scaled_font_destroy(scaled);
    fonts_.emplace(key, resolved);
    return resolved;
  }

 private:
  static constexpr size_t kMaxFonts = 64;
  static constexpr size_t kMaxFaces = 64;

  // The returned face stays owned by faces_, and the caller gets no reference of its own.
  cairo_font_face_t* Face(const std::string& name, bool bold, bool italic) {
    const FaceKey key{name, bold, italic};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    if (faces_.size() >= kMaxFaces) {
      // Fonts made from these faces hold their own references.
      for (auto& [k, f] : faces_) cairo_font_face_destroy(f);
      faces_.clear();
    }
    cairo_font_face_t* face = nullptr;
    if (FcPattern* match = MatchFace(name, bold, italic)) {
      // The rendering keys are set before the face is made, since cairo-ft reads them from the
      // pattern; the face keeps its own reference, so the pattern can be destroyed right after.
      SetRendering(match);
      face = cairo_ft_font_face_create_for_pattern(match);
      FcPatternDestroy(match);
    } else {
      // No fonts at all: cairo's own choice.
      face = cairo_toy_font_face_create("sans-serif", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    // Covers both the fontconfig face and the toy face; a failed face is destroyed, not cached.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
      const cairo_status_t status = cairo_font_face_status(face);
      cairo_font_face_destroy(face);
      throw Exception(cairo_status_to_string(status));
    }
    faces_.emplace(key, face);
    return face;
  }

  // The line's ascent and descent are the face's Windows ascent and descent
  // (OS/2 usWinAscent, usWinDescent; the horizontal header where a face has
  // no OS/2 table) scaled to the em and each rounded up to whole pixels, so
  // that every glyph's ink lies inside the line box.
  static TFontMeasures Measure(cairo_scaled_font_t* scaled, int32_t px) {
    TFontMeasures m;
    if (cairo_font_face_get_type(cairo_scaled_font_get_font_face(scaled)) == CAIRO_FONT_TYPE_FT) {
      if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
        // A face that reports zero units per em is measured as if it had 2048.
        const int64_t upem = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
        // FreeType gives the descender as a negative value below the baseline; negating it makes a
        // distance.
        int64_t ascent = ft->ascender, descent = -ft->descender;
        // Defaults when the OS/2 table gives no strikeout: a quarter em above the baseline, one
        // twentieth of an em thick.
        double strikePos = upem * 0.25, strikeSize = upem / 20.0;
        // FreeType marks a missing OS/2 table with version 0xFFFF; a table whose Windows ascent
        // and descent are both zero is passed over too.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
          ascent = os2->usWinAscent;
          descent = os2->usWinDescent;
          if (os2->yStrikeoutSize > 0) {
            strikePos = os2->yStrikeoutPosition;
            strikeSize = os2->yStrikeoutSize;
          }
        }
        // Integer ceiling with no floating point, for example 1854 units at 16 px and 2048 units
        // per em: 29664 + 2047 = 31711, divided by 2048 gives 15.
        const auto up = [&](int64_t units) {  // ceil(units x px / upem), units >= 0
          const int64_t v = std::max<int64_t>(units, 0) * px;
          return static_cast<int32_t>((v + upem - 1) / upem);
        };
        m.Ascent = up(ascent);
        m.Descent = up(descent);
        const double scale = static_cast<double>(px) / upem;
        m.UnderlineThickness = std::max(1.0, std::round(ft->underline_thickness * scale));
        // underline_position is negative below the baseline, so negating it gives the depth of the
        // line's centre; subtracting half the thickness gives its top edge, and it is kept at
        // least one pixel below the baseline.
        m.UnderlineTop = std::max(1.0, std::round(-ft->underline_position * scale - m.UnderlineThickness / 2));
        m.StrikeThickness = std::max(1.0, std::round(strikeSize * scale));
        m.StrikeTop = std::round(strikePos * scale);
        // Every lock of the FreeType face must be paired with this unlock before returning.
        cairo_ft_scaled_font_unlock_face(scaled);
        return m;
      }
    }
    // Reached for cairo's toy faces and when the FreeType face cannot be locked; the measures then
    // come from cairo's extents and fixed fractions of the em.
    cairo_font_extents_t e;
    cairo_scaled_font_extents(scaled, &e);
    m.Ascent = static_cast<int32_t>(std::ceil(e.ascent));
    m.Descent = static_cast<int32_t>(std::ceil(e.descent));
    // px / 16 is integer division, so sizes under 16 px, 12 for example, give 0 and are raised to
    // 1.
    m.UnderlineThickness = std::max(1, px / 16);
    m.UnderlineTop = std::max(1, m.Descent / 2);
    m.StrikeThickness = m.UnderlineThickness;
    m.StrikeTop = std::round(px * 0.3);
    return m;
  }

  std::mutex mutex_;
  std::map<FaceKey, cairo_font_face_t*> faces_;
  std::map<SizeKey, TResolvedFont> fonts_;
};

FontCache& Cache() {
  // Built on first use, with thread-safe initialisation of a function-local static; its destructor
  // releases the cached faces at exit.
  static FontCache cache;
  return cache;
}

}  // namespace

TResolvedFont ResolveFont(const TFont& font) { return Cache().Resolve(font); }

std::string ResolvedFaceFile(const std::string& name, TFontStyles style) {
  // Goes straight to fontconfig without the cache, with the same fallback to sans-serif as
  // ResolveFont's faces.
  FcPattern* match = MatchFace(name, (style & fsBold) != 0, (style & fsItalic) != 0);
  if (!match) return {};
  FcChar8* file = nullptr;
  std::string result;
  // An empty string means no face matched or the match names no file.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) result = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  return result;
}

}  // namespace show

// fontconfig 2.14 loses a few bytes of its own while it parses its
// configuration files, once per process; leak checks of sanitised builds
// leave that library out.
#if defined(__SANITIZE_ADDRESS__)
#define SHOW_LSAN_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOW_LSAN_HOOK 1
#endif
#endif
#ifdef SHOW_LSAN_HOOK
// The leak sanitizer looks this hook up by name; each line of the returned text is one
// suppression.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
