// The pictures the container cannot hold, read with Debian's libraries on
// Linux: giflib, libtiff, libwebp and libheif, and PNG through cairo.
#include <cairo.h>
#include <gif_lib.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Graphics.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowFormats.h"
#include "tools/showpack/ShowPhotos.h"

namespace show::pack {

namespace {

// ---- GIF (giflib): the first frame on the logical screen ------------------------

struct TGifInput {
  // Points at the caller's span, which must outlive the open GIF; Pos counts the bytes giflib has
  // taken so far.
  const std::span<const uint8_t>* Data;
  size_t Pos = 0;
};

// giflib's read callback copies up to `length` bytes from Pos, fewer at the end of the data, and
// none for a negative length. It returns the count, so a cut-short file shows up as a short read.
int ReadGif(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<TGifInput*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), in->Data->size() - in->Pos);
  std::memcpy(out, in->Data->data() + in->Pos, n);
  in->Pos += n;
  return static_cast<int>(n);
}

// Lets the unique_ptr close the GIF; the error code of the close is dropped.
struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

// Reads the whole GIF from memory through ReadGif. It draws only frame 0, on a screen-sized
// picture filled with bg.
TRgbImage DecodeGif(std::span<const uint8_t> bytes, uint32_t bg, const std::string& name) {
  TGifInput input{&bytes};
  int err = 0;
  std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&input, ReadGif, &err));
  if (!gif) FailDecode(name, TImageKind::Gif, GifErrorString(err));
  // A negative screen size becomes 0, so the cast to uint64_t cannot wrap to a huge value.
  const auto sw = static_cast<uint64_t>(std::max(gif->SWidth, 0));
  const auto sh = static_cast<uint64_t>(std::max(gif->SHeight, 0));
  // The screen's size first: DGifSlurp allocates every frame's pixels.
  TRgbImage image = BlankPicture(TImageKind::Gif, sw, sh, name);
  if (DGifSlurp(gif.get()) != GIF_OK) FailDecode(name, TImageKind::Gif, GifErrorString(gif->Error));
  if (gif->ImageCount < 1) FailDecode(name, TImageKind::Gif, "it holds no picture");
  const SavedImage& frame = gif->SavedImages[0];
  const GifImageDesc& desc = frame.ImageDesc;
  // The frame's own colour table wins over the screen's global one.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map) FailDecode(name, TImageKind::Gif, "it has no colour table");
  // The transparent index is preset to none, so a frame without a graphics control extension has
  // every index opaque.
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif.get(), 0, &gcb);
  // Pixels the frame does not cover, and its transparent ones, keep the background colour.
  std::fill(image.Pixels.begin(), image.Pixels.end(), bg);
  // The frame may lie partly off the screen; only what is on it is drawn.
  for (int y = 0; y < desc.Height; ++y) {
    // Worked case: with Top = -2, rows y = 0 and 1 give sy = -2 and -1 and are skipped, and frame
    // row 2 lands on screen row 0. The int64_t sum cannot overflow.
    const int64_t sy = int64_t{desc.Top} + y;
    if (sy < 0 || sy >= image.Height) continue;
    for (int x = 0; x < desc.Width; ++x) {
      const int64_t sx = int64_t{desc.Left} + x;
      if (sx < 0 || sx >= image.Width) continue;
      // RasterBits holds the frame's own desc.Width × desc.Height indices, row by row, whatever
      // the frame's place on the screen.
      const int index = frame.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(desc.Width) + static_cast<size_t>(x)];
      // An index past the table's ColorCount is skipped rather than read beyond Colors.
      if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
      const GifColorType c = map->Colors[index];
      // Packed as 0x00RRGGBB, so (255, 128, 0) becomes 0xFF8000.
      image.Pixels[static_cast<size_t>(sy) * static_cast<size_t>(image.Width) + static_cast<size_t>(sx)] =
          uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
    }
  }
  return image;
}

// ---- TIFF (libtiff): the first page ------------------------------------------

struct TTiffInput {
  // Pos may be seeked past the end; TiffRead then returns 0. Error keeps only the first message,
  // for the refusal.
  const std::span<const uint8_t>* Data;
  toff_t Pos = 0;
  std::string Error;  // the library's first error message
};

