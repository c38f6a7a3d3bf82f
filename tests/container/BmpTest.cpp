// DecodeBmp and TBitmap::LoadFromStream: every header kind, bit depth and
// compression of the BMP format, and damaged files.
#include <gtest/gtest.h>

// Designated initialisers below name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bmp.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "samples/Pictures.h"

using namespace show;

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;

// What a test BMP is made of; the file is put together by Make().
struct TBmpLayout {
  uint32_t InfoSize = 40;  // 12, 40, 52, 56, 108, 124
  int32_t Width = 0, Height = 0;
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  std::vector<uint32_t> Masks;    // after a 40-byte header, or inside a larger one
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
  Bytes Pixels;                   // as stored
  int32_t OffBitsDelta = 0;       // added to the true pixel offset
  uint32_t ClrUsed = 0;

  Bytes Make() const {
    Bytes info;
    if (InfoSize == 12) {
      Put32(info, 12);
      Put16(info, static_cast<uint32_t>(Width));
      Put16(info, static_cast<uint32_t>(Height));
      Put16(info, 1);
      Put16(info, BitCount);
    } else {
      Put32(info, InfoSize);
      Put32(info, static_cast<uint32_t>(Width));
      Put32(info, static_cast<uint32_t>(Height));
      Put16(info, 1);  // planes
      Put16(info, BitCount);
      Put32(info, Compression);
      Put32(info, static_cast<uint32_t>(Pixels.size()));  // biSizeImage
      Put32(info, 2835);
      Put32(info, 2835);
      Put32(info, ClrUsed);
      Put32(info, 0);
      if (InfoSize > 40) {
        for (size_t i = 0; i < 4; ++i) Put32(info, i < Masks.size() ? Masks[i] : 0);
        while (info.size() < InfoSize) info.push_back(0);
        info.resize(InfoSize);
      } else {
        for (uint32_t m : Masks) Put32(info, m);
      }
    }
    Bytes table;
    for (uint32_t c : Palette) {
      table.push_back(c & 0xFF);
      table.push_back((c >> 8) & 0xFF);
      table.push_back((c >> 16) & 0xFF);
      if (InfoSize != 12) table.push_back(0);
    }
    Bytes f = {'B', 'M'};
    const uint32_t off = static_cast<uint32_t>(14 + info.size() + table.size());
    Put32(f, static_cast<uint32_t>(off + Pixels.size()));
    Put32(f, 0);
    Put32(f, static_cast<uint32_t>(static_cast<int64_t>(off) + OffBitsDelta));
    f.insert(f.end(), info.begin(), info.end());
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), Pixels.begin(), Pixels.end());
    return f;
  }
};

TMemoryStream StreamOf(const Bytes& b) {
  TMemoryStream s;
  if (!b.empty()) s.Write(b.data(), b.size());
  s.SetPosition(0);
  return s;
}

std::vector<uint32_t> PixelsOf(const TBitmap& bmp) {
  std::vector<uint32_t> v;
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) v.push_back(bmp.Pixel(x, y));
  return v;
}

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;

struct TVariant {
  const char* Name;
  TBmpLayout Layout;
  int32_t Width, Height;
  std::vector<uint32_t> Expected;  // rows top to bottom
};

