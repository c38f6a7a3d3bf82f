// Containers made by the tests: signature, pictures, index, index length.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "samples/Pictures.h"
#include "showsaver/showfiles/CaUnpack.h"

namespace show::test {


// Builds a container: signature, pictures, index, index length.
class TContainerBuilder {
 public:
  TContainerBuilder() { file_.assign(TCaUnpack::Signature, TCaUnpack::Signature + 15); }

  // Appends a picture and an index entry for it; returns its offset.
  uint32_t Add(const Bytes& picture, const char* ext, size_t extLen = 0) {
    const uint32_t at = static_cast<uint32_t>(file_.size());
    file_.insert(file_.end(), picture.begin(), picture.end());
    AddEntry(at, ext, extLen);
    return at;
  }
  // An entry only; ext is copied with extLen bytes (default: up to its NUL).
  void AddEntry(uint32_t offset, const char* ext, size_t extLen = 0) {
    Put32(index_, offset);
    Put32(index_, 0xDEADBEEF);  // not interpreted
    char e[5] = {};
    std::memcpy(e, ext, extLen ? extLen : std::strlen(ext));
    index_.insert(index_.end(), e, e + 5);
  }
  uint8_t Lead = 0x5A;  // the index's leading byte, never interpreted

  Bytes Build() const {
    Bytes f = file_;
    f.push_back(Lead);
    f.insert(f.end(), index_.begin(), index_.end());
    Put32(f, static_cast<uint32_t>(1 + index_.size()));
    return f;
  }

 private:
  Bytes file_;
  Bytes index_;
};

// A container of the given pictures and extensions, in order.
inline Bytes MakeContainer(const std::vector<std::pair<Bytes, const char*>>& pictures) {
  TContainerBuilder b;
  for (const auto& [picture, ext] : pictures) b.Add(picture, ext);
  return b.Build();
}

}  // namespace show::test