tmsize_t TiffRead(thandle_t h, void* out, tmsize_t size) {
  auto* in = static_cast<TTiffInput*>(h);
  // A nonpositive size, or a Pos at or past the end, reads nothing.
  if (size <= 0 || in->Pos >= in->Data->size()) return 0;
  const size_t n = std::min(static_cast<size_t>(size), static_cast<size_t>(in->Data->size() - in->Pos));
  std::memcpy(out, in->Data->data() + in->Pos, n);
  in->Pos += n;
  return static_cast<tmsize_t>(n);
}
// The file is opened read-only, so every write takes 0 bytes.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
// SEEK_SET and any other whence count from 0. The new Pos is not checked against the size.
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* in = static_cast<TTiffInput*>(h);
  const toff_t base = whence == SEEK_CUR ? in->Pos : whence == SEEK_END ? in->Data->size() : 0;
  in->Pos = base + offset;
  return in->Pos;
}
// The bytes belong to the caller, so closing frees nothing.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TTiffInput*>(h)->Data->size(); }
// Returning 0 gives no mapping, so libtiff reads through TiffRead; the "m" in the open mode asks
// for no mapping as well.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// Keeps the first error for the refusal; warnings (unknown tags and the
// like) are not the user's concern. Nothing goes to stderr.
int TiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* in = static_cast<TTiffInput*>(user);
  if (in->Error.empty()) {
    char buf[512];
    // vsnprintf cuts the message to 511 characters and always ends it with a terminator.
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

// Reads the first page through libtiff's RGBA interface with the in-memory callbacks. It lays each
// pixel over bg, then turns the picture by the file's orientation tag.
TRgbImage DecodeTiff(std::span<const uint8_t> bytes, uint32_t bg, const std::string& name) {
  TTiffInput input{&bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, TTiffOptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffError, &input);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarning, &input);
  // Caps any single libtiff allocation at four bytes per pixel of kMaxPixels, the size of a full
  // RGBA raster at the limit, so a header claiming a huge strip fails inside the library.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxPixels * 4));
  std::unique_ptr<TIFF, TTiffCloser> tif(TIFFClientOpenExt(name.c_str(), "rm", &input, TiffRead, TiffWrite, TiffSeek,
                                                           TiffClose, TiffSize, TiffMap, TiffUnmap, options.get()));
  // Gives the library's first error when it reported one, else the fallback text.
  auto why = [&](const char* fallback) { return input.Error.empty() ? std::string(fallback) : input.Error; };
  if (!tif) FailDecode(name, TImageKind::Tiff, why("not a readable TIFF file"));
  char message[1024] = {};
  // TIFFRGBAImageOK writes into message why the picture's layout cannot be turned into RGBA.
  if (!TIFFRGBAImageOK(tif.get(), message)) FailDecode(name, TImageKind::Tiff, message);
  TIFFRGBAImage reader{};
  // stopOnError = 1 makes the reader stop at the first damaged strip or tile.
  if (!TIFFRGBAImageBegin(&reader, tif.get(), 1, message)) FailDecode(name, TImageKind::Tiff, message);
  // Runs TIFFRGBAImageEnd on every way out of the function once Begin has succeeded.
  struct TEnd {
    TIFFRGBAImage* R;
    ~TEnd() { TIFFRGBAImageEnd(R); }
  } end{&reader};
  TRgbImage image = BlankPicture(TImageKind::Tiff, reader.width, reader.height, name);
  // Rows as stored, top to bottom; the orientation tag is applied below, as
  // libtiff itself turns no picture by a quarter.
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  // With both orientations set to top-left, TIFFRGBAImageGet copies rows top-down as stored,
  // flipping nothing. The tag read above is applied once, by Orient.
  reader.req_orientation = ORIENTATION_TOPLEFT;
  reader.orientation = ORIENTATION_TOPLEFT;
  if (!TIFFRGBAImageGet(&reader, image.Pixels.data(), reader.width, reader.height))
    FailDecode(name, TImageKind::Tiff, why("the picture's data is damaged or cut short"));
  // The library leaves an error message where it went on anyway.
  if (!input.Error.empty()) FailDecode(name, TImageKind::Tiff, input.Error);
  // libtiff packs each pixel as ABGR; TIFFGetR and its siblings take the channels apart. Alpha is
  // passed as premultiplied.
  for (uint32_t& p : image.Pixels)
    p = OverBackground(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p), bg, true);
  return Orient(std::move(image), orientation);
}

// ---- WebP (libwebp): a still picture -----------------------------------------

