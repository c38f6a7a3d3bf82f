// Pictures in formats the image container cannot hold (GIF, TIFF, WebP,
// HEIF/HEIC, and PNG), decoded so that showpack can store them as JPEG or BMP
// files: with Debian's libraries on Linux (LinuxFormats.cpp), with the
// system's Windows Imaging Component on Windows (Win32Formats.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Colors.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

// Whether a kind is one of these formats (PNG aside, which ShowImages.h
// converts itself).
bool IsConvertedKind(TImageKind kind);

// The format's name as a user knows it ("GIF", "TIFF", "WebP", "HEIF").
const char* KindName(TImageKind kind);

// Decodes the whole picture: a GIF's first frame on its canvas, a TIFF's
// first page turned as its orientation tag says, a WebP still picture, a
// HEIF's primary picture with its turns and crops applied. Transparent
// parts are laid over the background colour, as the saver shows the
// picture over the show's background. Raises EShowPack naming `name` with
// the decoder's reason when the picture does not decode, and on a system
// without a decoder for the format, naming the format and what to do.
TRgbImage DecodeConverted(TImageKind kind, std::span<const uint8_t> bytes, TColor background, const std::string& name);

// ---- For the decoders of both systems --------------------------------------------

// No decode beyond this many pixels (1 GiB of 32-bit pixels), the limit of
// the saver's own JPEG decodes; checked before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// Raises "NAME: the KIND picture does not decode: WHY".
[[noreturn]] void FailDecode(const std::string& name, TImageKind kind, const std::string& why);

// Refuses a picture with no pixels or with more than kMaxPixels.
void CheckDecodeSize(TImageKind kind, uint64_t width, uint64_t height, const std::string& name);

// A picture of that size, checked before its pixels are allocated.
TRgbImage BlankPicture(TImageKind kind, uint64_t width, uint64_t height, const std::string& name);

// One pixel laid over the background (0x00RRGGBB). `premultiplied`: the
// colour is already multiplied by its alpha.
uint32_t OverBackground(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t bg, bool premultiplied);

}  // namespace show::pack
