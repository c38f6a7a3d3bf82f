// TCaUnpackImages: the image container of a show (.epi), read on demand:
// the signature and the index when it is opened, a picture's bytes when
// that picture is wanted. Layout, all integers little-endian, S the file's length:
//
//   0          15  signature "ora light cabin"
//   15         ..  images, each a complete BMP or JPEG file
//   S - 4 - L  L   index: one byte nobody reads, then TImageEntry records;
//                  entry i starts at index byte 1 + 13 * i
//   S - 4      4   L, the index length
//
// Slide n of a show is entry n - 1; how many there are is the show settings'
// ImageCount, not anything in the container.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Jpeg.h"
#include "showsaver/showfiles/CaUnpack.h"

namespace show {

#pragma pack(push, 1)
struct TImageEntry {
  uint32_t Offset;    // first byte of the image, from the start of the file
  uint8_t Unused[4];  // written by the authoring tool, never read here
  char Ext[5];        // ".bmp", ".jpg" or ".jpeg", NUL-padded (".jpeg" has no NUL)
};
#pragma pack(pop)
static_assert(sizeof(TImageEntry) == 13);

class TCaUnpackImages : public TCaUnpack {
 public:
  static constexpr uint32_t MaxEntries = 256;
  static constexpr uint32_t IndexSize = 1 + MaxEntries * sizeof(TImageEntry);  // 3,329

  TCaUnpackImages();
  ~TCaUnpackImages() override;

  // LoadFromFile, then the signature test at the start; when it matches, the
  // index is read. Returns whether the signature matched. Raises the file
  // error, or "Range check error" when the index length does not fit the
  // file or is larger than IndexSize (more than 256 entries).
  bool Open(const std::string& FileName);
  // The same over a container held in memory.
  bool OpenMemory(std::vector<uint8_t> Bytes);

  // Reads the index from the end of the data into FIndex.
  void ReadIndex();

  // The picture of index entry Index (0 to 255): FBmpImage for ".bmp",
  // FJpegImage for ".jpg" and ".jpeg" (case-sensitive), and FBmpImage
  // unchanged for anything else. The object belongs to the container and
  // is reused by the next call of the same kind. Raises "Range check error"
  // for an entry offset of 2^31 or more or an Index outside 0 to 255, and
  // the decoder's error for a picture it cannot read.
  TGraphic& GetImage(int32_t Index);

  const uint8_t* Index() const { return FIndex; }
  TBitmap& BmpImage() { return *FBmpImage; }
  TJPEGImage& JpegImage() { return *FJpegImage; }

 protected:
  // The signature test and the index of the data just loaded.
  bool OpenLoaded();
  // Decodes the BMP file at Offset into FBmpImage, reading only the bytes
  // its headers say it covers.
  void LoadBmp(uint32_t Offset);

  uint8_t FIndex[IndexSize] = {};  // the index as stored; the rest stays zero
  std::unique_ptr<TBitmap> FBmpImage;
  std::unique_ptr<TJPEGImage> FJpegImage;
  // The bytes of the BMP picture read last, kept for the next one.
  std::vector<uint8_t> FBmpBytes;
};

}  // namespace show