// 3 x 2 pictures unless said otherwise; rows are stored bottom-up unless the
// height is negative, each padded to 4 bytes.
std::vector<TVariant> Variants() {
  std::vector<TVariant> v;
  {  // 24 bits, BGR triplets; 9 bytes + 3 padding per row.
    TBmpLayout s{.Width = 3, .Height = 2, .BitCount = 24};
    s.Pixels = {/*bottom*/ 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,
                /*top*/ 255, 255, 255, 0, 0, 0, 0x30, 0x20, 0x10, 0, 0, 0};
    v.push_back({"info24", s, 3, 2, {W, K, 0x102030, R, G, B}});
    s.Height = -2;  // the same rows, now top row first
    v.push_back({"info24TopDown", s, 3, 2, {R, G, B, W, K, 0x102030}});
    s.InfoSize = 12;
    s.Height = 2;
    v.push_back({"core24", s, 3, 2, {W, K, 0x102030, R, G, B}});
    s.InfoSize = 108;
    v.push_back({"v4_24", s, 3, 2, {W, K, 0x102030, R, G, B}});
    s.InfoSize = 124;
    v.push_back({"v5_24", s, 3, 2, {W, K, 0x102030, R, G, B}});
  }
  {  // 32 bits BI_RGB: BGRX, the fourth byte ignored.
    TBmpLayout s{.Width = 3, .Height = 2, .BitCount = 32};
    s.Pixels = {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9,   // bottom
                1, 2, 3, 0xFF, 0, 0, 0, 0, 255, 255, 255, 0};  // top
    v.push_back({"info32", s, 3, 2, {0x030201, K, W, R, G, B}});
  }
  {  // 1 bit with a two-colour palette; 8 pixels wide, one byte per row + 3 padding.
    TBmpLayout s{.Width = 8, .Height = 2, .BitCount = 1, .Palette = {0x112233, 0xAABBCC}};
    s.Pixels = {0b10000001, 0, 0, 0, 0b01111110, 0, 0, 0};
    const uint32_t a = 0x112233, b = 0xAABBCC;
    std::vector<uint32_t> e = {a, b, b, b, b, b, b, a, b, a, a, a, a, a, a, b};
    v.push_back({"info1", s, 8, 2, e});
    s.InfoSize = 12;
    v.push_back({"core1", s, 8, 2, e});
  }
  {  // 4 bits: high nibble first; 3 pixels = 2 bytes + 2 padding.
    TBmpLayout s{.Width = 3, .Height = 2, .BitCount = 4, .Palette = {K, R, G, B}};
    s.Pixels = {0x12, 0x30, 0, 0, 0x33, 0x20, 0, 0};
    v.push_back({"info4", s, 3, 2, {B, B, G, R, G, B}});
    s.InfoSize = 12;
    v.push_back({"core4", s, 3, 2, {B, B, G, R, G, B}});
    s.InfoSize = 40;
    s.ClrUsed = 4;  // a short palette, as written by many tools
    v.push_back({"info4ClrUsed", s, 3, 2, {B, B, G, R, G, B}});
  }
  {  // 8 bits; index 5 lies beyond the 3-colour palette and reads as black.
    TBmpLayout s{.Width = 3, .Height = 2, .BitCount = 8, .Palette = {W, R, G}, .ClrUsed = 3};
    s.Pixels = {0, 1, 2, 0, 2, 5, 0, 0};
    v.push_back({"info8", s, 3, 2, {G, K, W, W, R, G}});
    s.InfoSize = 12;
    s.ClrUsed = 0;
    s.Palette.resize(256, 0x010101);
    v.push_back({"core8", s, 3, 2, {G, 0x010101, W, W, R, G}});
  }
  {  // 16 bits BI_RGB: 5-5-5, red in bits 10..14.
    TBmpLayout s{.Width = 2, .Height = 1, .BitCount = 16};
    s.Pixels = {0x00, 0x7C, 0xFF, 0x7F};  // 0x7C00 red, 0x7FFF white
    v.push_back({"info16_555", s, 2, 1, {R, W}});
  }
  {  // 16 bits 5-6-5 bit fields after a 40-byte header.
    TBmpLayout s{.Width = 3, .Height = 1, .BitCount = 16, .Compression = 3, .Masks = {0xF800, 0x07E0, 0x001F}};
    // 0x07E0 green, 0x001F blue, 0x0400: green 32 of 63 -> round(32*255/63) = 130
    s.Pixels = {0xE0, 0x07, 0x1F, 0x00, 0x00, 0x04, 0, 0};
    v.push_back({"bitfields565", s, 3, 1, {G, B, 0x008200}});
    s.InfoSize = 56;  // masks inside the header
    v.push_back({"v3_565", s, 3, 1, {G, B, 0x008200}});
    s.InfoSize = 124;
    v.push_back({"v5_565", s, 3, 1, {G, B, 0x008200}});
  }
  {  // 32 bits with the colours in unusual places: R in the top byte.
    TBmpLayout s{.Width = 2, .Height = 1, .BitCount = 32, .Compression = 3,
               .Masks = {0xFF000000, 0x00FF0000, 0x0000FF00}};
    s.Pixels = {0x00, 0x33, 0x22, 0x11, 0x99, 0xCC, 0xBB, 0xAA};
    v.push_back({"bitfields32", s, 2, 1, {0x112233, 0xAABBCC}});
    s.Compression = 6;  // BI_ALPHABITFIELDS: a fourth (alpha) mask follows
    s.Masks.push_back(0x000000FF);
    v.push_back({"alphabitfields32", s, 2, 1, {0x112233, 0xAABBCC}});
    s.InfoSize = 108;
    s.Compression = 3;
    v.push_back({"v4_bitfields32", s, 2, 1, {0x112233, 0xAABBCC}});
  }
  {  // RLE8, 4 x 3, bottom row first.
    TBmpLayout s{.Width = 4, .Height = 3, .BitCount = 8, .Compression = 1, .Palette = {K, R, G, B}};
    s.Pixels = {
        3, 1,        // three pixels of colour 1
        0, 0,        // end of line (pixel 3 stays black)
        0, 3, 2, 3, 1, 0,  // absolute run of 3: 2 3 1, padded to even length
        1, 3,        // one pixel of colour 3 (the row's fourth)
        0, 0,        // end of line: row 2
        0, 2, 1, 0,  // delta: one right, none up -> (1, 2)
        2, 2,        // two pixels of colour 2 at (1, 2) and (2, 2)
        0, 1,        // end of bitmap
    };
    v.push_back({"rle8", s, 4, 3, {K, G, G, K, G, B, R, B, R, R, R, K}});
  }
  {  // RLE4, 5 x 2.
    TBmpLayout s{.Width = 5, .Height = 2, .BitCount = 4, .Compression = 2, .Palette = {K, R, G, B}};
    s.Pixels = {
        5, 0x12,     // five pixels alternating 1 and 2: 1 2 1 2 1
        0, 0,        // end of line
        0, 3, 0x32, 0x10,  // absolute run of 3 nibbles: 3 2 1, two bytes
        2, 0x33,     // two pixels of 3
        0, 1,        // end of bitmap
    };
    v.push_back({"rle4", s, 5, 2, {B, G, R, B, B, R, G, R, G, R}});
  }
  return v;
}

