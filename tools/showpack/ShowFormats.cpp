/*
 * Helpers shared by the platform decoders of converted formats: which kinds they handle, the names
 * users see, the pixel-count limits, and alpha compositing over the show's background.
 */
#include "tools/showpack/ShowFormats.h"

#include <algorithm>

#include "tools/showpack/ShowDescription.h"

namespace show::pack {

// JPEG and BMP are stored as they are, and PNG is converted elsewhere, so those kinds answer
// false.
bool IsConvertedKind(TImageKind kind) {
  return kind == TImageKind::Gif || kind == TImageKind::Tiff || kind == TImageKind::WebP || kind == TImageKind::Heif;
}

const char* KindName(TImageKind kind) {
  switch (kind) {
    case TImageKind::Jpeg: return "JPEG";
    case TImageKind::Bmp: return "BMP";
    case TImageKind::Png: return "PNG";
    case TImageKind::Gif: return "GIF";
    case TImageKind::Tiff: return "TIFF";
    case TImageKind::WebP: return "WebP";
    case TImageKind::Heif: return "HEIF";
    case TImageKind::Unknown: break;
  }
  return "unknown";
}

void FailDecode(const std::string& name, TImageKind kind, const std::string& why) {
  throw EShowPack(name + ": the " + KindName(kind) + " picture does not decode: " + why);
}

void CheckDecodeSize(TImageKind kind, uint64_t width, uint64_t height, const std::string& name) {
  if (width == 0 || height == 0) FailDecode(name, kind, "it has no pixels");
  // Short-circuiting keeps the product from being formed until both sides are at most 0x7FFFFFFF,
  // where it cannot exceed 2^62.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > kMaxPixels)
    FailDecode(name, kind,
               std::to_string(width) + " x " + std::to_string(height) + " pixels is more than showpack decodes");
}

TRgbImage BlankPicture(TImageKind kind, uint64_t width, uint64_t height, const std::string& name) {
  CheckDecodeSize(kind, width, height, name);
  TRgbImage image;
  // These casts hold their values because CheckDecodeSize capped each side and the total at
  // kMaxPixels.
  image.Width = static_cast<int32_t>(width);
  image.Height = static_cast<int32_t>(height);
  image.Pixels.resize(static_cast<size_t>(width * height));
  return image;
}

// Rounded alpha blend for each channel. For example, with straight alpha, r=200, a=128 over a
// background channel of 0 gives (25600 + 0 + 127) / 255 = 100. The clamp at 255 covers
// premultiplied values above their alpha.
uint32_t OverBackground(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t bg, bool premultiplied) {
  auto mix = [&](uint32_t c, uint32_t back) {
    const uint32_t fore = premultiplied ? c * 255 : c * a;
    return std::min<uint32_t>((fore + back * (255 - a) + 127) / 255, 255);
  };
  return mix(r, bg >> 16 & 0xFF) << 16 | mix(g, bg >> 8 & 0xFF) << 8 | mix(b, bg & 0xFF);
}

}  // namespace show::pack
