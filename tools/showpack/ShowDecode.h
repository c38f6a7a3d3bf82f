// The one way in for the pictures the tools read: bytes in, a picture or
// the reason it cannot be had out. The kind is chosen by the bytes, from a
// table in which each format gives the test of its first bytes and its
// decoder; the file's name plays no part.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Graphics.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

struct TDecodeRequest {
  std::string Name;             // names the picture in every reason
  TColor Background = clBlack;  // under transparent parts (PNG, GIF, WebP, HEIF)
  // 0 x 0: the whole picture. Otherwise the picture is shrunk to fit this
  // box keeping its shape (a JPEG decoded at the smallest of libjpeg's
  // reduced scales that still covers it).
  int32_t FitWidth = 0, FitHeight = 0;
};

enum class TDecodeFailure {
  Decoded,   // nothing failed
  Empty,     // no bytes at all: a file that was never written
  NotKnown,  // not one of the kinds in the table
  Damaged,   // of a known kind, but its decoder refused it
};

struct TDecodedPicture {
  TImageKind Kind = TImageKind::Unknown;
  // Upright (a JPEG turned as its EXIF orientation says), 0x00RRGGBB.
  TRgbImage Picture;
  // The picture's own size, upright, before it was fitted to the box: a
  // caller tells by it whether the picture was shrunk.
  int32_t FullWidth = 0, FullHeight = 0;
  TDecodeFailure Failure = TDecodeFailure::Decoded;
  // For Damaged: one sentence naming the picture, the decoder's reason.
  // Empty and NotKnown leave the wording to the caller, whose reader
  // knows what the tool takes.
  std::string Reason;
  explicit operator bool() const { return Failure == TDecodeFailure::Decoded; }
};

// Decodes the picture (its kind as DetectImageKind finds it). Raises nothing for a picture that cannot be
// had; only a failure of the machine (memory) leaves as an exception.
TDecodedPicture DecodePicture(std::span<const uint8_t> bytes, const TDecodeRequest& request);

// Raises showpack's EShowPack for a decode that failed: the decoder's
// reason, "NAME is empty (0 bytes)", or "NAME: not a picture showpack
// reads (KINDS)".
[[noreturn]] void RefusePicture(const TDecodedPicture& failed, const std::string& name);

}  // namespace show::pack
