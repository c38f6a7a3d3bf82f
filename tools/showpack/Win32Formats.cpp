// The pictures the container cannot hold, read with the system's Windows
// Imaging Component: PNG, GIF and TIFF with its own decoders, WebP and HEIF
// where the system has their codecs (Windows 10 and 11 get them from the
// Microsoft Store as "WebP Image Extensions" and "HEIF Image Extensions").
// Where a codec is missing, the refusal names the picture and the format
// and says to convert it to JPEG first.
//
// The decoders give straight (not premultiplied) BGRA pixels, laid over the
// show's background as on Linux. What WIC leaves to its caller is done
// here: a GIF's first frame placed on its logical screen, a TIFF turned as
// its orientation tag says.
#include <initguid.h>  // the WIC class and interface numbers, defined here
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Graphics.h"
#include "platform/win32/Errno.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowFormats.h"
#include "tools/showpack/ShowPhotos.h"

namespace show::pack {

namespace {

template <class T>
struct TRelease {
  void operator()(T* p) const { p->Release(); }
};
template <class T>
using TCom = std::unique_ptr<T, TRelease<T>>;

// COM for this thread while the object lives; a thread where the program
// set it up already keeps its own.
class TComLibrary {
 public:
  TComLibrary() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~TComLibrary() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  TComLibrary(const TComLibrary&) = delete;
  TComLibrary& operator=(const TComLibrary&) = delete;

 private:
  HRESULT result_;
};

// What went wrong, in words. WIC's own codes have no text in the system's
// message table; the others do.
std::string ReasonOf(HRESULT hr) {
  switch (hr) {
    case WINCODEC_ERR_BADHEADER: return "its header is damaged";
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADSTREAMDATA: return "the data is damaged";
    case WINCODEC_ERR_STREAMREAD: return "the data is cut short";
    // What the decoders say of data they cannot follow, Wine's GIF decoder
    // of a file cut short among them.
    case E_FAIL: return "the data is damaged or cut short";
    case WINCODEC_ERR_FRAMEMISSING: return "it holds no picture";
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "the system's decoder does not know this file";
    default: break;
  }
  std::string reason = SystemErrorText(static_cast<DWORD>(hr));
  if (reason.empty()) {
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(hr));
    reason = code;
  }
  return reason;
}

// The system has no decoder for the format.
[[noreturn]] void FailCodec(const std::string& name, TImageKind kind) {
  std::string where;
  if (kind == TImageKind::WebP) where = " (Windows 10 and 11 get it from the Microsoft Store: WebP Image Extensions)";
  if (kind == TImageKind::Heif) where = " (Windows 10 and 11 get it from the Microsoft Store: HEIF Image Extensions)";
  throw EShowPack(name + ": this system has no " + KindName(kind) + " codec to read the picture" + where +
                  "; convert it to JPEG first");
}

// A whole number the metadata holds at `query`, or `fallback`.
uint32_t Metadata(IWICMetadataQueryReader* reader, const wchar_t* query, uint32_t fallback) {
  if (!reader) return fallback;
  PROPVARIANT value;
  PropVariantInit(&value);
  uint32_t out = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(query, &value))) {
    if (value.vt == VT_UI2) out = value.uiVal;
    else if (value.vt == VT_UI4) out = value.ulVal;
    else if (value.vt == VT_UI1) out = value.bVal;
  }
  PropVariantClear(&value);
  return out;
}

TCom<IWICMetadataQueryReader> QueryReader(IWICBitmapDecoder* decoder) {
  IWICMetadataQueryReader* reader = nullptr;
  if (FAILED(decoder->GetMetadataQueryReader(&reader))) return nullptr;
  return TCom<IWICMetadataQueryReader>(reader);
}

TCom<IWICMetadataQueryReader> QueryReader(IWICBitmapFrameDecode* frame) {
  IWICMetadataQueryReader* reader = nullptr;
  if (FAILED(frame->GetMetadataQueryReader(&reader))) return nullptr;
  return TCom<IWICMetadataQueryReader>(reader);
}

// The objects of one decode; released in the reverse order, the frame
// first.
struct TWicPicture {
  TCom<IWICImagingFactory> Factory;
  TCom<IWICStream> Stream;
  TCom<IWICBitmapDecoder> Decoder;
  TCom<IWICBitmapFrameDecode> Frame;
  UINT Width = 0, Height = 0;  // of the frame
};

// The factory, a stream over the bytes and the decoder the system has for
// them.
void OpenDecoder(TWicPicture& pic, TImageKind kind, std::span<const uint8_t> bytes, const std::string& name) {
  IWICImagingFactory* rawFactory = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&rawFactory));
  if (FAILED(hr)) FailCodec(name, kind);
  pic.Factory.reset(rawFactory);

  IWICStream* rawStream = nullptr;
  if (bytes.size() > MAXDWORD) FailDecode(name, kind, "the file is larger than the system's decoders read");
  hr = pic.Factory->CreateStream(&rawStream);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  pic.Stream.reset(rawStream);
  // The stream reads the bytes where they are and writes nothing.
  hr = pic.Stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));

  IWICBitmapDecoder* rawDecoder = nullptr;
  hr = pic.Factory->CreateDecoderFromStream(pic.Stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &rawDecoder);
  if (hr == WINCODEC_ERR_COMPONENTNOTFOUND) FailCodec(name, kind);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  pic.Decoder.reset(rawDecoder);
}

