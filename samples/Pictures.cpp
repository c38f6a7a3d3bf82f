/*
 * Builds test pictures in memory. MakeBmp24 writes a BMP file header, a 40-byte info header and
 * bottom-up rows of one colour. MakeJpeg fills one scanline at a time from the colour callback,
 * turning it into gray or CMYK ink as the kind asks, and compresses it with libjpeg into a buffer
 * that it then copies out. The one-colour overload wraps a constant callback.
 */
#include "samples/Pictures.h"

#include <algorithm>
#include <cstdlib>

#include "platform/JpegLib.h"

namespace show::test {

Bytes MakeBmp24(int32_t w, int32_t h, uint32_t colour) {
  // Each row is padded to a multiple of 4 bytes: w = 5 gives 15 bytes, rounded up to 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
  Bytes f = {'B', 'M'};
  // The file size is the 54-byte header (14 file bytes plus 40 info bytes) and the pixel rows.
  Put32(f, 54 + rowBytes * h);
  Put32(f, 0);
  Put32(f, 54);
  Put32(f, 40);
  Put32(f, static_cast<uint32_t>(w));
  Put32(f, static_cast<uint32_t>(h));
  Put16(f, 1);
  Put16(f, 24);
  // Compression, image size, both resolutions and both palette counts are all zero.
  for (int i = 0; i < 6; ++i) Put32(f, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Pixels are stored blue, green, red.
      f.push_back(colour & 0xFF);
      f.push_back((colour >> 8) & 0xFF);
      f.push_back((colour >> 16) & 0xFF);
    }
    for (uint32_t p = static_cast<uint32_t>(w) * 3; p < rowBytes; ++p) f.push_back(0);
  }
  return f;
}

Bytes MakeJpeg(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour, TJpegKind kind,
               int quality) {
  // Everything the guarded code works on, so that it holds nothing with a
  // destructor itself.
  struct TJob {
    int32_t W, H;
    const std::function<uint32_t(int32_t, int32_t)>& Colour;
    TJpegKind Kind;
    int Quality;
    std::vector<uint8_t> Row;
    unsigned char* Out = nullptr;
    unsigned long OutSize = 0;
  } job{w, h, colour, kind, quality, std::vector<uint8_t>(static_cast<size_t>(w) * 4)};
  TJpegCompressor compressor;
  compressor.Guard(job, [](jpeg_compress_struct& c, TJob& j) {
    const int32_t w = j.W;
    const TJpegKind kind = j.Kind;
    // libjpeg allocates Out here, and it is released with std::free after the copy.
    jpeg_mem_dest(&c, &j.Out, &j.OutSize);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(j.H);
    const bool cmyk = kind == TJpegKind::CmykAdobe || kind == TJpegKind::CmykPlain || kind == TJpegKind::Ycck;
    const bool gray = kind == TJpegKind::Gray;
    c.input_components = gray ? 1 : cmyk ? 4 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    // These changes come after jpeg_set_defaults, which sets the defaults for the input colour
    // space.
    if (kind == TJpegKind::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    if (kind == TJpegKind::CmykPlain) c.write_Adobe_marker = FALSE;
    if (kind == TJpegKind::Progressive) jpeg_simple_progression(&c);
    jpeg_set_quality(&c, j.Quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      const int32_t y = static_cast<int32_t>(c.next_scanline);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = j.Colour(x, y);
        const uint8_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        uint8_t* p = &j.Row[static_cast<size_t>(x) * c.input_components];
        if (gray) {
          // Rounded luma: white gives (255*1000+500)/1000 = 255.
          p[0] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
        } else if (cmyk) {
          // Ink: K = 1 - max, C = (1 - R - K) / (1 - K) ...
          const int mx = std::max({r, g, b});
          int ci = 0, mi = 0, yi = 0;
          const int k = 255 - mx;
          // Black (mx = 0) keeps C, M and Y at 0 with K = 255. For r=255, g=128, b=0: K=0, C=0,
          // M=127, Y=255.
          if (mx > 0) {
            ci = (mx - r) * 255 / mx;
            mi = (mx - g) * 255 / mx;
            yi = (mx - b) * 255 / mx;
          }
          // Adobe files (and YCCK, which goes through the same convention)
          // hold 255 - ink.
          const bool inverted = kind != TJpegKind::CmykPlain;
          p[0] = static_cast<uint8_t>(inverted ? 255 - ci : ci);
          p[1] = static_cast<uint8_t>(inverted ? 255 - mi : mi);
          p[2] = static_cast<uint8_t>(inverted ? 255 - yi : yi);
          p[3] = static_cast<uint8_t>(inverted ? 255 - k : k);
        } else {
          p[0] = r, p[1] = g, p[2] = b;
        }
      }
      JSAMPROW rows[1] = {j.Row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
  });
  Bytes result(job.Out, job.Out + job.OutSize);
  std::free(job.Out);
  return result;
}

Bytes MakeJpeg(int32_t w, int32_t h, uint32_t colour, TJpegKind kind) {
  return MakeJpeg(w, h, [colour](int32_t, int32_t) { return colour; }, kind);
}

}  // namespace show::test
