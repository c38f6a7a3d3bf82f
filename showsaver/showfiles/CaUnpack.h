// TCaUnpack: a file with a 15-byte signature at its start or its end, read
// on demand. The base of the image container reader (CaUnpackImages).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"

namespace show {

class TCaUnpack {
 public:
  TCaUnpack() = default;
  virtual ~TCaUnpack() = default;
  TCaUnpack(const TCaUnpack&) = delete;
  TCaUnpack& operator=(const TCaUnpack&) = delete;

  // The signature every container carries.
  static constexpr char Signature[] = "ora light cabin";
  static constexpr uint32_t SignatureLength = 15;

  // Opens the file for reading and keeps it open (others denied write
  // access as far as advisory locks reach) until the object goes; sets
  // FDataSize to the file's length (its low 32 bits). Nothing is read yet.
  // Raises "Cannot open file ..." on failure.
  void LoadFromFile(const std::string& FileName);
  // The same over bytes in memory.
  void LoadFromMemory(std::vector<uint8_t> Bytes);

  // Tests the first (AtStart) or the last 15 bytes of the data against the
  // signature, byte for byte; a NUL among them makes the test fail. Data of
  // fewer than 15 bytes never matches and nothing is read.
  bool HasSignature(bool AtStart);

  int32_t SignaturePos() const { return FSignaturePos; }
  uint32_t DataSize() const { return FDataSize; }

 protected:
  // Positions are accepted from 0 to 2^31 - 1, as the reader has always
  // taken them; a larger one raises "Range check error".
  static void CheckPosition(int64_t Position);
  // Reads up to Count bytes at Position (after CheckPosition); a read past
  // the end of the data delivers only what is there, and a file that shrank
  // since it was opened delivers only what is left.
  size_t ReadData(int64_t Position, void* Buffer, size_t Count) const;
  // The end of the data as it can be read now: the length at opening, or
  // less when the file has shrunk since.
  uint64_t DataEnd() const;
  // Takes the data and its length.
  void Attach(std::shared_ptr<TByteSource> Data);

  int32_t FSignaturePos = 0;           // where HasSignature last compared
  std::shared_ptr<TByteSource> FData;  // the open file; null before loading
  uint64_t FFileSize = 0;              // its whole length when it was opened
  uint32_t FDataSize = 0;              // that length's low 32 bits
};

}  // namespace show
