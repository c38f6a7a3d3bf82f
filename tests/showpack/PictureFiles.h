// Picture files for showpack's tests, written with each format's own
// library: JPEGs with an EXIF block, pictures whose quarters tell every turn
// apart, busy pictures and cut files, GIF, TIFF and WebP files. Linux only:
// the Linux tests and the Wine tests run from the Linux build use them.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowPhotos.h"

namespace show::test {

using pack::Bytes;
using pack::TRgbImage;

// ---- JPEG with EXIF ------------------------------------------------------------

inline void Le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}

// The JPEG with an EXIF block after its SOI: orientation (0: no tag),
// description and time taken (each left out when empty). Little-endian TIFF.
inline Bytes WithExif(const Bytes& jpeg, int orientation, const std::string& description = "",
                      const std::string& taken = "") {
  struct TEntry {
    uint16_t Tag, Type;
    uint32_t Count;
    Bytes Value;  // more than 4 bytes: stored after the IFDs
  };
  auto ascii = [](uint16_t tag, const std::string& s) {
    Bytes v(s.begin(), s.end());
    v.push_back(0);
    return TEntry{tag, 2, static_cast<uint32_t>(v.size()), v};
  };
  std::vector<TEntry> ifd0, exif;
  if (!description.empty()) ifd0.push_back(ascii(0x010E, description));
  if (orientation) ifd0.push_back({0x0112, 3, 1, {static_cast<uint8_t>(orientation), 0, 0, 0}});
  if (!taken.empty()) exif.push_back(ascii(0x9003, taken));
  if (!exif.empty()) ifd0.push_back({0x8769, 4, 1, {}});  // offset filled in below

  const uint32_t ifd0At = 8;
  const uint32_t ifd0Size = 2 + 12 * static_cast<uint32_t>(ifd0.size()) + 4;
  const uint32_t exifAt = ifd0At + ifd0Size;
  const uint32_t exifSize = exif.empty() ? 0 : 2 + 12 * static_cast<uint32_t>(exif.size()) + 4;
  uint32_t dataAt = exifAt + exifSize;
  Bytes tiff = {'I', 'I'};
  Le16(tiff, 42);
  Le32(tiff, ifd0At);
  Bytes data;
  auto writeIfd = [&](std::vector<TEntry>& entries) {
    Le16(tiff, static_cast<uint32_t>(entries.size()));
    for (auto& e : entries) {
      Le16(tiff, e.Tag);
      Le16(tiff, e.Type);
      Le32(tiff, e.Count);
      if (e.Tag == 0x8769) {
        Le32(tiff, exifAt);
      } else if (e.Value.size() > 4) {
        Le32(tiff, dataAt + static_cast<uint32_t>(data.size()));
        data.insert(data.end(), e.Value.begin(), e.Value.end());
      } else {
        e.Value.resize(4, 0);
        tiff.insert(tiff.end(), e.Value.begin(), e.Value.end());
      }
    }
    Le32(tiff, 0);
  };
  writeIfd(ifd0);
  if (!exif.empty()) writeIfd(exif);
  tiff.insert(tiff.end(), data.begin(), data.end());

  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  Bytes out = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>((app1.size() + 2) >> 8),
               static_cast<uint8_t>(app1.size() + 2)};
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// ---- Pixels ----------------------------------------------------------------------

// An upright portrait picture whose quarters tell every turn and mirror
// apart: red top-left, green top-right, blue bottom-left, white
// bottom-right.
inline TRgbImage Quarters(int32_t w, int32_t h) {
  TRgbImage img;
  img.Width = w;
  img.Height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      img.Pixels.push_back(bottom ? (right ? 0xFFFFFFu : 0x0000FFu) : (right ? 0x00FF00u : 0xFF0000u));
    }
  return img;
}

// How a camera stores the upright picture when it writes `orientation`:
// turned the other way.
inline TRgbImage AsCameraStores(const TRgbImage& upright, int orientation) {
  const int inverse = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
  return pack::Orient(upright, inverse);
}

// A busy picture: most of its JPEG file is scan data, so a cut at half its
// length falls inside the pixels, not the headers.
inline TRgbImage Busy(int32_t w, int32_t h) {
  TRgbImage img;
  img.Width = w;
  img.Height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      img.Pixels.push_back(static_cast<uint32_t>((x * 37 ^ y * 91) & 0xFF) << 16 | static_cast<uint32_t>(x * y & 0xFF) << 8 |
                           static_cast<uint32_t>((x + y) * 5 & 0xFF));
  return img;
}

inline Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

// Whether two 0x00RRGGBB colours differ by at most `tol` in each channel.
inline bool Near(uint32_t a, uint32_t b, int tol) {
  for (int s : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)) > tol) return false;
  return true;
}

// ---- Other formats ---------------------------------------------------------------

// A lossless WebP whose left half is fully transparent.
inline Bytes WebP(int32_t w, int32_t h, uint32_t rgb) {
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb), static_cast<uint8_t>(x < w / 2 ? 0 : 255)});
  uint8_t* out = nullptr;
  const size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
  Bytes b(out, out + n);
  WebPFree(out);
  return b;
}

// An RGB TIFF of the pixels as stored, with the orientation tag.
inline Bytes Tiff(const TempDir& dir, const TRgbImage& img, int orientation) {
  const std::string path = dir.File("tmp.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(img.Width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(img.Height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  std::vector<uint8_t> row(static_cast<size_t>(img.Width) * 3);
  for (int32_t y = 0; y < img.Height; ++y) {
    for (int32_t x = 0; x < img.Width; ++x) {
      const uint32_t p = img.Pixels[static_cast<size_t>(y * img.Width + x)];
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
    }
    TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(t);
  const Bytes b = ReadFile(path);
  std::filesystem::remove(path);
  return b;
}

// A GIF in two colours on a w x h screen: the left half of index 0 in the
// colour `left`, the right half of index 1, which is transparent. The
// picture's frame leaves `inset` pixels of the screen free on every side,
// which show the background as well.
inline Bytes Gif(const TempDir& dir, int w, int h, uint32_t left, int inset = 0) {
  const std::string path = dir.File("tmp.gif");
  int err = 0;
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
  EXPECT_NE(g, nullptr);
  GifColorType colors[2] = {{static_cast<GifByteType>(left >> 16), static_cast<GifByteType>(left >> 8),
                             static_cast<GifByteType>(left)},
                            {255, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, w, h, 1, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 1;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  const int fw = w - 2 * inset, fh = h - 2 * inset;
  EGifPutImageDesc(g, inset, inset, fw, fh, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(fw));
  for (int x = 0; x < fw; ++x) line[static_cast<size_t>(x)] = inset + x < w / 2 ? 0 : 1;
  for (int y = 0; y < fh; ++y) EGifPutLine(g, line.data(), fw);
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  const Bytes b = ReadFile(path);
  std::filesystem::remove(path);
  return b;
}

}  // namespace show::test
