#include "tools/showpack/ShowFormats.h"

#include <gif_lib.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowPhotos.h"

namespace show::pack {

namespace {

// No decode beyond this many pixels (1 GiB of 32-bit pixels), the limit of
// the saver's own JPEG decodes; checked before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

[[noreturn]] void Fail(const std::string& name, TImageKind kind, const std::string& why) {
  throw EShowPack(name + ": the " + KindName(kind) + " picture does not decode: " + why);
}

void CheckSize(TImageKind kind, uint64_t width, uint64_t height, const std::string& name) {
  if (width == 0 || height == 0) Fail(name, kind, "it has no pixels");
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > kMaxPixels)
    Fail(name, kind, std::to_string(width) + " x " + std::to_string(height) + " pixels is more than showpack decodes");
}

TRgbImage Blank(TImageKind kind, uint64_t width, uint64_t height, const std::string& name) {
  CheckSize(kind, width, height, name);
  TRgbImage image;
  image.Width = static_cast<int32_t>(width);
  image.Height = static_cast<int32_t>(height);
  image.Pixels.resize(static_cast<size_t>(width * height));
  return image;
}

// One pixel laid over the background (0x00RRGGBB). `premultiplied`: the
// colour is already multiplied by its alpha, as libtiff delivers it.
uint32_t Over(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t bg, bool premultiplied) {
  auto mix = [&](uint32_t c, uint32_t back) {
    const uint32_t fore = premultiplied ? c * 255 : c * a;
    return std::min<uint32_t>((fore + back * (255 - a) + 127) / 255, 255);
  };
  return mix(r, bg >> 16 & 0xFF) << 16 | mix(g, bg >> 8 & 0xFF) << 8 | mix(b, bg & 0xFF);
}

// ---- GIF (giflib): the first frame on the logical screen ------------------------

struct TGifInput {
  const Bytes* Data;
  size_t Pos = 0;
};

int ReadGif(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<TGifInput*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), in->Data->size() - in->Pos);
  std::memcpy(out, in->Data->data() + in->Pos, n);
  in->Pos += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

TRgbImage DecodeGif(const Bytes& bytes, uint32_t bg, const std::string& name) {
  TGifInput input{&bytes};
  int err = 0;
  std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&input, ReadGif, &err));
  if (!gif) Fail(name, TImageKind::Gif, GifErrorString(err));
  const auto sw = static_cast<uint64_t>(std::max(gif->SWidth, 0));
  const auto sh = static_cast<uint64_t>(std::max(gif->SHeight, 0));
  // The screen's size first: DGifSlurp allocates every frame's pixels.
  TRgbImage image = Blank(TImageKind::Gif, sw, sh, name);
  if (DGifSlurp(gif.get()) != GIF_OK) Fail(name, TImageKind::Gif, GifErrorString(gif->Error));
  if (gif->ImageCount < 1) Fail(name, TImageKind::Gif, "it holds no picture");
  const SavedImage& frame = gif->SavedImages[0];
  const GifImageDesc& desc = frame.ImageDesc;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map) Fail(name, TImageKind::Gif, "it has no colour table");
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif.get(), 0, &gcb);
  std::fill(image.Pixels.begin(), image.Pixels.end(), bg);
  // The frame may lie partly off the screen; only what is on it is drawn.
  for (int y = 0; y < desc.Height; ++y) {
    const int64_t sy = int64_t{desc.Top} + y;
    if (sy < 0 || sy >= image.Height) continue;
    for (int x = 0; x < desc.Width; ++x) {
      const int64_t sx = int64_t{desc.Left} + x;
      if (sx < 0 || sx >= image.Width) continue;
      const int index = frame.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(desc.Width) + static_cast<size_t>(x)];
      if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
      const GifColorType c = map->Colors[index];
      image.Pixels[static_cast<size_t>(sy) * static_cast<size_t>(image.Width) + static_cast<size_t>(sx)] =
          uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
    }
  }
  return image;
}

// ---- TIFF (libtiff): the first page ------------------------------------------

struct TTiffInput {
  const Bytes* Data;
  toff_t Pos = 0;
  std::string Error;  // the library's first error message
};

tmsize_t TiffRead(thandle_t h, void* out, tmsize_t size) {
  auto* in = static_cast<TTiffInput*>(h);
  if (size <= 0 || in->Pos >= in->Data->size()) return 0;
  const size_t n = std::min(static_cast<size_t>(size), static_cast<size_t>(in->Data->size() - in->Pos));
  std::memcpy(out, in->Data->data() + in->Pos, n);
  in->Pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* in = static_cast<TTiffInput*>(h);
  const toff_t base = whence == SEEK_CUR ? in->Pos : whence == SEEK_END ? in->Data->size() : 0;
  in->Pos = base + offset;
  return in->Pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TTiffInput*>(h)->Data->size(); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// Keeps the first error for the refusal; warnings (unknown tags and the
// like) are not the user's concern. Nothing goes to stderr.
int TiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* in = static_cast<TTiffInput*>(user);
  if (in->Error.empty()) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    in->Error = buf;
  }
  return 1;
}
int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
struct TTiffOptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

