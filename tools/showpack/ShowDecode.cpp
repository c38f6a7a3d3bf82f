#include "tools/showpack/ShowDecode.h"

#include <cstring>

#include "platform/Jpeg.h"
#include "platform/JpegLib.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowExif.h"
#include "tools/showpack/ShowFormats.h"
#include "tools/showpack/ShowPhotos.h"

namespace show::pack {

namespace {

using TSpan = std::span<const uint8_t>;

bool At(TSpan b, size_t pos, const char* sig) {
  const size_t n = std::strlen(sig);
  return b.size() >= pos + n && std::memcmp(b.data() + pos, sig, n) == 0;
}

// The box to fit a width x height picture into (the picture's own size
// when the request asks for the whole).
void FitInto(int32_t width, int32_t height, const TDecodeRequest& r, int32_t& w, int32_t& h) {
  TPhotoOptions fit;
  fit.MaxWidth = r.FitWidth;
  fit.MaxHeight = r.FitHeight;
  FitSize(width, height, fit, w, h);
}

// The whole picture as the request wants it: its own size kept, its pixels
// shrunk to the box.
void Fitted(const TPixelView& whole, const TDecodeRequest& r, TDecodedPicture& out) {
  out.FullWidth = whole.Width;
  out.FullHeight = whole.Height;
  int32_t w = 0, h = 0;
  FitInto(whole.Width, whole.Height, r, w, h);
  out.Picture = Shrink(whole, w, h);
}

void Fitted(TRgbImage whole, const TDecodeRequest& r, TDecodedPicture& out) {
  out.FullWidth = whole.Width;
  out.FullHeight = whole.Height;
  int32_t w = 0, h = 0;
  FitInto(whole.Width, whole.Height, r, w, h);
  out.Picture = w == whole.Width && h == whole.Height ? std::move(whole) : Shrink(whole, w, h);
}

// ---- The sniffs: first bytes only, never the name ------------------------------

bool IsJpeg(TSpan b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool IsBmp(TSpan b) { return At(b, 0, "BM"); }
bool IsPng(TSpan b) { return At(b, 0, "\x89PNG\r\n\x1A\n"); }
bool IsGif(TSpan b) { return At(b, 0, "GIF87a") || At(b, 0, "GIF89a"); }
// Classic TIFF (42) and BigTIFF (43), either byte order.
bool IsTiff(TSpan b) {
  return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)));
}
bool IsWebP(TSpan b) { return At(b, 0, "RIFF") && At(b, 8, "WEBP"); }
// An ISO media file whose first box names a HEIF brand.
bool IsHeif(TSpan b) {
  if (!At(b, 4, "ftyp")) return false;
  for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif"})
    if (At(b, 8, brand)) return true;
  return false;
}

// ---- The decoders: each raises EShowPack naming the picture ---------------------

// Decoded with the saver's own JPEG decoder at the smallest reduced scale
// that still covers the size asked for, shrunk to it as stored, then
// turned as the EXIF orientation says (the turn comes last: it is cheap on
// the shrunk picture). Damaged scan data is padded with grey, as the saver
// draws it; a header the library cannot read is refused.
void DecodeJpeg(TSpan bytes, const TDecodeRequest& r, TDecodedPicture& out) {
  const int orientation = ReadExif(bytes).Orientation;
  const bool swap = SwapsSides(orientation);
  TJPEGImage image;
  try {
    image.LoadFromMemory(bytes.data(), bytes.size());
    out.FullWidth = swap ? image.Height() : image.Width();
    out.FullHeight = swap ? image.Width() : image.Height();
    int32_t w = 0, h = 0;
    FitInto(out.FullWidth, out.FullHeight, r, w, h);
    const int32_t storedW = swap ? h : w, storedH = swap ? w : h;
    const TPixelView v = image.PixelsFor(storedW, storedH);
    if (!v.Bits || v.Width <= 0 || v.Height <= 0) throw EShowPack(r.Name + ": the picture has no pixels");
    out.Picture = Orient(Shrink(v, storedW, storedH), orientation);
  } catch (const EJpegLibrary& e) {
    // A limit of ours (a picture too large to decode) has no sentence of
    // the library's: its code stands instead.
    throw EShowPack(r.Name + ": not a readable JPEG image: " + (e.Text().empty() ? e.what() : e.Text()));
  } catch (const EJPEG& e) {
    throw EShowPack(r.Name + ": not a readable JPEG image: " + e.what());
  }
}

