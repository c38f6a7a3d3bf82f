// Reading BMP files into a TBitmap.
//
// The layout follows the Windows bitmap file format: BITMAPFILEHEADER (14
// bytes), then one of the information headers BITMAPCOREHEADER (12 bytes),
// BITMAPINFOHEADER (40), its Adobe extensions with masks (52, 56),
// BITMAPV4HEADER (108) or BITMAPV5HEADER (124), then for BITMAPINFOHEADER
// with BI_BITFIELDS / BI_ALPHABITFIELDS the three or four masks, then the
// colour table, and at bfOffBits the pixel rows. All integers little-endian.
//
// Every size and offset from the file is checked against the bytes really
// there before anything is allocated or read; whatever does not add up is
// refused with a phrase that says what, and the bitmap is left as it was.
// LoadFromStream reports every refusal as "Bitmap image is not valid".

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/Bmp.h"
#include "platform/ByteReader.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace show {

namespace {

// A refusal deep in the parse, caught where the decoder returns.
struct TRefusal {
  const char* Reason;
};
[[noreturn]] void Invalid(const char* reason) { throw TRefusal{reason}; }

// Pictures beyond this many pixels (1 GiB of 32-bit pixels) are refused, and
// so are sides beyond what a cairo image surface takes.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
constexpr int32_t kMaxSide = 32767;

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// One colour channel given by a bit mask: its value scaled to 0..255.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;  // the largest value of the masked bits, shifted down

  static TChannel From(uint32_t mask) {
    TChannel c;
    if (mask == 0) return c;
    c.Shift = std::countr_zero(mask);
    const uint32_t m = mask >> c.Shift;
    if ((m & (m + 1)) != 0) Invalid("colour mask with gaps");  // the bits of a channel lie together
    c.Mask = mask;
    c.Max = m;
    return c;
  }
  uint32_t Get(uint32_t v) const {
    if (!Max) return 0;
    const uint64_t x = (v & Mask) >> Shift;
    return static_cast<uint32_t>((x * 255 + Max / 2) / Max);
  }
};

struct THeader {
  uint32_t OffBits = 0;   // bfOffBits: where the pixels start, 0 for after the colour table
  uint32_t InfoSize = 0;  // the info header's own length
  bool Core = false;      // a 12-byte BITMAPCOREHEADER, with 3-byte colours
  bool MasksInHeader = false;
  int32_t Width = 0, Height = 0;  // Height > 0
  bool TopDown = false;
  uint32_t BitCount = 0, Compression = BI_RGB;
  uint32_t SizeImage = 0;
  TChannel R, G, B;
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
};

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }

// RLE4 and RLE8 (bottom-up only). When out is null the stream is only walked
// to check it and find its end. Returns the bytes used, up to and including
// the end-of-bitmap mark; a stream that ends without that mark is accepted
// only when every row was reached.
size_t DecodeRle(const uint8_t* data, size_t size, const THeader& h, TBitmap* out) {
  const bool four = h.Compression == BI_RLE4;
  const int64_t w = h.Width, rows = h.Height;
  const size_t pal = h.Palette.size();
  auto colour = [&](uint32_t i) { return i < pal ? h.Palette[i] : 0u; };
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](uint32_t index) {
    if (out && x < w && y < rows) out->ScanLine(static_cast<int32_t>(rows - 1 - y))[x] = colour(index);
    ++x;
  };
  size_t p = 0;
  while (p + 2 <= size) {
    const uint8_t count = data[p], value = data[p + 1];
    p += 2;
    if (count > 0) {
      // Skip runs that lie wholly right of the row or above the picture.
      if (y >= rows || x >= w) {
        x += count;
        continue;
      }
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return p;
    } else if (value == 2) {  // delta: right and up
      if (p + 2 > size) Invalid("run-length data cut short");
      x += data[p];
      y += data[p + 1];
      p += 2;
    } else {  // absolute run of value pixels, padded to a 16-bit boundary
      const size_t bytes = four ? (value + 1u) / 2 : value;
      const size_t padded = (bytes + 1) & ~size_t{1};
      if (padded > size - p) Invalid("run-length data cut short");
      if (y < rows && x < w) {
        for (int i = 0; i < value; ++i) {
          const uint8_t b = data[p + (four ? i / 2 : i)];
          put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
        }
      } else {
        x += value;
      }
      p += padded;
    }
    if (y > rows) y = rows;  // keeps the counters small on hostile deltas
    if (x > w) x = w;
  }
  if (y < rows) Invalid("run-length data ends before the last row");
  return p;
}

