#include "showsaver/showfiles/CaUnpack.h"

#include <algorithm>
#include <cstring>

#include "platform/SysUtils.h"

namespace show {

void TCaUnpack::LoadFromFile(const std::string& FileName) {
  // The file stays open for the pictures, which are read when they are
  // wanted: memory and start-up do not grow with the container.
  Attach(std::make_shared<TFileStream>(FileName, TFileStream::fmOpenRead));
}

void TCaUnpack::LoadFromMemory(std::vector<uint8_t> Bytes) {
  Attach(std::make_shared<TMemorySource>(std::move(Bytes)));
}

void TCaUnpack::Attach(std::shared_ptr<TByteSource> Data) {
  FData = std::move(Data);
  FFileSize = static_cast<uint64_t>(std::max<int64_t>(FData->Size(), 0));
  FDataSize = static_cast<uint32_t>(FFileSize);
}

void TCaUnpack::CheckPosition(int64_t Position) {
  if (Position < 0 || Position > 0x7FFFFFFF) RaiseRangeError();
}

uint64_t TCaUnpack::DataEnd() const {
  if (!FData) return 0;
  const int64_t now = FData->Size();
  return std::min<uint64_t>(FFileSize, static_cast<uint64_t>(std::max<int64_t>(now, 0)));
}

size_t TCaUnpack::ReadData(int64_t Position, void* Buffer, size_t Count) const {
  CheckPosition(Position);
  const uint64_t end = DataEnd();
  const auto pos = static_cast<uint64_t>(Position);
  if (pos >= end) return 0;
  return FData->ReadAt(pos, Buffer, static_cast<size_t>(std::min<uint64_t>(Count, end - pos)));
}

bool TCaUnpack::HasSignature(bool AtStart) {
  char buffer[SignatureLength + 1] = {};
  FSignaturePos = AtStart ? 0 : static_cast<int32_t>(FDataSize - SignatureLength);
  if (FDataSize < SignatureLength) return false;
  // The position of the last 15 bytes, as an unsigned value.
  ReadData(AtStart ? 0 : int64_t{FDataSize - SignatureLength}, buffer, SignatureLength);
  // Up to the first NUL: the 16th byte is always one.
  return std::strcmp(buffer, Signature) == 0;
}

}  // namespace show