const char* WebPStatusText(VP8StatusCode status) {
  // Turns a libwebp status into the words of the refusal; any other code reads "unknown error".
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

// Checks the header first, refusing animated files. It then decodes the still picture straight
// into the image's pixels and lays each over bg.
TRgbImage DecodeWebP(std::span<const uint8_t> bytes, uint32_t bg, const std::string& name) {
  WebPBitstreamFeatures features{};
  // WebPGetFeatures reads only the header: the size and whether the file is animated.
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) FailDecode(name, TImageKind::WebP, WebPStatusText(status));
  if (features.has_animation)
    FailDecode(name, TImageKind::WebP, "it is animated, and showpack reads still WebP pictures only");
  TRgbImage image = BlankPicture(TImageKind::WebP, static_cast<uint64_t>(std::max(features.width, 0)),
                          static_cast<uint64_t>(std::max(features.height, 0)), name);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) FailDecode(name, TImageKind::WebP, "libwebp version mismatch");
  // MODE_RGBA writes the bytes R, G, B, A in memory order. The loop below reads them back byte by
  // byte, not as one uint32_t.
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  // Decoded into the image's own pixels, which are then laid over the
  // background in place.
  config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(image.Pixels.data());
  // One row is width × 4 bytes with no padding, matching Pixels. For 100 × 50 the stride is 400
  // and the size 20000.
  config.output.u.RGBA.stride = image.Width * 4;
  config.output.u.RGBA.size = image.Pixels.size() * 4;
  const VP8StatusCode decoded = WebPDecode(bytes.data(), bytes.size(), &config);
  // With external memory, WebPFreeDecBuffer leaves Pixels alone. It runs before the status check,
  // so it runs on success and failure alike.
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK) FailDecode(name, TImageKind::WebP, WebPStatusText(decoded));
  for (uint32_t& p : image.Pixels) {
    const auto* c = reinterpret_cast<const uint8_t*>(&p);
    // WebP alpha is straight, hence false.
    p = OverBackground(c[0], c[1], c[2], c[3], bg, false);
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

// Decodes the primary picture to interleaved RGBA after checking its size, then copies each row
// over bg.
TRgbImage DecodeHeif(std::span<const uint8_t> bytes, uint32_t bg, const std::string& name) {
  // The library's decoder plug-ins, counted by the library: held for this
  // decode and let go after it.
  struct THeifLibrary {
    // heif_init and heif_deinit are counted by the library, so nested use elsewhere stays
    // balanced.
    THeifLibrary() { heif_init(nullptr); }
    ~THeifLibrary() { heif_deinit(); }
  } library;
  std::unique_ptr<heif_context, THeifContextFree> ctx(heif_context_alloc());
  // Without a copy, the context reads `bytes` directly; both live only within this call.
  heif_error e = heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr);
  if (e.code != heif_error_Ok) FailDecode(name, TImageKind::Heif, e.message);
  heif_image_handle* rawHandle = nullptr;
  e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
  // The handle is wrapped before the error check, so it is released whichever way the check goes.
  std::unique_ptr<heif_image_handle, THeifHandleFree> handle(rawHandle);
  if (e.code != heif_error_Ok) FailDecode(name, TImageKind::Heif, e.message);
  const auto w = static_cast<uint64_t>(std::max(heif_image_handle_get_width(handle.get()), 0));
  const auto h = static_cast<uint64_t>(std::max(heif_image_handle_get_height(handle.get()), 0));
  // The handle's size is checked before heif_decode_image allocates the full picture.
  CheckDecodeSize(TImageKind::Heif, w, h, name);  // before the decode allocates
  heif_image* rawImage = nullptr;
  e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
  std::unique_ptr<heif_image, THeifImageFree> decoded(rawImage);
  if (e.code != heif_error_Ok) FailDecode(name, TImageKind::Heif, e.message);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  // The copy uses the decoded plane's own size, not the handle's.
  const int dw = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int dh = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  // A stride under dw × 4 would make rows overlap: for dw = 100 it must be at least 400.
  if (!plane || dw <= 0 || dh <= 0 || stride < dw * 4) FailDecode(name, TImageKind::Heif, "the decoder gave no pixels");
  TRgbImage image = BlankPicture(TImageKind::Heif, static_cast<uint64_t>(dw), static_cast<uint64_t>(dh), name);
  // Alpha counts as premultiplied only when the file says so; this flag is passed to
  // OverBackground.
  const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  for (int y = 0; y < dh; ++y) {
    // Rows are found by stride, which may exceed dw × 4 with padding.
    const uint8_t* row = plane + static_cast<ptrdiff_t>(y) * stride;
    uint32_t* out = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(dw);
    for (int x = 0; x < dw; ++x) out[x] = OverBackground(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3], bg, premultiplied);
  }
  return image;
}

