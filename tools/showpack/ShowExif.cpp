#include "tools/showpack/ShowExif.h"

#include <cstddef>
#include <cstring>

#include "platform/ByteReader.h"

namespace show::pack {

namespace {

// The first APP1 segment that holds EXIF: where its payload starts and how
// long it is; false when there is none before the picture data.
bool FindExif(std::span<const uint8_t> j, size_t& start, size_t& length) {
  if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) return false;
  size_t p = 2;
  while (p + 4 <= j.size()) {
    if (j[p] != 0xFF) return false;
    const uint8_t marker = j[p + 1];
    if (marker == 0xFF) {  // fill byte
      ++p;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return false;  // picture data or end: no more headers
    TByteReader r(j.data(), j.size(), TByteReader::BigEndian);  // JPEG segment lengths
    r.Seek(p + 2);
    const size_t len = r.U16();
    if (len < 2 || p + 2 + len > j.size()) return false;
    if (marker == 0xE1 && len >= 2 + 6 + 8 && std::memcmp(&j[p + 4], "Exif\0\0", 6) == 0) {
      start = p + 4;
      length = len - 2;
      return true;
    }
    p += 2 + len;
  }
  return false;
}

// Reads the TIFF structure inside the EXIF payload.
class TTiff {
 public:
  TTiff(const uint8_t* base, size_t size) : b_(base), n_(size) {}
  bool Init() {
    if (n_ < 8) return false;
    if (b_[0] == 'I' && b_[1] == 'I') big_ = false;
    else if (b_[0] == 'M' && b_[1] == 'M') big_ = true;
    else return false;
    return U16(2) == 42;
  }
  bool Big() const { return big_; }
  bool Has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
  // A field at an offset from the start of the TIFF header: 0 past the end.
  uint32_t U16(size_t at) const { return At(at).U16(); }
  uint32_t U32(size_t at) const { return At(at).U32(); }
  // Calls fn(tag, type, count, entryPos) for every entry of the IFD at pos.
  template <class Fn>
  void Walk(uint32_t pos, Fn fn) const {
    const uint32_t count = U16(pos);
    if (!Has(pos, 2 + 12 * size_t{count})) return;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t e = pos + 2 + 12 * size_t{i};
      fn(U16(e), U16(e + 2), U32(e + 4), e);
    }
  }
  // An ASCII value of count bytes at entry e, up to its first NUL.
  std::string Ascii(size_t e, uint32_t count) const {
    const size_t at = count <= 4 ? e + 8 : U32(e + 8);
    if (!Has(at, count)) return {};
    const auto* s = reinterpret_cast<const char*>(b_ + at);
    return std::string(s, strnlen(s, count));
  }

 private:
  TByteReader At(size_t at) const {
    TByteReader r(b_, n_, big_ ? TByteReader::BigEndian : TByteReader::LittleEndian);
    r.Seek(at);
    return r;
  }
  const uint8_t* b_;
  size_t n_;
  bool big_ = false;
};

std::string Trim(const std::string& s) {
  size_t a = 0, z = s.size();
  while (a < z && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (z > a && (s[z - 1] == ' ' || s[z - 1] == '\t' || s[z - 1] == '\r' || s[z - 1] == '\n')) --z;
  return s.substr(a, z - a);
}

constexpr uint32_t kAscii = 2, kShort = 3;

}  // namespace

TExifInfo ReadExif(std::span<const uint8_t> jpeg) {
  TExifInfo info;
  size_t start = 0, length = 0;
  if (!FindExif(jpeg, start, length)) return info;
  const size_t tiffAt = start + 6;
  TTiff t(jpeg.data() + tiffAt, length - 6);
  if (!t.Init()) return info;
  info.BigEndian = t.Big();
  uint32_t exifIfd = 0;
  std::string dateTime;
  t.Walk(t.U32(4), [&](uint32_t tag, uint32_t type, uint32_t count, size_t e) {
    if (tag == 0x0112 && type == kShort && count == 1) {
      const uint32_t v = t.U16(e + 8);
      info.OrientationAt = tiffAt + e + 8;
      info.Orientation = v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    } else if (tag == 0x010E && type == kAscii) {
      info.Description = Trim(t.Ascii(e, count));
    } else if (tag == 0x0132 && type == kAscii) {
      dateTime = Trim(t.Ascii(e, count));
    } else if (tag == 0x8769) {
      exifIfd = t.U32(e + 8);
    }
  });
  if (exifIfd)
    t.Walk(exifIfd, [&](uint32_t tag, uint32_t type, uint32_t count, size_t e) {
      if (tag == 0x9003 && type == kAscii) info.DateTaken = Trim(t.Ascii(e, count));
    });
  if (info.DateTaken.empty()) info.DateTaken = dateTime;
  return info;
}

void ClearOrientation(std::vector<uint8_t>& jpeg) {
  const TExifInfo info = ReadExif(jpeg);
  if (!info.OrientationAt || info.OrientationAt + 2 > jpeg.size()) return;
  jpeg[info.OrientationAt] = info.BigEndian ? 0 : 1;
  jpeg[info.OrientationAt + 1] = info.BigEndian ? 1 : 0;
}

std::vector<uint8_t> UprightExifPayload(const std::vector<uint8_t>& jpeg) {
  size_t start = 0, length = 0;
  if (!FindExif(jpeg, start, length)) return {};
  std::vector<uint8_t> copy(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(start + length));
  ClearOrientation(copy);
  return std::vector<uint8_t>(copy.begin() + static_cast<ptrdiff_t>(start), copy.end());
}

}  // namespace show::pack
