// TCaUnpack: a whole file in memory with a 15-byte signature at its start or
// its end. The base of the image container reader (CaUnpackImages).
#pragma once

#include <cstdint>
#include <string>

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

  // Copies the whole file into FData at its position (the start, for a new
  // object) and sets FDataSize to the file's length (its low 32 bits). The
  // file is open only meanwhile. Raises "Cannot open file ..." on failure.
  void LoadFromFile(const std::string& FileName);

  // Tests the first (AtStart) or the last 15 bytes of the data against the
  // signature, byte for byte; a NUL among them makes the test fail. Data of
  // fewer than 15 bytes never matches and nothing is read.
  bool HasSignature(bool AtStart);

  int32_t SignaturePos() const { return FSignaturePos; }
  uint32_t DataSize() const { return FDataSize; }
  const TMemoryStream& Data() const { return FData; }

 protected:
  int32_t FSignaturePos = 0;  // where HasSignature last compared
  TMemoryStream FData;        // the whole loaded file
  uint32_t FDataSize = 0;     // its length in bytes
};

}  // namespace show