// ---- PNG (cairo) ----------------------------------------------------------------

struct TSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using TSurfacePtr = std::unique_ptr<cairo_surface_t, TSurfaceDeleter>;
struct TCairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using TCairoPtr = std::unique_ptr<cairo_t, TCairoDeleter>;

struct TPngReader {
  const std::span<const uint8_t>* Data;
  size_t Pos = 0;
};

// cairo asks for exactly `length` bytes. Fewer left is a read error, not a short read. Pos never
// passes the size, so the subtraction cannot wrap.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<TPngReader*>(closure);
  if (r->Data->size() - r->Pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->Data->data() + r->Pos, length);
  r->Pos += length;
  return CAIRO_STATUS_SUCCESS;
}

TSurfacePtr LoadPng(std::span<const uint8_t> png, const std::string& name) {
  TPngReader reader{&png};
  // cairo returns an error surface rather than null, so the status check below covers failed
  // reads.
  TSurfacePtr s(cairo_image_surface_create_from_png_stream(ReadPng, &reader));
  const cairo_status_t status = cairo_surface_status(s.get());
  if (status != CAIRO_STATUS_SUCCESS)
    throw EShowPack(name + ": not a readable PNG image: " + cairo_status_to_string(status));
  return s;
}

}  // namespace

// Lets cairo blend the PNG over the background on an opaque RGB24 surface. It then copies the
// pixels out as 0xRRGGBB.
TRgbImage FlattenPng(std::span<const uint8_t> png, TColor background, const std::string& name) {
  TSurfacePtr src = LoadPng(png, name);
  const int w = cairo_image_surface_get_width(src.get());
  const int h = cairo_image_surface_get_height(src.get());
  // Lay the picture over the background on an opaque surface; cairo does the
  // alpha blending whatever format it loaded the PNG in.
  TSurfacePtr flat(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  // Creating the surface fails by status, for example when the size is beyond what cairo allows.
  if (cairo_surface_status(flat.get()) != CAIRO_STATUS_SUCCESS)
    throw EShowPack(name + ": the image is too large to convert");
  {
    // The cairo context is destroyed at the end of the block, before the flush and the read of the
    // data.
    TCairoPtr cr(cairo_create(flat.get()));
    const uint32_t bg = ColorToPixel(background);
    // Turns the background's 8-bit channels into cairo's 0 to 1 range: 0x80 gives about 0.502.
    cairo_set_source_rgb(cr.get(), ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0, (bg & 0xFF) / 255.0);
    cairo_paint(cr.get());
    // The picture is painted at the origin over the filled background with cairo's default OVER
    // blending.
    cairo_set_source_surface(cr.get(), src.get(), 0, 0);
    cairo_paint(cr.get());
  }
  // Flushes the surface so that pending drawing is in memory before the data is read directly.
  cairo_surface_flush(flat.get());
  TRgbImage image;
  image.Width = w;
  image.Height = h;
  image.Pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const unsigned char* data = cairo_image_surface_get_data(flat.get());
  const int stride = cairo_image_surface_get_stride(flat.get());
  for (int y = 0; y < h; ++y) {
    // RGB24 keeps each pixel as a native uint32_t with the top byte unused; masking it off leaves
    // 0xRRGGBB. Rows start stride bytes apart, which may be more than w × 4.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = row[x] & 0xFFFFFF;
  }
  return image;
}

TRgbImage DecodeConverted(TImageKind kind, std::span<const uint8_t> bytes, TColor background, const std::string& name) {
  // Masked to 24 bits so every decoder lays pixels over a plain 0xRRGGBB colour.
  const uint32_t bg = ColorToPixel(background) & 0xFFFFFF;
  switch (kind) {
    case TImageKind::Gif: return DecodeGif(bytes, bg, name);
    case TImageKind::Tiff: return DecodeTiff(bytes, bg, name);
    case TImageKind::WebP: return DecodeWebP(bytes, bg, name);
    case TImageKind::Heif: return DecodeHeif(bytes, bg, name);
    // JPEG, PNG, BMP and any other kind fall through to the refusal below.
    default: break;
  }
  throw EShowPack(name + ": not a GIF, TIFF, WebP or HEIF picture");
}

}  // namespace show::pack
