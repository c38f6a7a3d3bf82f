// TJPEGImage over the libjpeg API of libjpeg-turbo, through the owner of
// JpegLib.h, which turns library errors into EJPEG.
#include "platform/Jpeg.h"

#include "platform/Cancel.h"

#include "platform/JpegLib.h"
// After jpeglib.h, which JpegLib.h includes.
#include <jerror.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Classes.h"
#include "platform/Stretch.h"
#include "platform/SysUtils.h"

static_assert(std::endian::native == std::endian::little, "BGRX rows are read as 0x??RRGGBB words");

namespace show {

namespace {

// Decodes beyond this many pixels (1 GiB of 32-bit pixels) are made at a
// smaller scale; the canvas scales the rest of the way.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
// Memory the library may take for itself (a progressive picture keeps all
// its coefficients); beyond it the library stops with an error instead of
// taking whatever a hostile header asks for.
constexpr long kMaxLibraryMemory = 1L << 30;
// More scans than any encoder writes; a file with more is refused rather
// than decoded scan after scan.
constexpr int kMaxScans = 1000;

extern "C" void JpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_PROGRESSION;
    JpegErrorExit(cinfo);
  }
}

// The strict decoder's message handler: a warning that means lost or
// damaged pixels ends the decode as an error, keeping its message code.
// Warnings about data the picture does not need (an unknown JFIF revision,
// an Adobe colour transform or ICC profile the decoder passes over) stay
// warnings.
extern "C" void JpegStrictMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // traces: silent, as in the lenient decoder
  switch (cinfo->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
      ++cinfo->err->num_warnings;
      return;
    default:
      JpegErrorExit(cinfo);
  }
}

// Reads a picture from a byte source through one buffer. What the source
// cannot deliver ends the data as the memory source's end does: a warning
// and an end marker, so a file that shrinks under a picture gives a cut
// picture or a decoder error, never a read of bytes that are not there.
constexpr size_t kSourceBuffer = 64 * 1024;

struct TSourceMgr {
  jpeg_source_mgr Pub{};
  const TByteSource* Source = nullptr;
  uint64_t Pos = 0, End = 0;
  std::vector<JOCTET> Buffer;
};

extern "C" void SourceInit(j_decompress_ptr) {}
extern "C" void SourceTerm(j_decompress_ptr) {}

extern "C" boolean SourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TSourceMgr*>(cinfo->src);
  const uint64_t want = std::min<uint64_t>(src->Buffer.size(), src->End > src->Pos ? src->End - src->Pos : 0);
  size_t got = want ? src->Source->ReadAt(src->Pos, src->Buffer.data(), static_cast<size_t>(want)) : 0;
  if (got == 0) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->Buffer[0] = 0xFF;
    src->Buffer[1] = JPEG_EOI;
    got = 2;
    src->End = src->Pos;  // nothing more is read once the data has ended
  } else {
    src->Pos += got;
  }
  src->Pub.next_input_byte = src->Buffer.data();
  src->Pub.bytes_in_buffer = got;
  return TRUE;
}

extern "C" void SourceSkip(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<TSourceMgr*>(cinfo->src);
  if (count <= 0) return;
  const auto n = static_cast<uint64_t>(count);
  if (n <= src->Pub.bytes_in_buffer) {
    src->Pub.next_input_byte += n;
    src->Pub.bytes_in_buffer -= n;
    return;
  }
  // Past the buffer: move the read position, read again when asked.
  src->Pos += n - src->Pub.bytes_in_buffer;
  src->Pub.bytes_in_buffer = 0;
  src->Pub.next_input_byte = nullptr;
}

// A decompressor with our limits, reading from memory or from a byte source.
class TDecompressor {
 public:
  explicit TDecompressor(bool strict = false) {
    if (strict) owner_.Info().err->emit_message = JpegStrictMessage;
    progress_.progress_monitor = JpegProgress;
    owner_.Info().mem->max_memory_to_use = kMaxLibraryMemory;
    owner_.Info().progress = &progress_;
  }

  // Runs fn(Info(), arg), which may call the library (see TJpegOwner).
  template <class T>
  void Guard(T& arg, std::type_identity_t<void (*)(jpeg_decompress_struct&, T&)> fn) {
    owner_.Guard(arg, fn);
  }

