// Small show files made by the tests: BMP pictures and containers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace show::test {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

// A bottom-up 24-bit BMP file of one colour (0x00RRGGBB).
inline Bytes SolidBmp(int w, int h, uint32_t rgb) {
  const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t pixels = rowBytes * static_cast<uint32_t>(h);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + pixels);  // file size
  Put32(b, 0);            // reserved
  Put32(b, 54);           // pixel data offset
  Put32(b, 40);           // BITMAPINFOHEADER
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);   // planes
  Put16(b, 24);  // bits per pixel
  Put32(b, 0);   // BI_RGB
  Put32(b, pixels);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      b.push_back(rgb & 0xFF);
      b.push_back((rgb >> 8) & 0xFF);
      b.push_back((rgb >> 16) & 0xFF);
    }
    for (uint32_t p = static_cast<uint32_t>(w) * 3; p < rowBytes; ++p) b.push_back(0);
  }
  return b;
}

// A container: signature, the images, the index and its length.
inline Bytes Container(const std::vector<std::pair<Bytes, std::string>>& images) {
  Bytes b;
  const char* sig = "ora light cabin";
  b.insert(b.end(), sig, sig + 15);
  std::vector<uint32_t> offsets;
  for (const auto& [data, ext] : images) {
    offsets.push_back(static_cast<uint32_t>(b.size()));
    b.insert(b.end(), data.begin(), data.end());
  }
  Bytes index{0};
  for (size_t i = 0; i < images.size(); ++i) {
    Put32(index, offsets[i]);
    Put32(index, static_cast<uint32_t>(images[i].first.size()));
    char ext[5] = {};
    std::memcpy(ext, images[i].second.data(), std::min<size_t>(5, images[i].second.size()));
    index.insert(index.end(), ext, ext + 5);
  }
  b.insert(b.end(), index.begin(), index.end());
  Put32(b, static_cast<uint32_t>(index.size()));
  return b;
}

}  // namespace show::test