TRgbImage DecodeTiff(const Bytes& bytes, uint32_t bg, const std::string& name) {
  TTiffInput input{&bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, TTiffOptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffError, &input);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarning, &input);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxPixels * 4));
  std::unique_ptr<TIFF, TTiffCloser> tif(TIFFClientOpenExt(name.c_str(), "rm", &input, TiffRead, TiffWrite, TiffSeek,
                                                           TiffClose, TiffSize, TiffMap, TiffUnmap, options.get()));
  auto why = [&](const char* fallback) { return input.Error.empty() ? std::string(fallback) : input.Error; };
  if (!tif) Fail(name, TImageKind::Tiff, why("not a readable TIFF file"));
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), message)) Fail(name, TImageKind::Tiff, message);
  TIFFRGBAImage reader{};
  if (!TIFFRGBAImageBegin(&reader, tif.get(), 1, message)) Fail(name, TImageKind::Tiff, message);
  struct TEnd {
    TIFFRGBAImage* R;
    ~TEnd() { TIFFRGBAImageEnd(R); }
  } end{&reader};
  TRgbImage image = Blank(TImageKind::Tiff, reader.width, reader.height, name);
  // Rows as stored, top to bottom; the orientation tag is applied below, as
  // libtiff itself turns no picture by a quarter.
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  reader.req_orientation = ORIENTATION_TOPLEFT;
  reader.orientation = ORIENTATION_TOPLEFT;
  if (!TIFFRGBAImageGet(&reader, image.Pixels.data(), reader.width, reader.height))
    Fail(name, TImageKind::Tiff, why("the picture's data is damaged or cut short"));
  // The library leaves an error message where it went on anyway.
  if (!input.Error.empty()) Fail(name, TImageKind::Tiff, input.Error);
  for (uint32_t& p : image.Pixels)
    p = Over(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p), bg, true);
  return Orient(std::move(image), orientation);
}

// ---- WebP (libwebp): a still picture -----------------------------------------

const char* WebPStatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "the data is damaged";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "a feature libwebp does not support";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the data is cut short";
    default: return "unknown error";
  }
}

TRgbImage DecodeWebP(const Bytes& bytes, uint32_t bg, const std::string& name) {
  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) Fail(name, TImageKind::WebP, WebPStatusText(status));
  if (features.has_animation)
    Fail(name, TImageKind::WebP, "it is animated, and showpack reads still WebP pictures only");
  TRgbImage image = Blank(TImageKind::WebP, static_cast<uint64_t>(std::max(features.width, 0)),
                          static_cast<uint64_t>(std::max(features.height, 0)), name);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) Fail(name, TImageKind::WebP, "libwebp version mismatch");
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  // Decoded into the image's own pixels, which are then laid over the
  // background in place.
  config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(image.Pixels.data());
  config.output.u.RGBA.stride = image.Width * 4;
  config.output.u.RGBA.size = image.Pixels.size() * 4;
  const VP8StatusCode decoded = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK) Fail(name, TImageKind::WebP, WebPStatusText(decoded));
  for (uint32_t& p : image.Pixels) {
    const auto* c = reinterpret_cast<const uint8_t*>(&p);
    p = Over(c[0], c[1], c[2], c[3], bg, false);
  }
  return image;
}

// ---- HEIF/HEIC (libheif): the primary picture --------------------------------

struct THeifContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct THeifHandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct THeifImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};

TRgbImage DecodeHeif(const Bytes& bytes, uint32_t bg, const std::string& name) {
  // The library's decoder plug-ins, counted by the library: held for this
  // decode and let go after it.
  struct THeifLibrary {
    THeifLibrary() { heif_init(nullptr); }
    ~THeifLibrary() { heif_deinit(); }
  } library;
  std::unique_ptr<heif_context, THeifContextFree> ctx(heif_context_alloc());
  heif_error e = heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr);
  if (e.code != heif_error_Ok) Fail(name, TImageKind::Heif, e.message);
  heif_image_handle* rawHandle = nullptr;
  e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
  std::unique_ptr<heif_image_handle, THeifHandleFree> handle(rawHandle);
  if (e.code != heif_error_Ok) Fail(name, TImageKind::Heif, e.message);
  const auto w = static_cast<uint64_t>(std::max(heif_image_handle_get_width(handle.get()), 0));
  const auto h = static_cast<uint64_t>(std::max(heif_image_handle_get_height(handle.get()), 0));
  CheckSize(TImageKind::Heif, w, h, name);  // before the decode allocates
  heif_image* rawImage = nullptr;
  e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
  std::unique_ptr<heif_image, THeifImageFree> decoded(rawImage);
  if (e.code != heif_error_Ok) Fail(name, TImageKind::Heif, e.message);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  const int dw = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int dh = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  if (!plane || dw <= 0 || dh <= 0 || stride < dw * 4) Fail(name, TImageKind::Heif, "the decoder gave no pixels");
  TRgbImage image = Blank(TImageKind::Heif, static_cast<uint64_t>(dw), static_cast<uint64_t>(dh), name);
  const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  for (int y = 0; y < dh; ++y) {
    const uint8_t* row = plane + static_cast<ptrdiff_t>(y) * stride;
    uint32_t* out = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(dw);
    for (int x = 0; x < dw; ++x) out[x] = Over(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3], bg, premultiplied);
  }
  return image;
}

}  // namespace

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

TRgbImage DecodeConverted(TImageKind kind, const Bytes& bytes, TColor background, const std::string& name) {
  const uint32_t bg = ColorToPixel(background) & 0xFFFFFF;
  switch (kind) {
    case TImageKind::Gif: return DecodeGif(bytes, bg, name);
    case TImageKind::Tiff: return DecodeTiff(bytes, bg, name);
    case TImageKind::WebP: return DecodeWebP(bytes, bg, name);
    case TImageKind::Heif: return DecodeHeif(bytes, bg, name);
    default: break;
  }
  throw EShowPack(name + ": not a GIF, TIFF, WebP or HEIF picture");
}

}  // namespace show::pack