class BmpVariant : public testing::TestWithParam<TVariant> {};

TEST_P(BmpVariant, DecodesEveryPixel) {
  const TVariant& c = GetParam();
  Bytes file = c.Layout.Make();
  const size_t imageEnd = file.size();
  // Bytes after the image are not read.
  file.insert(file.end(), {'T', 'A', 'I', 'L'});
  TMemoryStream s = StreamOf(file);
  TBitmap bmp;
  bmp.LoadFromStream(s);
  ASSERT_EQ(bmp.Width(), c.Width);
  ASSERT_EQ(bmp.Height(), c.Height);
  EXPECT_EQ(PixelsOf(bmp), c.Expected);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(imageEnd));
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpVariant, testing::ValuesIn(Variants()),
                         [](const testing::TestParamInfo<TVariant>& i) { return std::string(i.param.Name); });

TEST(Bmp, ReadsFromTheStreamPositionAndStopsAfterTheImage) {
  // Two pictures back to back, as in an image container.
  TBmpLayout a{.Width = 1, .Height = 1, .BitCount = 24, .Pixels = {1, 2, 3, 0}};
  TBmpLayout b{.Width = 1, .Height = 1, .BitCount = 24, .Pixels = {4, 5, 6, 0}};
  Bytes file = {'x', 'y', 'z'};
  const Bytes fa = a.Make(), fb = b.Make();
  file.insert(file.end(), fa.begin(), fa.end());
  file.insert(file.end(), fb.begin(), fb.end());
  TMemoryStream s = StreamOf(file);
  s.SetPosition(3);
  TBitmap bmp;
  bmp.LoadFromStream(s);
  EXPECT_EQ(bmp.Pixel(0, 0), 0x030201u);
  bmp.LoadFromStream(s);
  EXPECT_EQ(bmp.Pixel(0, 0), 0x060504u);
  EXPECT_EQ(s.Position(), s.Size());
  // At the very end of the data: an empty picture, no error.
  bmp.LoadFromStream(s);
  EXPECT_EQ(bmp.Width(), 0);
  EXPECT_EQ(bmp.Height(), 0);
}

