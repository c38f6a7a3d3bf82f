/*
 * Checks, converts and re-encodes show pictures. CheckImage reads only a JPEG's header but fully
 * decodes any other kind to learn its size. CheckStored decodes a stored file completely.
 * EncodeJpeg and EncodeBmp24 write TRgbImage pixels (0x00RRGGBB words) as a JPEG, optionally with
 * an APP1 block, or as a 24-bit BMP. Library errors become EShowPack with the file's name.
 */
#include "tools/showpack/ShowImages.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>

#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/Jpeg.h"
#include "platform/JpegLib.h"
#include "platform/SysUtils.h"
#include "tools/showpack/ShowDecode.h"
#include "tools/showpack/ShowDescription.h"

namespace show::pack {

const char* const PictureKinds = "JPEG, PNG, BMP, GIF, TIFF, WebP or HEIC";

Bytes ReadWholeFile(const std::string& path, const std::string& field) {
  Bytes bytes;
  // A non-zero result is an OS error code, which becomes part of the refusal message.
  if (const int err = show::ReadWholeFile(path, bytes))
    throw EShowPack(field + ": cannot read \"" + path + "\": " + SysErrorMessage(err));
  return bytes;
}

namespace {

// Loads a BMP file held in memory as the saver loads one; lead starts the
// message of a refusal, which ends with the decoder's own.
void LoadBmp(std::span<const uint8_t> bmp, TBitmap& bitmap, const std::string& lead) {
  TMemoryStream stream;
  stream.Write(bmp.data(), bmp.size());
  // The write leaves the position at the end, so the stream is rewound before the bitmap reads it.
  stream.SetPosition(0);
  try {
    bitmap.LoadFromStream(stream);
  } catch (const Exception& e) {
    throw EShowPack(lead + e.what());
  }
}

}  // namespace

void DecodeBmp(std::span<const uint8_t> bmp, TBitmap& bitmap, const std::string& name) {
  LoadBmp(bmp, bitmap, name + ": not a readable BMP image: ");
}

TImageInfo CheckImage(const Bytes& bytes, const std::string& name) {
  TImageInfo info;
  info.Kind = DetectImageKind(bytes);
  if (info.Kind == TImageKind::Jpeg) {
    // Its header is enough: the saver pads damaged scan data with grey.
    try {
      TJPEGImage jpeg;
      jpeg.LoadFromMemory(bytes.data(), bytes.size());
      info.Width = jpeg.Width();
      info.Height = jpeg.Height();
    } catch (const EJpegLibrary& e) {
      throw EShowPack(name + ": not a readable JPEG image: " + e.Text());
    }
  } else {
    // The background is black only because the decode here serves to learn the size.
    const TDecodedPicture decoded = DecodePicture(bytes, {name, clBlack});
    if (!decoded) RefusePicture(decoded, name);
    info.Width = decoded.Picture.Width;
    info.Height = decoded.Picture.Height;
  }
  // Catches a JPEG header that reports zero width or height.
  if (info.Width <= 0 || info.Height <= 0) throw EShowPack(name + ": the image has no pixels");
  return info;
}

void CheckStored(const Bytes& picture, const std::string& ext, const std::string& name) {
  // Any extension other than ".bmp" is checked as a JPEG.
  if (ext == ".bmp") {
    TBitmap bitmap;
    LoadBmp(picture, bitmap, name + ": the picture does not decode: ");
    return;
  }
  TJPEGImage jpeg;
  jpeg.SetStrict(true);
  try {
    jpeg.LoadFromMemory(picture.data(), picture.size());
    // The smallest scale reads and entropy-decodes every byte of the data
    // as a full decode does, at an eighth of the work: what is damaged or
    // missing shows at any scale.
    if (!jpeg.PixelsFor(1, 1).Bits) throw EShowPack(name + ": the picture does not decode: it has no pixels");
  } catch (const EJpegLibrary& e) {
    throw EShowPack(name + ": the picture does not decode: " + e.Text());
  } catch (const EJPEG& e) {
    throw EShowPack(name + ": the picture does not decode: " + e.what());
  }
}

void ToBitmap(const TRgbImage& image, TBitmap& bitmap) {
  // The rows are copied one at a time because each bitmap row is reached through its own ScanLine.
  bitmap.SetSize(image.Width, image.Height);
  for (int32_t y = 0; y < image.Height; ++y)
    std::copy_n(image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width), image.Width,
                bitmap.ScanLine(y));
}