  jpeg_decompress_struct& Info() { return owner_.Info(); }

  // Source and header: the picture's size and colour space are known after.
  void ReadHeader(const uint8_t* data, size_t size) {
    struct TMemory {
      const uint8_t* Data;
      size_t Size;
    } memory{data, size};
    Guard(memory, [](jpeg_decompress_struct& c, TMemory& m) {
      jpeg_mem_src(&c, m.Data, static_cast<unsigned long>(m.Size));
      jpeg_read_header(&c, TRUE);
    });
  }

  // The same, reading size bytes of the source from start as needed.
  void ReadHeader(const TByteSource& source, uint64_t start, uint64_t size) {
    src_.Source = &source;
    src_.Pos = start;
    src_.End = start + size;
    src_.Buffer.resize(kSourceBuffer);
    src_.Pub.init_source = SourceInit;
    src_.Pub.fill_input_buffer = SourceFill;
    src_.Pub.skip_input_data = SourceSkip;
    src_.Pub.resync_to_restart = jpeg_resync_to_restart;
    src_.Pub.term_source = SourceTerm;
    src_.Pub.bytes_in_buffer = 0;
    src_.Pub.next_input_byte = nullptr;
    Info().src = &src_.Pub;
    Guard(*this, [](jpeg_decompress_struct& c, TDecompressor&) { jpeg_read_header(&c, TRUE); });
  }

  // The header of a loaded picture: from its source when it has one, else
  // from its bytes in memory.
  void ReadHeader(const TByteSource* source, uint64_t start, const uint8_t* data, size_t size) {
    if (source)
      ReadHeader(*source, start, size);
    else
      ReadHeader(data, size);
  }

 private:
  TJpegDecompressor owner_;
  jpeg_progress_mgr progress_{};
  TSourceMgr src_;
};

// The output size of a decode at scale num / 8, as the library computes it.
uint64_t Scaled(int32_t side, int num) { return (static_cast<uint64_t>(side) * num + 7) / 8; }

// One multiplication of two 8-bit fractions, rounded.
inline uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// Everything Decode hands through the guarded call.
struct TDecodeJob {
  uint32_t* Pixels;
  int32_t Width, Height;
  bool Cmyk, Inverted;
  uint8_t* CmykRows;  // 4 rows of Width * 4 bytes, for CMYK
  bool SizeMismatch;
  bool Cancelled = false;  // the thread's work was asked to stop (Cancel.h)
};

// Asks for BGRX (or CMYK) at scaleNum / 8; the output size, refused beyond
// what a decode may make. Returns whether the picture is CMYK.
bool SetOutput(TDecompressor& d, int scaleNum, int32_t& w, int32_t& h) {
  jpeg_decompress_struct& c = d.Info();
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  c.scale_num = static_cast<unsigned>(scaleNum);
  c.scale_denom = 8;
  d.Guard(d, [](jpeg_decompress_struct& ci, TDecompressor&) { jpeg_calc_output_dimensions(&ci); });
  w = static_cast<int32_t>(c.output_width);
  h = static_cast<int32_t>(c.output_height);
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxPixels)
    throw JpegError(JERR_IMAGE_TOO_BIG);
  return cmyk;
}

// One row of CMYK samples as 0x00RRGGBB.
void CmykToRgb(const uint8_t* s, uint32_t* out, int32_t width, bool inverted) {
  // Adobe writers store CMYK inverted (255 is no ink); others store plain
  // ink amounts.
  for (int32_t x = 0; x < width; ++x, s += 4) {
    uint32_t cc = s[0], mm = s[1], yy = s[2], kk = s[3];
    if (!inverted) {
      cc = 255 - cc;
      mm = 255 - mm;
      yy = 255 - yy;
      kk = 255 - kk;
    }
    out[x] = Mul255(cc, kk) << 16 | Mul255(mm, kk) << 8 | Mul255(yy, kk);
  }
}

