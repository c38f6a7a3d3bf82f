// Pictures in formats the image container cannot hold (GIF, TIFF, WebP,
// HEIF/HEIC), read with Debian's libraries so that showpack can store them
// as JPEG or BMP files, as it does PNG pictures.
#pragma once

#include <string>

#include "platform/Colors.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

// Whether a kind is one of these formats.
bool IsConvertedKind(TImageKind kind);

// The format's name as a user knows it ("GIF", "TIFF", "WebP", "HEIF").
const char* KindName(TImageKind kind);

// Decodes the whole picture: a GIF's first frame on its canvas, a TIFF's
// first page turned as its orientation tag says, a WebP still picture, a
// HEIF's primary picture with its turns and crops applied. Transparent
// parts are laid over the background colour, as the saver shows the
// picture over the show's background. Raises EShowPack naming `name` with
// the library's reason when the picture does not decode.
TRgbImage DecodeConverted(TImageKind kind, const Bytes& bytes, TColor background, const std::string& name);

}  // namespace show::pack
