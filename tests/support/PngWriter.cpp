// WritePng for the Windows tests, which have no cairo: an RGB PNG with the
// picture in stored (uncompressed) deflate blocks, enough for people to look
// at what a test drew.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace show::test {

namespace {

// Bitwise reflected CRC-32. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise,
// so the polynomial is XORed in only then. The caller inverts the final value.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// Big-endian, high byte first: 13 gives 00 00 00 0D.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data only. The CRC starts at the type, so it covers type and data but not
// the length.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

void WritePng(const TBitmap& bitmap, const std::string& path) {
  const TPixelView v = bitmap.View();
  std::vector<uint8_t> raw;
  // Each row starts with filter byte 0, then R, G, B from bits 16–23, 8–15 and 0–7, dropping the
  // top byte: 0x00FF8040 gives FF 80 40.
  for (int32_t y = 0; y < v.Height; ++y) {
    raw.push_back(0);  // no filter
    for (int32_t x = 0; x < v.Width; ++x) {
      const uint32_t p = v.At(x, y);
      raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
  }
  // zlib header with no preset dictionary; 0x7801 is a multiple of 31, as the zlib check requires.
  std::vector<uint8_t> z{0x78, 0x01};
  uint32_t a = 1, b = 0;
  // Stored blocks hold at most 65535 bytes, and only the last is flagged final: 200000 bytes give
  // 65535, 65535, 65535 and 3395. at == 0 still emits one empty final block for an empty picture.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    // LEN low byte first, then NLEN, its one's complement.
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
    if (raw.empty()) break;
  }
  // Adler-32 of the uncompressed bytes, modulo 65521, appended big-endian as the zlib trailer.
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  std::vector<uint8_t> header;
  Be32(header, static_cast<uint32_t>(v.Width));
  Be32(header, static_cast<uint32_t>(v.Height));
  // Bit depth 8, colour type 2, then compression, filter and interlace all 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", {});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
}

}  // namespace show::test
