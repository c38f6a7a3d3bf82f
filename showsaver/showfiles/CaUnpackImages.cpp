#include "showsaver/showfiles/CaUnpackImages.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Bmp.h"
#include "platform/ByteReader.h"
#include "platform/SysUtils.h"

namespace show {

TCaUnpackImages::TCaUnpackImages()
    : FBmpImage(std::make_unique<TBitmap>()), FJpegImage(std::make_unique<TJPEGImage>()) {}

TCaUnpackImages::~TCaUnpackImages() = default;

bool TCaUnpackImages::Open(const std::string& FileName) {
  // The JPEG object may still read from a file opened before.
  FJpegImage->LoadFromMemory(nullptr, 0);
  LoadFromFile(FileName);
  return OpenLoaded();
}

bool TCaUnpackImages::OpenMemory(std::vector<uint8_t> Bytes) {
  FJpegImage->LoadFromMemory(nullptr, 0);
  LoadFromMemory(std::move(Bytes));
  return OpenLoaded();
}

bool TCaUnpackImages::OpenLoaded() {
  const bool matched = HasSignature(true);
  if (matched) ReadIndex();
  return matched;
}

void TCaUnpackImages::ReadIndex() {
  uint8_t raw[4] = {};
  ReadData(uint32_t{FDataSize - 4}, raw, 4);
  const uint32_t L = TByteReader(raw, sizeof raw).U32();
  // Unsigned 32-bit on purpose: an L larger than the bytes in front of it
  // wraps round to a position that is refused.
  CheckPosition(uint32_t{FDataSize - 4 - L});
  // More than 256 entries would not fit FIndex: refused as out of range.
  if (L > IndexSize) RaiseRangeError();
  ReadData(uint32_t{FDataSize - 4 - L}, FIndex, L);
}

TGraphic& TCaUnpackImages::GetImage(int32_t Index) {
  // Entries lie inside FIndex only for 0 to 255.
  if (Index < 0 || static_cast<uint32_t>(Index) >= MaxEntries) RaiseRangeError();
  TImageEntry E;
  std::memcpy(&E, FIndex + 1 + sizeof(TImageEntry) * static_cast<uint32_t>(Index), sizeof E);
  const uint32_t offset = TByteReader(reinterpret_cast<const uint8_t*>(&E.Offset), sizeof E.Offset).U32();
  CheckPosition(offset);
  const std::string X(E.Ext, strnlen(E.Ext, sizeof E.Ext));
  if (X == ".bmp") {
    LoadBmp(offset);
    return *FBmpImage;
  }
  if (X == ".jpg" || X == ".jpeg") {
    // The JPEG object reads its bytes from the open file when it needs
    // them: the header now, the rest when the picture is drawn. It gets
    // everything from the offset to the end of the data; the decoder stops
    // at the picture's end marker.
    const uint64_t end = DataEnd();
    if (!FData || offset >= end)
      FJpegImage->LoadFromMemory(nullptr, 0);
    else
      FJpegImage->LoadFromSource(FData, offset, end - offset);
    return *FJpegImage;
  }
  return *FBmpImage;
}

void TCaUnpackImages::LoadBmp(uint32_t Offset) {
  // The headers first, then as far as they say the picture reaches: never
  // the rest of a large container. The bytes go into one buffer that stays
  // for the next picture.
  std::vector<uint8_t>& bytes = FBmpBytes;
  const uint64_t end = DataEnd();
  const uint64_t left = end > Offset ? end - Offset : 0;
  bytes.resize(static_cast<size_t>(std::min<uint64_t>(left, TBitmap::HeadBytes)));
  bytes.resize(ReadData(Offset, bytes.data(), bytes.size()));
  uint64_t gapStart = 0, gapEnd = 0;
  uint64_t need = std::min<uint64_t>(left, TBitmap::BytesNeeded(bytes.data(), bytes.size(), &gapStart, &gapEnd));
  // Pixels said to start past the end of the data: the reader refuses the
  // picture from its headers alone.
  if (gapEnd > left) need = bytes.size();
  if (gapEnd > gapStart && gapEnd <= need && gapStart <= bytes.size()) {
    // Pixels far behind the headers: the bytes between are never read, so
    // they are left out and bfOffBits points right after the headers.
    bytes.resize(static_cast<size_t>(gapStart));
    bytes.resize(static_cast<size_t>(gapStart + (need - gapEnd)));
    const size_t got = FData->ReadAt(uint64_t{Offset} + gapEnd, bytes.data() + gapStart, bytes.size() - gapStart);
    bytes.resize(static_cast<size_t>(gapStart) + got);
    for (int i = 0; i < 4; ++i) bytes[10 + static_cast<size_t>(i)] = static_cast<uint8_t>(gapStart >> (8 * i));
  } else if (need > bytes.size()) {
    const size_t have = bytes.size();
    bytes.resize(static_cast<size_t>(need));
    bytes.resize(have + FData->ReadAt(uint64_t{Offset} + have, bytes.data() + have, bytes.size() - have));
  }
  // No bytes at all is an empty picture, as at the end of a stream.
  if (bytes.empty()) {
    FBmpImage->SetSize(0, 0);
    return;
  }
  if (!DecodeBmp(bytes, *FBmpImage)) throw EInvalidGraphic(SInvalidBitmap);
}

}  // namespace show