// The first frame and its size, checked; an animated WebP is refused.
void OpenFirstFrame(TWicPicture& pic, TImageKind kind, const std::string& name) {
  UINT frames = 0;
  HRESULT hr = pic.Decoder->GetFrameCount(&frames);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  if (frames == 0) FailDecode(name, kind, "it holds no picture");
  if (kind == TImageKind::WebP && frames > 1)
    FailDecode(name, kind, "it is animated, and showpack reads still WebP pictures only");
  IWICBitmapFrameDecode* rawFrame = nullptr;
  hr = pic.Decoder->GetFrame(0, &rawFrame);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  pic.Frame.reset(rawFrame);
  hr = pic.Frame->GetSize(&pic.Width, &pic.Height);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  CheckDecodeSize(kind, pic.Width, pic.Height, name);
}

// Where the frame lies on the picture: the whole of it, except that a GIF
// frame is its own rectangle on the logical screen, which the picture
// fills (GIF89a, "Logical Screen Descriptor" and "Image Descriptor").
struct TPlacement {
  uint64_t CanvasWidth, CanvasHeight;
  int64_t Left = 0, Top = 0;
};

TPlacement PlaceFrame(const TWicPicture& pic, TImageKind kind) {
  TPlacement at{pic.Width, pic.Height};
  if (kind == TImageKind::Gif) {
    const TCom<IWICMetadataQueryReader> screen = QueryReader(pic.Decoder.get());
    const TCom<IWICMetadataQueryReader> placed = QueryReader(pic.Frame.get());
    at.CanvasWidth = Metadata(screen.get(), L"/logscrdesc/Width", pic.Width);
    at.CanvasHeight = Metadata(screen.get(), L"/logscrdesc/Height", pic.Height);
    at.Left = Metadata(placed.get(), L"/imgdesc/Left", 0);
    at.Top = Metadata(placed.get(), L"/imgdesc/Top", 0);
  }
  return at;
}

// The frame's pixels as straight BGRA, 0xAARRGGBB words; at most
// kMaxPixels of them, so the sizes fit a UINT.
std::vector<uint32_t> ReadBgra(const TWicPicture& pic, TImageKind kind, const std::string& name) {
  IWICFormatConverter* rawConverter = nullptr;
  HRESULT hr = pic.Factory->CreateFormatConverter(&rawConverter);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  TCom<IWICFormatConverter> converter(rawConverter);
  hr = converter->Initialize(pic.Frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                             WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  std::vector<uint32_t> pixels(static_cast<size_t>(pic.Width) * pic.Height);
  hr = converter->CopyPixels(nullptr, pic.Width * 4, static_cast<UINT>(pixels.size() * 4),
                             reinterpret_cast<BYTE*>(pixels.data()));
  if (FAILED(hr)) FailDecode(name, kind, ReasonOf(hr));
  return pixels;
}

// The frame's w x h pixels laid over the background at their place on the
// picture; what lies outside it is cut off.
void LayOver(const std::vector<uint32_t>& pixels, UINT w, UINT h, const TPlacement& at, uint32_t bg,
             TRgbImage& image) {
  std::fill(image.Pixels.begin(), image.Pixels.end(), bg);
  for (UINT y = 0; y < h; ++y) {
    const int64_t cy = at.Top + y;
    if (cy < 0 || cy >= image.Height) continue;
    for (UINT x = 0; x < w; ++x) {
      const int64_t cx = at.Left + x;
      if (cx < 0 || cx >= image.Width) continue;
      const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      image.Pixels[static_cast<size_t>(cy) * static_cast<size_t>(image.Width) + static_cast<size_t>(cx)] =
          OverBackground(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24, bg, false);
    }
  }
}

TRgbImage Decode(TImageKind kind, std::span<const uint8_t> bytes, uint32_t bg, const std::string& name) {
  TComLibrary com;
  TWicPicture pic;
  OpenDecoder(pic, kind, bytes, name);
  OpenFirstFrame(pic, kind, name);
  const TPlacement at = PlaceFrame(pic, kind);
  TRgbImage image = BlankPicture(kind, at.CanvasWidth, at.CanvasHeight, name);
  LayOver(ReadBgra(pic, kind, name), pic.Width, pic.Height, at, bg, image);
  // TIFF tag 274, Orientation: the values are EXIF's.
  if (kind == TImageKind::Tiff) {
    const TCom<IWICMetadataQueryReader> tags = QueryReader(pic.Frame.get());
    image = Orient(std::move(image), static_cast<int>(Metadata(tags.get(), L"/ifd/{ushort=274}", 1)));
  }
  return image;
}

}  // namespace

TRgbImage DecodeConverted(TImageKind kind, std::span<const uint8_t> bytes, TColor background, const std::string& name) {
  if (!IsConvertedKind(kind)) throw EShowPack(name + ": not a GIF, TIFF, WebP or HEIF picture");
  return Decode(kind, bytes, ColorToPixel(background) & 0xFFFFFF, name);
}

TRgbImage FlattenPng(std::span<const uint8_t> png, TColor background, const std::string& name) {
  return Decode(TImageKind::Png, png, ColorToPixel(background) & 0xFFFFFF, name);
}

}  // namespace show::pack
