// The pictures of a show as the authoring tool handles them: what kind a file
// is, whether the saver can read it, and the encoders of the JPEG and BMP
// files that the image container holds. Decoding goes through ShowDecode.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace show::pack {

using Bytes = std::vector<uint8_t>;

// JPEG and BMP pictures the container holds as they are; the others are
// converted (PNG here, GIF, TIFF, WebP and HEIF in ShowFormats.h, which
// says what decodes them on each system).
enum class TImageKind { Unknown, Jpeg, Bmp, Png, Gif, Tiff, WebP, Heif };

// The kind by the file's first bytes, whatever its name says (the tests in
// ShowDecode.cpp's table of formats).
TImageKind DetectImageKind(std::span<const uint8_t> bytes);

// Decodes a BMP file with the saver's own reader: what it decodes here, the
// show can draw. Raises EShowPack naming `name` when it cannot.
void DecodeBmp(std::span<const uint8_t> bmp, TBitmap& bitmap, const std::string& name);

struct TImageInfo {
  TImageKind Kind = TImageKind::Unknown;
  int32_t Width = 0, Height = 0;
};

// The tools' picture: 0x00RRGGBB pixels, rows top to bottom, no gaps.
// What the decoders give, the encoders take and the maker's thumbnails
// hold; a canvas draws it once it is copied into a bitmap (ToBitmap).
struct TRgbImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};

// The picture copied into a bitmap of its size, for the platform's canvas.
void ToBitmap(const TRgbImage& image, TBitmap& bitmap);

// Checks that the bytes are a picture the tool can use: a JPEG whose header
// libjpeg reads, a BMP that the saver's own reader decodes, or a PNG, GIF,
// TIFF, WebP or HEIF picture that DecodePicture (ShowDecode.h) decodes.
// Raises EShowPack naming `name` otherwise.
TImageInfo CheckImage(const Bytes& bytes, const std::string& name);

// Checks a picture as the container will hold it (ext ".jpg", ".jpeg" or
// ".bmp") by decoding all of it with the saver's own decoders. A JPEG is
// decoded strictly: data cut short or damaged, which the saver would pad
// with grey, fails. Raises EShowPack "NAME: the picture does not decode:
// REASON".
void CheckStored(const Bytes& picture, const std::string& ext, const std::string& name);

// The kinds of picture the tool reads, for messages.
extern const char* const PictureKinds;  // "JPEG, PNG, BMP, GIF, TIFF, WebP or HEIC"

// The PNG's pixels laid over the background colour (decoded by cairo on
// Linux, LinuxFormats.cpp; by the system on Windows, Win32Formats.cpp).
TRgbImage FlattenPng(std::span<const uint8_t> png, TColor background, const std::string& name);


// A baseline JPEG file at the quality (1 to 100), with the APP1 payload
// (an EXIF block from "Exif\0\0" on) when one is given.
Bytes EncodeJpeg(const TRgbImage& image, int quality, const Bytes* app1 = nullptr);
// A bottom-up 24-bit BMP file with BITMAPINFOHEADER, rows padded to 4 bytes.
Bytes EncodeBmp24(const TRgbImage& image);

// The whole file; raises EShowPack naming the file when it cannot be read.
Bytes ReadWholeFile(const std::string& path, const std::string& field);

}  // namespace show::pack