Bytes EncodeJpeg(const TRgbImage& image, int quality, const Bytes* app1) {
  // JCS_EXT_BGRX reads each word in memory byte order, which on a little-endian machine puts
  // 0x00RRGGBB as B, G, R, X.
  static_assert(std::endian::native == std::endian::little, "0x00RRGGBB words are read as B, G, R, X bytes");
  struct TJob {
    const TRgbImage& Image;
    int Quality;
    const Bytes* App1;
    unsigned char* Out = nullptr;  // malloc'd by libjpeg
    unsigned long OutSize = 0;
  } job{image, quality, app1};
  // Frees libjpeg's output buffer on every exit, including when compression throws.
  std::unique_ptr<unsigned char*, void (*)(unsigned char**)> out(&job.Out, [](unsigned char** p) { std::free(*p); });
  try {
    TJpegCompressor c;
    c.Guard(job, [](jpeg_compress_struct& ci, TJob& j) {
      jpeg_mem_dest(&ci, &j.Out, &j.OutSize);
      ci.image_width = static_cast<JDIMENSION>(j.Image.Width);
      ci.image_height = static_cast<JDIMENSION>(j.Image.Height);
      ci.input_components = 4;
      ci.in_color_space = JCS_EXT_BGRX;
      jpeg_set_defaults(&ci);
      jpeg_set_quality(&ci, j.Quality, TRUE);
      jpeg_start_compress(&ci, TRUE);
      // An APP1 block of 65533 bytes is the most that fits, since a segment's 16-bit length also
      // counts its own 2 bytes. An empty or larger block is left out. The marker is written after
      // jpeg_start_compress and before the first scanline, which is where libjpeg accepts it.
      if (j.App1 && !j.App1->empty() && j.App1->size() <= 65533)
        jpeg_write_marker(&ci, JPEG_APP0 + 1, j.App1->data(), static_cast<unsigned>(j.App1->size()));
      while (ci.next_scanline < ci.image_height) {
        // libjpeg takes non-const rows; it only reads them.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(j.Image.Pixels.data()) +
                                                  static_cast<size_t>(j.Image.Width) * ci.next_scanline);
        jpeg_write_scanlines(&ci, &row, 1);
      }
      jpeg_finish_compress(&ci);
    });
  } catch (const EJpegLibrary& e) {
    throw EShowPack(std::string("JPEG compression failed: ") + e.Text());
  }
  // The bytes are copied out before `out` frees libjpeg's buffer.
  return Bytes(job.Out, job.Out + job.OutSize);
}

namespace {
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

Bytes EncodeBmp24(const TRgbImage& image) {
  // BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes), then the
  // rows bottom-up in B, G, R order, each padded to a multiple of 4 bytes.
  const uint64_t rowBytes = (static_cast<uint64_t>(image.Width) * 3 + 3) & ~uint64_t{3};
  // Example: width 5 gives 15 bytes, padded to 16 per row; height 2 gives 32 pixel bytes and a
  // 86-byte file.
  const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(image.Height);
  const uint64_t total = 54 + pixelBytes;
  // The file size must fit the header's signed 32-bit fields.
  if (total > 0x7FFFFFFF) throw EShowPack("the image is too large for a BMP file");
  Bytes b(static_cast<size_t>(total), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(total));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(image.Width));
  Put32(b, 22, static_cast<uint32_t>(image.Height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  Put32(b, 30, 0);  // BI_RGB
  Put32(b, 34, static_cast<uint32_t>(pixelBytes));
  Put32(b, 38, 2835);  // 72 dpi
  Put32(b, 42, 2835);
  for (int32_t y = 0; y < image.Height; ++y) {
    // Image row y goes to file row Height-1-y, because a positive height means the rows are stored
    // bottom-up.
    uint8_t* row = b.data() + 54 + rowBytes * static_cast<uint64_t>(image.Height - 1 - y);
    const uint32_t* src = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    for (int32_t x = 0; x < image.Width; ++x) {
      // Low byte first, so each pixel is written as B, G, R.
      row[x * 3] = static_cast<uint8_t>(src[x]);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
  }
  return b;
}

}  // namespace show::pack
