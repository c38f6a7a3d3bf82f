// Writes a starting corpus for fuzz_container into the folder given as its
// argument: small containers holding BMP and JPEG pictures of every kind the
// decoders know.
#include <cstdio>
#include <string>
#include <vector>

#include "showsaver/showfiles/CaUnpack.h"
#include "tests/support/Pictures.h"

using namespace show::test;

namespace {

Bytes Container(const std::vector<std::pair<Bytes, std::string>>& pictures) {
  Bytes f(show::TCaUnpack::Signature, show::TCaUnpack::Signature + 15);
  Bytes index = {0};
  for (const auto& [picture, ext] : pictures) {
    const uint32_t at = static_cast<uint32_t>(f.size());
    f.insert(f.end(), picture.begin(), picture.end());
    for (int i = 0; i < 4; ++i) index.push_back(static_cast<uint8_t>(at >> (8 * i)));
    for (int i = 0; i < 4; ++i) index.push_back(0);
    for (size_t i = 0; i < 5; ++i) index.push_back(i < ext.size() ? static_cast<uint8_t>(ext[i]) : 0);
  }
  f.insert(f.end(), index.begin(), index.end());
  const uint32_t l = static_cast<uint32_t>(index.size());
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(l >> (8 * i)));
  return f;
}

// 8-bit RLE and 4-bit BMP files, written out by hand.
Bytes Rle8() {
  return {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0,  // file header, pixels at 66
          40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0,  // 4 x 2, 8 bits, RLE8
          8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0,  // palette of 3
          4, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0, 1};       // runs, absolute, end
}
Bytes Bmp4() {
  return {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
          40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 4, 0, 0, 0, 0, 0,  // 3 x -2, top-down
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 255, 255, 255, 0,
          0x01, 0x10, 0, 0, 0x11, 0x00, 0, 0};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  auto gradient = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 16 << 16 | y * 16 << 8 | 0x80); };
  const std::vector<std::pair<std::string, Bytes>> seeds = {
      {"bmp24", Container({{MakeBmp24(3, 2, 0x123456), ".bmp"}})},
      {"jpeg", Container({{MakeJpeg(16, 16, gradient), ".jpg"}})},
      {"progressive", Container({{MakeJpeg(16, 16, gradient, TJpegKind::Progressive), ".jpeg"}})},
      {"gray", Container({{MakeJpeg(16, 8, gradient, TJpegKind::Gray), ".jpg"}})},
      {"cmyk", Container({{MakeJpeg(8, 8, gradient, TJpegKind::CmykAdobe), ".jpg"}})},
      {"ycck", Container({{MakeJpeg(8, 8, gradient, TJpegKind::Ycck), ".jpg"}})},
      {"rle8", Container({{Rle8(), ".bmp"}})},
      {"mixed", Container({{Bmp4(), ".bmp"}, {MakeJpeg(8, 8, 0xFF0000), ".jpg"}, {Rle8(), ".bmp"}})},
  };
  for (const auto& [name, bytes] : seeds) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
