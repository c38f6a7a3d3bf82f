// The BMP decoder: a complete BMP file in memory to a TBitmap, or the reason
// it was refused. Reading the file is the caller's job; TBitmap's
// LoadFromStream is one such caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Graphics.h"

namespace show {

// What DecodeBmp made of the bytes.
struct TBmpDecode {
  // The decoded picture (the bitmap given to DecodeBmp); null when refused.
  TBitmap* Picture = nullptr;
  // The bytes from the start of the file to the end of its pixel data
  // (bytes after it are not the picture's).
  size_t Used = 0;
  // Why the file was refused: a short phrase that names the part of the
  // file at fault ("colour table past the end of the data"); null when
  // decoded.
  const char* Error = nullptr;

  explicit operator bool() const { return Picture != nullptr; }
};

// Decodes the BMP file at the start of bytes into picture, which takes the
// file's size (its memory is reused when the size stays). The bytes are read
// only during the call. Every size and offset of the file is checked against
// the bytes there before picture changes: a refused file leaves it as it
// was. Empty bytes are refused too ("no data").
TBmpDecode DecodeBmp(std::span<const uint8_t> bytes, TBitmap& picture);

}  // namespace show
