// Lossless turning uses TurboJPEG's tjTransform: the libjpeg API has no
// transform of its own (the block rearranging lives in the jpegtran
// program's sources, not in the library), and TurboJPEG ships that code as
// part of the same libjpeg-turbo build that decodes the show's pictures.
#include "tools/showpack/ShowPhotos.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/SysUtils.h"
#include "tools/showpack/ShowDecode.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowExif.h"

namespace show::pack {

// Unchanged when either maximum is 0 or less or the size already fits. Otherwise the smaller ratio
// is used, so both sides fit. Example: 4000×3000 into 1920×1080 gives ratios 0.48 and 0.36, so
// 1440×1080. The clamp keeps a side from rounding to 0 or past its maximum: 10000×1 into 100×100
// gives a height of 0, clamped to 1.
void FitSize(int32_t width, int32_t height, const TPhotoOptions& o, int32_t& outWidth, int32_t& outHeight) {
  outWidth = width;
  outHeight = height;
  if (o.MaxWidth <= 0 || o.MaxHeight <= 0 || (width <= o.MaxWidth && height <= o.MaxHeight)) return;
  const double scale = std::min(static_cast<double>(o.MaxWidth) / width, static_cast<double>(o.MaxHeight) / height);
  outWidth = std::clamp(static_cast<int32_t>(std::lround(width * scale)), 1, o.MaxWidth);
  outHeight = std::clamp(static_cast<int32_t>(std::lround(height * scale)), 1, o.MaxHeight);
}

TRgbImage Orient(TRgbImage src, int orientation) {
  // Orientation 1 and values outside 2..8 return the picture as it is.
  if (orientation < 2 || orientation > 8) return src;
  const int32_t W = src.Width, H = src.Height;
  TRgbImage out;
  // Orientations 5 to 8 swap the sides; the pixel count, and so the vector's size, stays W×H.
  const bool swap = orientation >= 5;
  out.Width = swap ? H : W;
  out.Height = swap ? W : H;
  out.Pixels.resize(src.Pixels.size());
  // Each output pixel fetches its source pixel, so every output pixel is written exactly once.
  // Example: orientation 6 with W=4, H=3 gives 3×4, and output (0,0) takes source (0,2), the
  // bottom-left corner, which is a clockwise quarter turn.
  for (int32_t y = 0; y < out.Height; ++y) {
    uint32_t* row = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out.Width);
    for (int32_t x = 0; x < out.Width; ++x) {
      int32_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = W - 1 - x; break;
        case 3: sx = W - 1 - x; sy = H - 1 - y; break;
        case 4: sy = H - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = H - 1 - x; break;
        case 7: sx = W - 1 - y; sy = H - 1 - x; break;
        case 8: sx = W - 1 - y; sy = x; break;
      }
      row[x] = src.Pixels[static_cast<size_t>(sy) * static_cast<size_t>(W) + static_cast<size_t>(sx)];
    }
  }
  return out;
}

TRgbImage Shrink(const TRgbImage& image, int32_t width, int32_t height) {
  // At the same size the picture is returned as a copy, without averaging.
  if (width == image.Width && height == image.Height) return image;
  return Shrink(TPixelView{image.Pixels.data(), image.Width, image.Height, image.Width}, width, height);
}

