// Pictures made on the spot for the tests, the benchmarks and the fuzz
// targets' seeds: BMP files and JPEG files of every kind the decoder handles.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace show::test {

using Bytes = std::vector<uint8_t>;

// Little-endian integers appended to a file being made.
inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A bottom-up 24-bit BMP file of one colour (0x00RRGGBB).
Bytes MakeBmp24(int32_t w, int32_t h, uint32_t colour);

enum class TJpegKind {
  Baseline,     // YCbCr, 4:2:0
  Progressive,  // YCbCr, progressive scans
  Gray,         // one component
  CmykAdobe,    // CMYK stored inverted, with an Adobe marker (as Photoshop writes it)
  CmykPlain,    // CMYK ink amounts, no Adobe marker
  Ycck,         // YCCK with an Adobe marker (transform 2)
};

// A JPEG of the picture given by colour(x, y) -> 0x00RRGGBB. For the CMYK
// kinds the colour is turned into ink amounts (K = 255 - max(R, G, B)).
Bytes MakeJpeg(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour,
               TJpegKind kind = TJpegKind::Baseline, int quality = 90);
// A JPEG of one colour.
Bytes MakeJpeg(int32_t w, int32_t h, uint32_t colour, TJpegKind kind = TJpegKind::Baseline);

}  // namespace show::test