// Over a span: the picture is the bitmap given, Used ends at the pixel data
// and the bytes after it are left alone; a second picture of the same size
// is decoded into the same pixels.
TEST(Bmp, DecoderOverBytesReportsWhatItUsed) {
  TBmpLayout a{.Width = 2, .Height = 1, .BitCount = 24, .Pixels = {1, 2, 3, 4, 5, 6, 0, 0}};
  TBmpLayout b{.Width = 2, .Height = 1, .BitCount = 24, .Pixels = {7, 8, 9, 10, 11, 12, 0, 0}};
  Bytes file = a.Make();
  const size_t imageEnd = file.size();
  file.insert(file.end(), {'T', 'A', 'I', 'L'});
  TBitmap bmp;
  const TBmpDecode d = DecodeBmp(file, bmp);
  ASSERT_TRUE(d);
  EXPECT_EQ(d.Picture, &bmp);
  EXPECT_EQ(d.Error, nullptr);
  EXPECT_EQ(d.Used, imageEnd);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<uint32_t>{0x030201, 0x060504}));
  const uint32_t* bits = bmp.View().Bits;
  ASSERT_TRUE(DecodeBmp(b.Make(), bmp));
  EXPECT_EQ(bmp.View().Bits, bits);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<uint32_t>{0x090807, 0x0C0B0A}));
  EXPECT_FALSE(DecodeBmp({}, bmp));
  EXPECT_EQ(bmp.Width(), 2);
}

TEST(Bmp, LastRowWithoutPaddingIsAccepted) {
  TBmpLayout s{.Width = 1, .Height = 2, .BitCount = 24, .Pixels = {1, 2, 3, 0, 4, 5, 6}};
  TMemoryStream m = StreamOf(s.Make());
  TBitmap bmp;
  bmp.LoadFromStream(m);
  EXPECT_EQ(bmp.Pixel(0, 0), 0x060504u);
  EXPECT_EQ(bmp.Pixel(0, 1), 0x030201u);
  EXPECT_EQ(m.Position(), m.Size());
}

TEST(Bmp, LargePictureRoundTrip) {
  // A 24-bit picture of 333 x 257 (odd widths exercise the padding).
  const int32_t w = 333, h = 257;
  TBmpLayout s{.Width = w, .Height = h, .BitCount = 24};
  const int32_t rowBytes = (w * 3 + 3) / 4 * 4;
  s.Pixels.assign(static_cast<size_t>(rowBytes) * h, 0);
  auto colour = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 + y * 13) * 0x010203) & 0xFFFFFF; };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = colour(x, h - 1 - y);
      uint8_t* p = &s.Pixels[static_cast<size_t>(y) * rowBytes + x * 3];
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
    }
  TMemoryStream m = StreamOf(s.Make());
  TBitmap bmp;
  bmp.LoadFromStream(m);
  ASSERT_EQ(bmp.Width(), w);
  ASSERT_EQ(bmp.Height(), h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) ASSERT_EQ(bmp.Pixel(x, y), colour(x, y)) << x << "," << y;
}

// ---- Damaged and hostile files -------------------------------------------

struct TDamaged {
  const char* Name;
  Bytes File;
  const char* Reason;  // what DecodeBmp says was wrong
};

Bytes Patched(Bytes f, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) f.at(at++) = b;
  return f;
}