constexpr const char* kBadDepth = "bit depth not allowed for its compression";
constexpr const char* kTopDownRle = "run-length picture stored top-down";

// The file header and the info header, checked: a size the reader takes and
// a bit depth its compression allows.
THeader ReadHeaders(TByteReader& r) {
  // BITMAPFILEHEADER. bfSize is not trusted (writers often leave it 0 or
  // wrong); the image ends where its pixel data ends.
  if (!r.Has(2)) Invalid("headers cut short");
  if (r.U8() != 'B' || r.U8() != 'M') Invalid("no BM signature");
  r.U32();  // bfSize
  r.U32();  // reserved
  THeader h;
  h.OffBits = r.U32();
  h.InfoSize = r.U32();
  if (r.Failed()) Invalid("headers cut short");
  if (h.InfoSize == 12) {
    h.Core = true;
    h.Width = r.U16();
    h.Height = r.U16();
    r.U16();  // planes
    h.BitCount = r.U16();
    if (r.Failed()) Invalid("headers cut short");
    if (h.BitCount <= 8) h.Palette.resize(size_t{1} << h.BitCount);
  } else if (h.InfoSize == 40 || h.InfoSize == 52 || h.InfoSize == 56 || h.InfoSize == 108 || h.InfoSize == 124) {
    const int32_t width = static_cast<int32_t>(r.U32());
    const int32_t height = static_cast<int32_t>(r.U32());
    r.U16();  // planes: some writers leave it 0; nothing depends on it
    h.BitCount = r.U16();
    h.Compression = r.U32();
    h.SizeImage = r.U32();
    r.U32();  // horizontal resolution
    r.U32();  // vertical resolution
    uint32_t clrUsed = r.U32();
    r.U32();  // important colours
    if (r.Failed()) Invalid("headers cut short");
    if (height == INT32_MIN) Invalid("width or height out of range");
    h.Width = width;
    h.TopDown = height < 0;
    h.Height = height < 0 ? -height : height;
    h.MasksInHeader = h.InfoSize > 40;
    // Palette length: clrUsed, or every colour of 1, 4 and 8 bits.
    if (clrUsed == 0 && h.BitCount <= 8) clrUsed = 1u << h.BitCount;
    if (clrUsed > 256 && h.BitCount <= 8) clrUsed = 256;
    if (h.BitCount <= 8) h.Palette.resize(clrUsed);
  } else {
    Invalid("info header of unknown size");
  }
  if (h.Width <= 0 || h.Height <= 0 || h.Width > kMaxSide || h.Height > kMaxSide)
    Invalid("width or height out of range");
  if (static_cast<uint64_t>(h.Width) * static_cast<uint64_t>(h.Height) > kMaxPixels) Invalid("picture too large");

  const uint32_t bpp = h.BitCount;
  switch (h.Compression) {
    case BI_RGB:
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalid(kBadDepth);
      if (h.Core && bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) Invalid(kBadDepth);
      break;
    case BI_RLE8:
      if (bpp != 8 || h.TopDown) Invalid(bpp != 8 ? kBadDepth : kTopDownRle);
      break;
    case BI_RLE4:
      if (bpp != 4 || h.TopDown) Invalid(bpp != 4 ? kBadDepth : kTopDownRle);
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (bpp != 16 && bpp != 32) Invalid(kBadDepth);
      break;
    default:  // BI_JPEG, BI_PNG and anything unknown
      Invalid("compression not supported");
  }
  return h;
}

