#include "showsaver/showfiles/CaUnpack.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace show {

void TCaUnpack::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, TFileStream::fmOpenRead);
  const int64_t size = file.Size();
  FDataSize = static_cast<uint32_t>(size);
  // Copy in blocks so that a file that shrinks while it is read gives what
  // was there instead of a block of zeros.
  std::vector<uint8_t> block(static_cast<size_t>(std::clamp<int64_t>(size, 4096, int64_t{1} << 20)));
  for (;;) {
    const size_t n = file.Read(block.data(), block.size());
    if (n == 0) break;
    FData.Write(block.data(), n);
  }
}

bool TCaUnpack::HasSignature(bool AtStart) {
  char buffer[SignatureLength + 1] = {};
  FSignaturePos = AtStart ? 0 : static_cast<int32_t>(FDataSize - SignatureLength);
  if (FDataSize < SignatureLength) return false;
  // The position of the last 15 bytes, as an unsigned value.
  FData.SetPosition(AtStart ? 0 : int64_t{FDataSize - SignatureLength});
  FData.Read(buffer, SignatureLength);
  // Up to the first NUL: the 16th byte is always one.
  return std::strcmp(buffer, Signature) == 0;
}

}  // namespace show