TRgbImage Shrink(const TPixelView& src, int32_t width, int32_t height) {
  TRgbImage out;
  out.Width = width;
  out.Height = height;
  out.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The source columns and rows each target pixel covers (at least one).
  auto spans = [](int32_t from, int32_t to) {
    std::vector<std::pair<int32_t, int32_t>> s(static_cast<size_t>(to));
    for (int32_t i = 0; i < to; ++i) {
      const auto a = static_cast<int32_t>(static_cast<int64_t>(i) * from / to);
      const auto b = static_cast<int32_t>(static_cast<int64_t>(i + 1) * from / to);
      s[static_cast<size_t>(i)] = {a, std::max(b, a + 1)};
    }
    return s;
  };
  const auto cols = spans(src.Width, width), rows = spans(src.Height, height);
  // Three channel sums per target column for the current output row, cleared at the start of each
  // row.
  std::vector<uint64_t> sum(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    const auto [y0, y1] = rows[static_cast<size_t>(y)];
    for (int32_t sy = y0; sy < y1; ++sy) {
      const uint32_t* line = src.Bits + static_cast<ptrdiff_t>(sy) * src.Stride;
      for (int32_t x = 0; x < width; ++x) {
        const auto [x0, x1] = cols[static_cast<size_t>(x)];
        uint64_t r = 0, g = 0, b = 0;
        for (int32_t sx = x0; sx < x1; ++sx) {
          const uint32_t p = line[sx];
          r += p >> 16 & 0xFF;
          g += p >> 8 & 0xFF;
          b += p & 0xFF;
        }
        sum[static_cast<size_t>(x) * 3] += r;
        sum[static_cast<size_t>(x) * 3 + 1] += g;
        sum[static_cast<size_t>(x) * 3 + 2] += b;
      }
    }
    uint32_t* outRow = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      const auto [x0, x1] = cols[static_cast<size_t>(x)];
      // n is the box's pixel count, and adding n/2 rounds to nearest. Example: a 2×3 box with red
      // sum 500 gives (500+3)/6 = 83.
      const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
      const auto c = [&](int k) { return static_cast<uint32_t>((sum[static_cast<size_t>(x) * 3 + k] + n / 2) / n); };
      // Only the low 24 bits are set; whatever the source held in its top byte is not carried
      // over.
      outRow[x] = c(0) << 16 | c(1) << 8 | c(2);
    }
  }
  return out;
}

namespace {

// The picture turned without loss, or empty when its size is not a whole
// number of blocks (or TurboJPEG refuses it for another reason).
Bytes TransformLossless(const Bytes& jpeg, int orientation) {
  // Indexed directly by the EXIF orientation, so the caller must pass 0 to 8; entries 0 and 1
  // leave the picture as it is.
  static const int kOps[9] = {TJXOP_NONE,      TJXOP_NONE,  TJXOP_HFLIP,     TJXOP_ROT180, TJXOP_VFLIP,
                              TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
  tjhandle handle = tjInitTransform();
  if (!handle) return {};
  tjtransform xf{};
  xf.op = kOps[orientation];
  // TJXOPT_PERFECT makes tjTransform fail rather than trim partial edge blocks, which is why a
  // size that is not a whole number of blocks yields an empty result.
  xf.options = TJXOPT_PERFECT;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int rc = tjTransform(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &out, &outSize, &xf, 0);
  Bytes result;
  if (rc == 0 && out) result.assign(out, out + outSize);
  // TurboJPEG allocated the output, so it is copied first and then freed with tjFree; the handle
  // is destroyed on every path after a successful init.
  if (out) tjFree(out);
  tjDestroy(handle);
  return result;
}

}  // namespace

Bytes PrepareJpeg(const Bytes& jpeg, const TPhotoOptions& options, const std::string& name) {
  const TImageInfo info = CheckImage(jpeg, name);
  const TExifInfo exif = ReadExif(jpeg);
  const int orient = exif.Orientation;
  const bool swap = SwapsSides(orient);
  // The size as displayed after turning, so pictures whose orientation swaps the sides are fitted
  // with width and height exchanged.
  const int32_t shownW = swap ? info.Height : info.Width, shownH = swap ? info.Width : info.Height;
  int32_t w = 0, h = 0;
  FitSize(shownW, shownH, options, w, h);
  const bool shrink = w != shownW || h != shownH;
  // Upright and small enough: the original bytes are returned untouched, EXIF included.
  if (!shrink && orient == 1) return jpeg;
  if (!shrink) {
    // The lossless path is taken only when no shrink is needed; an empty result falls through to
    // decoding.
    Bytes turned = TransformLossless(jpeg, orient);
    if (!turned.empty()) {
      // Once the pixels are turned, the tag must say upright, or viewers would turn the picture a
      // second time.
      ClearOrientation(turned);
      return turned;
    }
  }
  // One decode (reduced where the target allows, shrunk and turned
  // upright: ShowDecode.cpp), then encoded.
  const TDecodedPicture decoded = DecodePicture(jpeg, {name, clBlack, options.MaxWidth, options.MaxHeight});
  // A failed decode goes to RefusePicture with the picture's name.
  if (!decoded) RefusePicture(decoded, name);
  const Bytes app1 = UprightExifPayload(jpeg);
  // The EXIF payload from UprightExifPayload is handed to the encoder as its APP1 data.
  return EncodeJpeg(decoded.Picture, options.Quality, &app1);
}

}  // namespace show::pack
