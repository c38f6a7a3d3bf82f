// Text of the cairo builds: Windows-1252 characters, faces through
// fontconfig, the 96-dpi sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/cairo/FontCache.h"
#include "platform/Graphics.h"

namespace show {
namespace {

// ---- Windows-1252 ----------------------------------------------------------

TEST(Cp1252, BytesBecomeTheirCharacters) {
  // Each case is checked in both directions; 0x81 and 0x9D have no Windows-1252 character and
  // become the C1 controls U+0081 and U+009D, so even they come back as the same bytes.
  struct Case { std::string bytes; std::string utf8; };
  for (const Case& c : std::vector<Case>{
           {"Abc", "Abc"},
           {"\xE9", "\xC3\xA9"},                    // é
           {"\x80", "\xE2\x82\xAC"},                // €
           {"\x85", "\xE2\x80\xA6"},                // …
           {"\x9F", "\xC5\xB8"},                    // Ÿ
           {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},        // no-break space, ÿ
           {"\x81\x9D", "\xC2\x81\xC2\x9D"},        // undefined: the C1 controls
       }) {
    EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
    std::string back;
    ASSERT_TRUE(Utf8ToCp1252(c.utf8, back));
    EXPECT_EQ(back, c.bytes);
  }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // Byte 0 is left out; all 255 others must go through conversion and back unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(Cp1252, RefusesWhatItCannotHold) {
  for (const std::string& utf8 : std::vector<std::string>{
           "\xE4\xB8\xAD",      // a CJK character
           "a\xE2\x84\xA2\xCE\xA9",  // ™ fits, Ω does not
           "\xF0\x9F\x98\x80",  // outside the BMP
           "\x80",              // lone continuation byte
           "\xC3",              // cut short
           "\xC0\x80",          // overlong NUL
           "\xED\xA0\x80",      // surrogate
       }) {
    // out is filled beforehand, so the test also proves that a refused input leaves the output
    // untouched rather than half-written.
    std::string out = "kept";
    EXPECT_FALSE(Utf8ToCp1252(utf8, out)) << testing::PrintToString(utf8);
    EXPECT_EQ(out, "kept");
  }
}

// ---- Faces and sizes -------------------------------------------------------

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(Faces, ResolveThroughFontconfig) {
  struct Case { std::string name; TFontStyles style; std::string file; };
  for (const Case& c : std::vector<Case>{
           {"Arial", 0, "LiberationSans-Regular.ttf"},
           {"Arial", fsBold, "LiberationSans-Bold.ttf"},
           {"Arial", fsItalic, "LiberationSans-Italic.ttf"},
           {"Arial", fsBold | fsItalic, "LiberationSans-BoldItalic.ttf"},
           {"Courier New", 0, "LiberationMono-Regular.ttf"},
           {"Times New Roman", fsBold, "LiberationSerif-Bold.ttf"},
       }) {
    const std::string file = BaseName(ResolvedFaceFile(c.name, c.style));
    // Times New Roman resolves to Liberation Serif only when that package is installed; otherwise
    // the case is skipped rather than failed.
    if (c.name == "Times New Roman" && file.find("Serif") == std::string::npos) continue;  // optional package
    EXPECT_EQ(file, c.file) << c.name << " style " << int(c.style);
  }
}

TEST(Faces, DefaultAndUnknownFacesLandOnASansOutlineFace) {
  // The names cover the default face, a made-up face and a non-ASCII name given as Windows-1252
  // bytes; each must land on a sans-serif outline file, not a monospaced one.
  for (const std::string name : {"MS Sans Serif", "No Such Face 4711", "\xE9t\xE9"}) {
    const std::string file = BaseName(ResolvedFaceFile(name, 0));
    EXPECT_NE(file.find("Sans"), std::string::npos) << name << " -> " << file;
    EXPECT_EQ(file.find("Mono"), std::string::npos) << name << " -> " << file;
    EXPECT_TRUE(file.ends_with(".ttf") || file.ends_with(".otf")) << name << " -> " << file;
  }
  // A fresh TFont names MS Sans Serif, so the first case above also covers what a default font
  // resolves to.
  EXPECT_EQ(TFont().Name(), "MS Sans Serif");
}

TEST(Faces, PointsToPixelsAt96Dpi) {
  struct Case { int32_t points, pixels; };
  // Pixels are points times 96/72, rounded: 11 pt is 14.67, so 15; 8 pt is 10.67, so 11; 1 pt is
  // 1.33, so 1. A negative size counts as its magnitude (-12 gives 16), 0 gives 11 like 8 pt, and
  // 100000 or INT32_MIN is capped at kMaxEmPixels.
  for (const Case& c : std::vector<Case>{
           {8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {24, 32}, {72, 96}, {-12, 16}, {0, 11},
           {1, 1}, {100000, kMaxEmPixels}, {INT32_MIN, kMaxEmPixels}}) {
    EXPECT_EQ(EmPixels(c.points), c.pixels) << c.points;
  }
}

}  // namespace
}  // namespace show