std::vector<TDamaged> Damaged() {
  const TBmpLayout good24{.Width = 3, .Height = 2, .BitCount = 24, .Pixels = Bytes(24, 0x40)};
  const Bytes g = good24.Make();  // header fields: width at 18, height at 22, bpp at 28, compression at 30
  std::vector<TDamaged> d;
  d.push_back({"OneByte", {'B'}, "headers cut short"});
  d.push_back({"MagicOnly", {'B', 'M'}, "headers cut short"});
  d.push_back({"WrongMagic", Patched(g, 1, {'A'}), "no BM signature"});
  d.push_back({"JpegBytes", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, "no BM signature"});
  d.push_back({"TruncatedFileHeader", Bytes(g.begin(), g.begin() + 10), "headers cut short"});
  d.push_back({"TruncatedInfoHeader", Bytes(g.begin(), g.begin() + 30), "headers cut short"});
  d.push_back({"UnknownInfoSize", Patched(g, 14, {20}), "info header of unknown size"});
  d.push_back({"OS2InfoSize64", Patched(g, 14, {64}), "info header of unknown size"});
  d.push_back({"ZeroWidth", Patched(g, 18, {0, 0, 0, 0}), "width or height out of range"});
  d.push_back({"ZeroHeight", Patched(g, 22, {0, 0, 0, 0}), "width or height out of range"});
  d.push_back({"NegativeWidth", Patched(g, 18, {0xFD, 0xFF, 0xFF, 0xFF}), "width or height out of range"});
  d.push_back({"HeightMinInt", Patched(g, 22, {0, 0, 0, 0x80}), "width or height out of range"});
  d.push_back({"HugeHeight", Patched(g, 22, {0xFF, 0xFF, 0xFF, 0x7F}), "width or height out of range"});
  d.push_back({"HugeTopDownHeight", Patched(g, 22, {1, 0, 0, 0x80}), "width or height out of range"});
  d.push_back({"HugeBoth", Patched(Patched(g, 18, {0xFF, 0xFF, 0xFF, 0x7F}), 22, {0xFF, 0xFF, 0xFF, 0x7F}),
               "width or height out of range"});
  // 16000 x 16000: within the size limits, far beyond the 24 pixel bytes there.
  d.push_back({"SidesBeyondData", Patched(Patched(g, 18, {0x80, 0x3E}), 22, {0x80, 0x3E}), "pixel rows cut short"});
  d.push_back({"BitCount7", Patched(g, 28, {7}), "bit depth not allowed for its compression"});
  d.push_back({"BitCount0", Patched(g, 28, {0}), "bit depth not allowed for its compression"});
  d.push_back({"CompressionJpeg", Patched(g, 30, {4}), "compression not supported"});
  d.push_back({"CompressionPng", Patched(g, 30, {5}), "compression not supported"});
  d.push_back({"Rle8With24Bits", Patched(g, 30, {1}), "bit depth not allowed for its compression"});
  d.push_back({"BitfieldsWith24Bits", Patched(g, 30, {3}), "bit depth not allowed for its compression"});
  d.push_back({"TruncatedPixels", Bytes(g.begin(), g.end() - 5), "pixel rows cut short"});
  d.push_back({"OffBitsPastEnd", Patched(g, 10, {0xFF, 0xFF, 0, 0}), "pixel data offset out of range"});
  d.push_back({"OffBitsInsideHeader", Patched(g, 10, {20, 0, 0, 0}), "pixel data offset out of range"});
  d.push_back({"OffBitsHuge", Patched(g, 10, {0xFF, 0xFF, 0xFF, 0xFF}), "pixel data offset out of range"});
  {  // 8 bits whose pixels start right where the palette would: no colours at all.
    TBmpLayout s{.Width = 1, .Height = 1, .BitCount = 8, .Palette = {R}, .Pixels = {0, 0, 0, 0}, .OffBitsDelta = -4};
    d.push_back({"PaletteOfNone", s.Make(), "colour table missing"});
  }
  {  // Non-contiguous colour mask.
    TBmpLayout s{.Width = 1, .Height = 1, .BitCount = 16, .Compression = 3, .Masks = {0xF00F, 0x07E0, 0x001F},
               .Pixels = {0, 0, 0, 0}};
    d.push_back({"MaskWithGap", s.Make(), "colour mask with gaps"});
  }
  {  // The masks after a 40-byte header are cut off.
    TBmpLayout s{.Width = 1, .Height = 1, .BitCount = 16, .Compression = 3, .Masks = {0xF800}};
    Bytes f = s.Make();
    f.resize(14 + 40 + 4);
    d.push_back({"BitfieldsTruncatedMasks", f, "colour masks cut short"});
  }
  const TBmpLayout rle{.Width = 4, .Height = 2, .BitCount = 8, .Compression = 1, .Palette = {K, R}};
  {  // Run-length data that stops before every row is reached.
    TBmpLayout s = rle;
    s.Pixels = {4, 1, 0, 0};
    d.push_back({"RleWithoutEnd", s.Make(), "run-length data ends before the last row"});
  }
  {  // An absolute run longer than the data.
    TBmpLayout s = rle;
    s.Pixels = {0, 200, 1, 1};
    d.push_back({"RleAbsolutePastEnd", s.Make(), "run-length data cut short"});
  }
  {  // A delta cut off after its marker.
    TBmpLayout s = rle;
    s.Pixels = {0, 2};
    d.push_back({"RleDeltaCut", s.Make(), "run-length data cut short"});
  }
  {  // Top-down run-length pictures do not exist.
    TBmpLayout s = rle;
    s.Height = -2;
    s.Pixels = {0, 1};
    d.push_back({"RleTopDown", s.Make(), "run-length picture stored top-down"});
  }
  {  // 16000 x 16000 pixels claimed by four bytes of run-length data.
    TBmpLayout s = rle;
    s.Width = s.Height = 16000;
    s.Pixels = {0, 1, 0, 1};
    d.push_back({"RleHugeClaim", s.Make(), "run-length data too short for the picture's size"});
  }
  return d;
}

