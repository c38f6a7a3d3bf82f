#include "showsaver/showfiles/CaUnpackImages.h"

#include <cstring>

#include "platform/SysUtils.h"

namespace show {

TCaUnpackImages::TCaUnpackImages()
    : FBmpImage(std::make_unique<TBitmap>()), FJpegImage(std::make_unique<TJPEGImage>()) {}

TCaUnpackImages::~TCaUnpackImages() = default;

bool TCaUnpackImages::Open(const std::string& FileName) {
  // The JPEG object reads from FData's memory, which loading may move.
  FJpegImage->LoadFromMemory(nullptr, 0);
  LoadFromFile(FileName);
  const bool matched = HasSignature(true);
  if (matched) ReadIndex();
  return matched;
}

void TCaUnpackImages::ReadIndex() {
  uint8_t raw[4] = {};
  FData.SetPosition(uint32_t{FDataSize - 4});
  FData.Read(raw, 4);
  const uint32_t L =
      uint32_t{raw[0]} | uint32_t{raw[1]} << 8 | uint32_t{raw[2]} << 16 | uint32_t{raw[3]} << 24;
  // Unsigned 32-bit on purpose: an L larger than the bytes in front of it
  // wraps round to a position the stream refuses.
  FData.SetPosition(uint32_t{FDataSize - 4 - L});
  // More than 256 entries would not fit FIndex: refused as out of range.
  if (L > IndexSize) RaiseRangeError();
  FData.Read(FIndex, L);
}

TGraphic& TCaUnpackImages::GetImage(int32_t Index) {
  // Entries lie inside FIndex only for 0 to 255.
  if (Index < 0 || static_cast<uint32_t>(Index) >= MaxEntries) RaiseRangeError();
  TImageEntry E;
  std::memcpy(&E, FIndex + 1 + sizeof(TImageEntry) * static_cast<uint32_t>(Index), sizeof E);
  const uint8_t* o = reinterpret_cast<const uint8_t*>(&E.Offset);
  const uint32_t offset = uint32_t{o[0]} | uint32_t{o[1]} << 8 | uint32_t{o[2]} << 16 | uint32_t{o[3]} << 24;
  FData.SetPosition(offset);
  const std::string X(E.Ext, strnlen(E.Ext, sizeof E.Ext));
  if (X == ".bmp") {
    FBmpImage->LoadFromStream(FData);
    return *FBmpImage;
  }
  if (X == ".jpg" || X == ".jpeg") {
    // The JPEG object reads from the container's own memory (no copy of the
    // rest of the file); the data is never changed after loading and lives
    // as long as this container, which owns the JPEG object.
    FJpegImage->LoadFromStream(FData);
    return *FJpegImage;
  }
  return *FBmpImage;
}

}  // namespace show