// The channel masks of bit-field pictures, and the 5-5-5 default of 16 bits.
void ReadMasks(TByteReader& r, THeader& h) {
  // Masks: in the larger headers, after a 40-byte header for bit fields.
  if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
    r.Seek(14 + 40);
    const uint32_t red = r.U32(), green = r.U32(), blue = r.U32();
    if (!h.MasksInHeader) r.Seek(14 + 40 + (h.Compression == BI_ALPHABITFIELDS ? 16 : 12));
    if (r.Failed()) Invalid("colour masks cut short");
    h.R = TChannel::From(red);
    h.G = TChannel::From(green);
    h.B = TChannel::From(blue);
  } else if (h.BitCount == 16) {
    h.R = TChannel::From(0x7C00);
    h.G = TChannel::From(0x03E0);
    h.B = TChannel::From(0x001F);
  }
}

// The colour table; returns where the pixels start.
size_t ReadPalette(TByteReader& r, THeader& h) {
  const size_t tableStart = std::max<size_t>(r.Pos(), 14 + h.InfoSize);

  // bfOffBits of 0 means "right after the colour table".
  const size_t entry = h.Core ? 3 : 4;
  size_t pixelStart = h.OffBits;
  if (h.OffBits == 0) pixelStart = tableStart + h.Palette.size() * entry;
  if (pixelStart < tableStart || pixelStart > r.Size()) Invalid("pixel data offset out of range");
  // Some writers count more colours than they store before the pixels:
  // the missing entries are black.
  const size_t stored = std::min(h.Palette.size(), (pixelStart - tableStart) / entry);
  if (h.BitCount <= 8 && stored == 0) Invalid("colour table missing");
  if (!r.Seek(tableStart)) Invalid("colour table past the end of the data");
  for (size_t i = 0; i < stored; ++i) {
    const uint8_t* e = r.Here() + i * entry;
    h.Palette[i] = Rgb(e[2], e[1], e[0]);
  }
  return pixelStart;
}

// Row bytes of an uncompressed picture, padded to 32 bits.
uint64_t RowBytes(const THeader& h) { return (static_cast<uint64_t>(h.Width) * h.BitCount + 31) / 32 * 4; }

// The bytes an uncompressed picture covers, refused when they are not there.
size_t CheckRows(const THeader& h, size_t avail) {
  const uint64_t rowBytes = RowBytes(h);
  // The last row may lack its padding.
  const uint64_t lastRow = (static_cast<uint64_t>(h.Width) * h.BitCount + 7) / 8;
  const uint64_t need = rowBytes * static_cast<uint64_t>(h.Height - 1) + lastRow;
  if (need > avail) Invalid("pixel rows cut short");
  return static_cast<size_t>(std::min<uint64_t>(rowBytes * static_cast<uint64_t>(h.Height), avail));
}

// The run-length data: SizeImage when it is given and fits.
size_t RleSize(const THeader& h, size_t avail) { return (h.SizeImage && h.SizeImage < avail) ? h.SizeImage : avail; }

// Uncompressed pixels into a bitmap of the picture's size.
void DecodeRows(const uint8_t* pixels, const THeader& h, TBitmap& out) {
  const uint64_t rowBytes = RowBytes(h);
  const int32_t w = h.Width, ht = h.Height;
  const uint32_t bpp = h.BitCount;
  const uint32_t* pal = h.Palette.data();
  const size_t palSize = h.Palette.size();
  auto colour = [&](uint32_t i) { return i < palSize ? pal[i] : 0u; };
  for (int32_t row = 0; row < ht; ++row) {
    const uint8_t* src = pixels + rowBytes * static_cast<uint64_t>(row);
    uint32_t* dst = out.ScanLine(h.TopDown ? row : ht - 1 - row);
    switch (bpp) {
      case 1:
        for (int32_t x = 0; x < w; ++x) dst[x] = colour((src[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) dst[x] = colour((x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4);
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) dst[x] = colour(src[x]);
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t v = src[2 * x] | uint32_t{src[2 * x + 1]} << 8;
          dst[x] = h.R.Get(v) << 16 | h.G.Get(v) << 8 | h.B.Get(v);
        }
        break;
      case 24:
        for (int32_t x = 0; x < w; ++x) dst[x] = Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
      case 32:
        if (h.Compression == BI_RGB) {
          for (int32_t x = 0; x < w; ++x) dst[x] = Rgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
        } else {
          for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = uint32_t{src[4 * x]} | uint32_t{src[4 * x + 1]} << 8 |
                               uint32_t{src[4 * x + 2]} << 16 | uint32_t{src[4 * x + 3]} << 24;
            dst[x] = h.R.Get(v) << 16 | h.G.Get(v) << 8 | h.B.Get(v);
          }
        }
        break;
    }
  }
}

}  // namespace