// The guarded decode: start, then the rows into the job's pixels.
void ReadScanlines(jpeg_decompress_struct& ci, TDecodeJob& j) {
  jpeg_start_decompress(&ci);
  if (static_cast<int32_t>(ci.output_width) != j.Width ||
      static_cast<int32_t>(ci.output_height) != j.Height) {
    j.SizeMismatch = true;
    return;
  }
  while (ci.output_scanline < ci.output_height) {
    const JDIMENSION first = ci.output_scanline;
    const JDIMENSION want = std::min<JDIMENSION>(4, ci.output_height - first);
    JSAMPROW rows[4];
    for (JDIMENSION i = 0; i < want; ++i)
      rows[i] = j.Cmyk ? j.CmykRows + static_cast<size_t>(i) * j.Width * 4
                       : reinterpret_cast<JSAMPROW>(j.Pixels + static_cast<size_t>(first + i) * j.Width);
    const JDIMENSION got = jpeg_read_scanlines(&ci, rows, want);
    for (JDIMENSION i = 0; i < got; ++i) {
      uint32_t* out = j.Pixels + static_cast<size_t>(first + i) * j.Width;
      if (j.Cmyk)
        CmykToRgb(rows[i], out, j.Width, j.Inverted);
      else
        for (int32_t x = 0; x < j.Width; ++x) out[x] &= 0x00FFFFFFu;
    }
    if (got == 0) break;  // cannot happen with a memory source; no endless loop
    // Checked here, outside the library's calls, and raised only once
    // the guard has returned: no exception crosses libjpeg's frames.
    if (CancelRequested()) {
      j.Cancelled = true;
      return;
    }
  }
  // jpeg_finish_decompress is left out: it would only read on to the
  // end marker, and the owner's jpeg_destroy_decompress ends the decode.
}

// The rows of a started decode, read as they are asked for (Stretch.h):
// four at a time, rows before the one asked for skipped by the library.
// Only these few rows are ever held.
class TJpegRows : public TRowSource {
 public:
  // Rows and columns around what is shown that are decoded too: one block
  // row (or column) of a picture with halved colour planes, so that pixels
  // at the edge of the part come out as in the full picture.
  static constexpr int32_t kMargin = 16;

  TJpegRows(TDecompressor& d, bool cmyk)
      : d_(d),
        width_(static_cast<int32_t>(d.Info().output_width)),
        cmyk_(cmyk),
        inverted_(d.Info().saw_Adobe_marker != 0),
        pixels_(static_cast<size_t>(width_) * 4),
        cmykRows_(cmyk ? static_cast<size_t>(width_) * 16 : 0) {}

  const uint32_t* Row(int32_t y) override {
    while (y >= first_ + count_) ReadFrom(y);
    return pixels_.data() + static_cast<size_t>(y - first_) * width_;
  }

 private:
  void ReadFrom(int32_t y) {
    // Checked between two guarded calls: no exception crosses the library.
    CheckCancel();
    jpeg_decompress_struct& c = d_.Info();
    if (y < 0 || static_cast<JDIMENSION>(y) >= c.output_height) throw JpegError(JERR_BAD_STATE);
    // Rows well before y are skipped; the last kMargin before it are read,
    // so that the smoothing of the colour planes, which looks at the rows
    // around, sees them as the full decode does.
    const JDIMENSION to = static_cast<JDIMENSION>(std::max<int32_t>(0, y - kMargin));
    skip_ = to > c.output_scanline ? to - c.output_scanline : 0;
    d_.Guard(*this, [](jpeg_decompress_struct& ci, TJpegRows& r) {
      if (r.skip_) jpeg_skip_scanlines(&ci, r.skip_);
      r.first_ = static_cast<int32_t>(ci.output_scanline);
      const JDIMENSION want = std::min<JDIMENSION>(4, ci.output_height - ci.output_scanline);
      JSAMPROW rows[4];
      for (JDIMENSION i = 0; i < want; ++i)
        rows[i] = r.cmyk_ ? r.cmykRows_.data() + static_cast<size_t>(i) * r.width_ * 4
                          : reinterpret_cast<JSAMPROW>(r.pixels_.data() + static_cast<size_t>(i) * r.width_);
      r.count_ = static_cast<int32_t>(jpeg_read_scanlines(&ci, rows, want));
    });
    // No rows where rows were due cannot happen with our sources (they end
    // in an end marker, and the library pads); it must not loop for ever.
    if (count_ <= 0) throw JpegError(JERR_BAD_STATE);
    for (int32_t i = 0; i < count_; ++i) {
      uint32_t* out = pixels_.data() + static_cast<size_t>(i) * width_;
      if (cmyk_)
        CmykToRgb(cmykRows_.data() + static_cast<size_t>(i) * width_ * 4, out, width_, inverted_);
      else
        for (int32_t x = 0; x < width_; ++x) out[x] &= 0x00FFFFFFu;
    }
  }