// The saver's own BMP reader: what it decodes here, the show can draw. It
// keeps the file's alpha byte, which shrinking leaves out: only the colour
// counts.
void DecodeBmpPicture(TSpan bytes, const TDecodeRequest& r, TDecodedPicture& out) {
  TBitmap bitmap;
  DecodeBmp(bytes, bitmap, r.Name);
  Fitted(bitmap.View(), r, out);
}

void DecodePngPicture(TSpan bytes, const TDecodeRequest& r, TDecodedPicture& out) {
  Fitted(FlattenPng(bytes, r.Background, r.Name), r, out);
}

template <TImageKind Kind>
void DecodeConvertedPicture(TSpan bytes, const TDecodeRequest& r, TDecodedPicture& out) {
  Fitted(DecodeConverted(Kind, bytes, r.Background, r.Name), r, out);
}

struct TPictureFormat {
  TImageKind Kind;
  bool (*Sniff)(TSpan bytes);
  // Sets the picture and its own size; raises EShowPack naming it.
  void (*Decode)(TSpan bytes, const TDecodeRequest& request, TDecodedPicture& out);
};

// Their first bytes never match two of them; the order is the order tried.
constexpr TPictureFormat kFormats[] = {
    {TImageKind::Jpeg, IsJpeg, DecodeJpeg},
    {TImageKind::Bmp, IsBmp, DecodeBmpPicture},
    {TImageKind::Png, IsPng, DecodePngPicture},
    {TImageKind::Gif, IsGif, DecodeConvertedPicture<TImageKind::Gif>},
    {TImageKind::Tiff, IsTiff, DecodeConvertedPicture<TImageKind::Tiff>},
    {TImageKind::WebP, IsWebP, DecodeConvertedPicture<TImageKind::WebP>},
    {TImageKind::Heif, IsHeif, DecodeConvertedPicture<TImageKind::Heif>},
};

const TPictureFormat* FormatOf(TSpan bytes) {
  for (const TPictureFormat& f : kFormats)
    if (f.Sniff(bytes)) return &f;
  return nullptr;
}

}  // namespace

TImageKind DetectImageKind(std::span<const uint8_t> bytes) {
  const TPictureFormat* format = FormatOf(bytes);
  return format ? format->Kind : TImageKind::Unknown;
}

TDecodedPicture DecodePicture(std::span<const uint8_t> bytes, const TDecodeRequest& request) {
  TDecodedPicture out;
  const TPictureFormat* format = FormatOf(bytes);
  if (!format) {
    out.Failure = bytes.empty() ? TDecodeFailure::Empty : TDecodeFailure::NotKnown;
    return out;
  }
  out.Kind = format->Kind;
  try {
    format->Decode(bytes, request, out);
  } catch (const EShowPack& e) {
    out.Failure = TDecodeFailure::Damaged;
    out.Reason = e.what();
    out.Picture = {};
    out.FullWidth = out.FullHeight = 0;
  }
  return out;
}

void RefusePicture(const TDecodedPicture& failed, const std::string& name) {
  switch (failed.Failure) {
    case TDecodeFailure::Damaged: throw EShowPack(failed.Reason);
    // A file that was never written (a copy cut off before its first byte)
    // is no unknown kind of picture.
    case TDecodeFailure::Empty: throw EShowPack(name + " is empty (0 bytes)");
    case TDecodeFailure::NotKnown:
    case TDecodeFailure::Decoded: break;
  }
  throw EShowPack(name + ": not a picture showpack reads (" + PictureKinds + ")");
}

}  // namespace show::pack