uint64_t TBitmap::BytesNeeded(const uint8_t* head, size_t size, uint64_t* gapStart, uint64_t* gapEnd) {
  if (gapStart) *gapStart = 0;
  if (gapEnd) *gapEnd = 0;
  TByteReader r(head, size);
  THeader h;
  try {
    h = ReadHeaders(r);
  } catch (const TRefusal&) {
    return size;  // refused by the reader from what is here
  }
  const uint64_t w = static_cast<uint64_t>(h.Width), ht = static_cast<uint64_t>(h.Height);
  // Headers, masks and the longest colour table, or bfOffBits if further.
  const uint64_t headers = 14 + uint64_t{std::max<uint32_t>(h.InfoSize, 40)} + 16 + 256 * 4;
  const uint64_t pixelStart = std::max<uint64_t>(h.OffBits, headers);
  // Nothing between the colour table's longest extent and the pixels is read.
  if (h.OffBits > headers && gapStart && gapEnd) {
    *gapStart = headers;
    *gapEnd = h.OffBits;
  }
  uint64_t pixels;
  if (h.Compression == BI_RLE4 || h.Compression == BI_RLE8)
    pixels = h.SizeImage ? h.SizeImage : 2 * w * ht + 4 * ht + 1024;
  else
    pixels = RowBytes(h) * ht;
  return std::max<uint64_t>(pixelStart + pixels, size);
}

TBmpDecode DecodeBmp(std::span<const uint8_t> bytes, TBitmap& picture) {
  try {
    if (bytes.empty()) Invalid("no data");
    TByteReader r(bytes);
    THeader h = ReadHeaders(r);
    ReadMasks(r, h);
    const size_t pixelStart = ReadPalette(r, h);
    const uint8_t* pixels = bytes.data() + pixelStart;
    const size_t avail = r.Size() - pixelStart;
    const int32_t w = h.Width, ht = h.Height;

    // Everything is checked before the bitmap changes.
    size_t used = 0;
    const bool rle = h.Compression == BI_RLE4 || h.Compression == BI_RLE8;
    if (rle) {
      // A tiny run-length stream can claim a huge picture: allow no more
      // than 256 pixels per byte of data (runs give at most 255 per two
      // bytes).
      const size_t rleSize = RleSize(h, avail);
      if (static_cast<uint64_t>(w) * static_cast<uint64_t>(ht) > (uint64_t{rleSize} + 1024) * 256)
        Invalid("run-length data too short for the picture's size");
      used = DecodeRle(pixels, rleSize, h, nullptr);
    } else {
      used = CheckRows(h, avail);
    }
    if (TNativeSurface* native = picture.Canvas().Surface().Native) native->BeginDirect();
    picture.SetSize(w, ht);
    if (rle) {
      for (int32_t y = 0; y < ht; ++y) std::fill_n(picture.ScanLine(y), w, 0u);
      DecodeRle(pixels, RleSize(h, avail), h, &picture);
    } else {
      DecodeRows(pixels, h, picture);
    }
    if (TNativeSurface* native = picture.Canvas().Surface().Native) native->EndDirect(Rect(0, 0, w, ht));
    return {&picture, pixelStart + used, nullptr};
  } catch (const TRefusal& refusal) {
    return {nullptr, 0, refusal.Reason};
  }
}

void TBitmap::LoadFromStream(TMemoryStream& stream) {
  const int64_t start = stream.Position();
  const int64_t left = stream.Size() - start;
  if (left <= 0) {
    // Nothing more in the stream: an empty picture.
    SetSize(0, 0);
    return;
  }
  const TBmpDecode decoded = DecodeBmp({stream.Memory() + start, static_cast<size_t>(left)}, *this);
  if (!decoded) throw EInvalidGraphic(SInvalidBitmap);
  stream.SetPosition(start + static_cast<int64_t>(decoded.Used));
}

}  // namespace show
