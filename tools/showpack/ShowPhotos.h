// Photographs made ready for a show: turned upright as their EXIF
// orientation says, and shrunk to a largest size when one is asked for.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

struct TPhotoOptions {
  int32_t MaxWidth = 0, MaxHeight = 0;  // 0: every picture keeps its size
  int Quality = 90;                     // of every JPEG this tool encodes
};

// The size that fits width x height into the largest size keeping its
// shape (each side at least 1), or the size itself when it fits already.
void FitSize(int32_t width, int32_t height, const TPhotoOptions& options, int32_t& outWidth, int32_t& outHeight);

// A JPEG file as the show stores it:
// - upright and small enough: the same bytes;
// - turned by its EXIF orientation but small enough: turned without loss
//   where its size is a whole number of the file's pixel blocks, else
//   decoded, turned and encoded at the quality; either way its EXIF block
//   then says upright;
// - larger than the largest size: decoded (at a reduced scale where that
//   still covers the size), turned, shrunk and encoded at the quality.
// Raises EShowPack naming `name` when the picture cannot be read.
Bytes PrepareJpeg(const Bytes& jpeg, const TPhotoOptions& options, const std::string& name);

// Turns pixels as the EXIF orientation (1 to 8) says a viewer should.
TRgbImage Orient(TRgbImage image, int orientation);

// Shrinks by averaging the source pixels that each target pixel covers.
TRgbImage Shrink(const TRgbImage& image, int32_t width, int32_t height);
TRgbImage Shrink(const TPixelView& image, int32_t width, int32_t height);

}  // namespace show::pack