  TDecompressor& d_;
  int32_t width_;
  bool cmyk_, inverted_;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> cmykRows_;
  int32_t first_ = 0, count_ = 0;
  JDIMENSION skip_ = 0;
};

// Starts the decode of d's picture at its output size w x h.
void StartDecode(TDecompressor& d, int32_t w, int32_t h) {
  d.Guard(d, [](jpeg_decompress_struct& ci, TDecompressor&) { jpeg_start_decompress(&ci); });
  if (static_cast<int32_t>(d.Info().output_width) != w || static_cast<int32_t>(d.Info().output_height) != h)
    throw JpegError(JERR_BAD_STATE);
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Clear() {
  data_ = nullptr;
  size_ = 0;
  source_.reset();
  sourceStart_ = 0;
  width_ = height_ = 0;
  // The pixels' block stays for the next picture.
  decodedWidth_ = decodedHeight_ = 0;
  decodedNum_ = 0;
}

void TJPEGImage::LoadFromStream(TMemoryStream& stream) {
  const int64_t pos = stream.Position();
  const int64_t left = stream.Size() - pos;
  if (left <= 0) {
    Clear();
    return;
  }
  LoadFromMemory(stream.Memory() + pos, static_cast<size_t>(left));
  stream.SetPosition(stream.Size());
}

void TJPEGImage::LoadFromMemory(const uint8_t* data, size_t size) {
  Clear();
  if (!data || size == 0) return;
  TDecompressor d;
  d.ReadHeader(data, size);
  data_ = data;
  size_ = size;
  width_ = static_cast<int32_t>(d.Info().image_width);
  height_ = static_cast<int32_t>(d.Info().image_height);
}

void TJPEGImage::LoadFromSource(std::shared_ptr<const TByteSource> source, uint64_t start, uint64_t size) {
  Clear();
  if (!source || size == 0) return;
  TDecompressor d;
  d.ReadHeader(*source, start, size);
  source_ = std::move(source);
  sourceStart_ = start;
  size_ = static_cast<size_t>(size);
  width_ = static_cast<int32_t>(d.Info().image_width);
  height_ = static_cast<int32_t>(d.Info().image_height);
}

int TJPEGImage::ScaleFor(int32_t destWidth, int32_t destHeight) const {
  destWidth = std::max(destWidth, 1);
  destHeight = std::max(destHeight, 1);
  // Every M/8 up to 8/8. The scales between the powers of two have no
  // vector code in the library, but make and scale far fewer pixels than
  // the next power of two: a 24 MP photograph for a 3840 x 2160 screen takes
  // 5/8 (3750 x 2500) instead of 8/8, for 1920 x 1080 3/8 instead of 4/8.
  // Decoded row by row into the scaling, they take about the time of the
  // power of two (bench/container, bench/engine); the fewer pixels matter
  // where a decode is kept whole (PixelsFor).
  int num = 8;
  for (int m = 1; m < 8; ++m) {
    if (Scaled(width_, m) >= static_cast<uint64_t>(destWidth) &&
        Scaled(height_, m) >= static_cast<uint64_t>(destHeight)) {
      num = m;
      break;
    }
  }
  while (num > 1 && Scaled(width_, num) * Scaled(height_, num) > kMaxPixels) --num;
  return num;
}

TPixelView TJPEGImage::PixelsFor(int32_t destWidth, int32_t destHeight) {
  if (!data_ && !source_) return {};
  const int num = ScaleFor(destWidth, destHeight);
  if (decodedNum_ < num) Decode(num);
  return {pixels_.get(), decodedWidth_, decodedHeight_, decodedWidth_};
}

bool TJPEGImage::StretchOnto(const TSurface& surface, const TRect& dest) {
  if (!data_ && !source_) return false;
  const int num = ScaleFor(dest.Width(), dest.Height());
  // A kept decode that serves is used as it is; an enlargement goes to the
  // canvas, which may hand it to the native surface's filter.
  if (decodedNum_ >= num || (num == 8 && dest.Width() >= width_ && dest.Height() >= height_)) return false;
  TDecompressor d(strict_);
  d.ReadHeader(source_.get(), sourceStart_, data_, size_);
  int32_t w = 0, h = 0;
  const bool cmyk = SetOutput(d, num, w, h);
  StartDecode(d, w, h);
  TJpegRows rows(d, cmyk);
  StretchRows(rows, w, h, surface, dest);
  return true;
}

bool TJPEGImage::DrawOnto(const TSurface& surface, int32_t x, int32_t y) {
  if ((!data_ && !source_) || decodedNum_ == 8) return false;
  // The part of the picture that lands on the surface, in its own pixels.
  const int64_t left = std::max<int64_t>(0, -int64_t{x}), top = std::max<int64_t>(0, -int64_t{y});
  const int64_t right = std::min<int64_t>(width_, int64_t{surface.Width} - x);
  const int64_t bottom = std::min<int64_t>(height_, int64_t{surface.Height} - y);
  if (right <= left || bottom <= top || !surface.Bits) return true;
  TDecompressor d(strict_);
  d.ReadHeader(source_.get(), sourceStart_, data_, size_);
  int32_t w = 0, h = 0;
  const bool cmyk = SetOutput(d, 8, w, h);
  StartDecode(d, w, h);
  // The library widens the columns to whole blocks (the first one moves
  // left to a block's edge) and decodes only those; the rows above are
  // skipped and those below never read.
  struct TCrop {
    JDIMENSION Left, Width;
  } crop{static_cast<JDIMENSION>(std::max<int64_t>(0, left - TJpegRows::kMargin)), 0};
  crop.Width = static_cast<JDIMENSION>(std::min<int64_t>(w, right + TJpegRows::kMargin)) - crop.Left;
  if (crop.Width < static_cast<JDIMENSION>(w))
    d.Guard(crop, [](jpeg_decompress_struct& ci, TCrop& c) { jpeg_crop_scanline(&ci, &c.Left, &c.Width); });
  else
    crop.Left = 0;
  TJpegRows rows(d, cmyk);
  const size_t bytes = static_cast<size_t>(right - left) * 4;
  const ptrdiff_t from = static_cast<ptrdiff_t>(left - crop.Left);
  for (int64_t sy = top; sy < bottom; ++sy) {
    const uint32_t* row = rows.Row(static_cast<int32_t>(sy));
    std::memcpy(surface.Bits + static_cast<ptrdiff_t>(sy + y) * surface.Stride + (left + x), row + from, bytes);
  }
  return true;
}

void TJPEGImage::Decode(int scaleNum) {
  // Until the decode has ended well the block holds no picture.
  decodedWidth_ = decodedHeight_ = 0;
  decodedNum_ = 0;

  TDecompressor d(strict_);
  d.ReadHeader(source_.get(), sourceStart_, data_, size_);
  int32_t w = 0, h = 0;
  const bool cmyk = SetOutput(d, scaleNum, w, h);
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  // A fresh block of many megabytes is dear on some systems (under Wine
  // 8 MB cost 20 ms, a tenth of a millisecond on Linux), and a show decodes
  // its pictures at about the screen's size: the last block is reused when
  // it is large enough. A smaller one goes before the larger is taken, so
  // that the two are never held together.
  if (capacity_ < count) {
    pixels_.reset();
    capacity_ = 0;
    pixels_ = std::make_unique_for_overwrite<uint32_t[]>(count);
    capacity_ = count;
  }
  std::vector<uint8_t> cmykRows(cmyk ? static_cast<size_t>(w) * 16 : 0);
  TDecodeJob job{pixels_.get(), w, h, cmyk, d.Info().saw_Adobe_marker != 0, cmykRows.data(), false};
  d.Guard(job, ReadScanlines);
  if (job.Cancelled) throw ECancelled();
  if (job.SizeMismatch) throw JpegError(JERR_BAD_STATE);
  decodedWidth_ = w;
  decodedHeight_ = h;
  decodedNum_ = scaleNum;
}

}  // namespace show
