// Writing and reading the image container (.epi) of a show. Layout, all
// integers little-endian, S the file's length:
//
//   0          15  signature "ora light cabin"
//   15         ..  the pictures, each a complete BMP or JPEG file, in slide order
//   S - 4 - L  L   index: one leading byte, then one 13-byte TImageEntry per
//                  picture (offset, 4 bytes, extension)
//   S - 4      4   L, the index length
//
// The saver reads neither the leading byte nor the 4 bytes after each offset.
// This tool writes the number of entries into the former and the picture's
// length into the latter, and uses them when it reads a container back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "showsaver/showfiles/CaUnpackImages.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

// The container's signature, as the saver reads it.
constexpr const char* kSignature = TCaUnpack::Signature;
constexpr uint32_t kSignatureLength = TCaUnpack::SignatureLength;
constexpr uint32_t kMaxEntries = 255;
// The saver accepts positions up to 2^31 - 1: every picture must start
// there or before, and so must the index length in the last four bytes,
// so the largest container it reads is 2^31 + 3 bytes.
constexpr uint64_t kMaxPosition = 0x7FFFFFFF;
constexpr uint64_t kMaxContainerSize = kMaxPosition + 4;

// Writes a container through a sink, picture by picture.
class TContainerWriter {
 public:
  using TSink = std::function<void(const void* data, size_t size)>;
  explicit TContainerWriter(TSink sink);

  // Appends a picture; ext is ".jpg", ".jpeg" or ".bmp". Raises EShowPack
  // when the container would grow past what the saver can address (with
  // room kept for an index of 255 entries) or hold more than 255 pictures.
  void Add(const Bytes& image, const std::string& ext) { Add(image.data(), image.size(), ext); }
  void Add(const uint8_t* image, size_t size, const std::string& ext);
  // Writes the index and its length.
  void Finish();

  uint64_t Size() const { return size_; }

 private:
  void Put(const void* data, size_t size);
  TSink sink_;
  uint64_t size_ = 0;
  std::vector<TImageEntry> entries_;
};

struct TContainerEntry {
  uint32_t Offset = 0;
  uint32_t Stored = 0;    // the 4 bytes after the offset, as a number
  std::string Ext;        // up to the first NUL, at most 5 characters
  uint32_t Length = 0;    // bytes of the picture, as far as they can be told
};

struct TContainerIndex {
  uint32_t IndexLength = 0;
  uint8_t Leading = 0;
  std::vector<TContainerEntry> Entries;
};

// Reads the index of a whole container in memory; raises EShowPack naming
// `name` when the signature or the index does not fit the data.
TContainerIndex ReadContainerIndex(const Bytes& data, const std::string& name);

}  // namespace show::pack