class BmpDamaged : public testing::TestWithParam<TDamaged> {};

TEST_P(BmpDamaged, RaisesInvalidGraphicAndKeepsThePicture) {
  TBmpLayout before{.Width = 1, .Height = 1, .BitCount = 24, .Pixels = {9, 8, 7, 0}};
  TMemoryStream good = StreamOf(before.Make());
  TBitmap bmp;
  bmp.LoadFromStream(good);

  TMemoryStream s = StreamOf(GetParam().File);
  try {
    bmp.LoadFromStream(s);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Bitmap image is not valid");
  }
  ASSERT_EQ(bmp.Width(), 1);
  ASSERT_EQ(bmp.Height(), 1);
  EXPECT_EQ(bmp.Pixel(0, 0), 0x070809u);
}

// The decoder itself names the fault, over the bytes as they are, and
// leaves the picture as it was.
TEST_P(BmpDamaged, DecoderSaysWhatWasWrong) {
  TBmpLayout before{.Width = 1, .Height = 1, .BitCount = 24, .Pixels = {9, 8, 7, 0}};
  TBitmap bmp;
  ASSERT_TRUE(DecodeBmp(before.Make(), bmp));
  const TBmpDecode d = DecodeBmp(GetParam().File, bmp);
  EXPECT_EQ(d.Picture, nullptr);
  ASSERT_NE(d.Error, nullptr);
  EXPECT_STREQ(d.Error, GetParam().Reason);
  ASSERT_EQ(bmp.Width(), 1);
  EXPECT_EQ(bmp.Pixel(0, 0), 0x070809u);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpDamaged, testing::ValuesIn(Damaged()),
                         [](const testing::TestParamInfo<TDamaged>& i) { return std::string(i.param.Name); });

// Every prefix of a valid file is either refused or decodes without reading
// past its end (the sanitizer build checks the reads).
TEST(Bmp, EveryTruncationIsRefusedOrSafe) {
  TBmpLayout s{.Width = 4, .Height = 3, .BitCount = 8, .Compression = 1, .Palette = {K, R, G, B}};
  s.Pixels = {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 3, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1};
  const Bytes full = s.Make();
  for (size_t n = 1; n < full.size(); ++n) {
    TMemoryStream m = StreamOf(Bytes(full.begin(), full.begin() + n));
    TBitmap bmp;
    EXPECT_THROW(bmp.LoadFromStream(m), EInvalidGraphic) << n;
  }
}

}  // namespace
