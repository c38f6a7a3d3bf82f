#include "platform/sdl/RmiFile.h"

#include <cstring>

#include "platform/ByteReader.h"

namespace show {

bool IsRmid(std::span<const uint8_t> file) {
  return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
         std::memcmp(file.data() + 8, "RMID", 4) == 0;
}

// Layout (RIFF, Multimedia Programming Interface and Data Specifications 1.0):
//   "RIFF" u32le size "RMID", then chunks: id[4] u32le size payload[size],
//   each padded to an even length.
// The RIFF size is not trusted: writers of RMI files often get it wrong, so
// the chunks are walked over the bytes that are really there. A "data" chunk
// that claims more than remains is cut to what remains (a truncated file plays
// as far as it goes); any other chunk that overruns ends the search.
std::optional<std::span<const uint8_t>> RmidMidiData(std::span<const uint8_t> file) {
  if (!IsRmid(file)) return std::nullopt;
  TByteReader r(file);
  r.Seek(12);
  while (r.Has(8)) {
    const bool data = r.Match("data", 4);
    if (!data) r.Skip(4);
    const uint32_t size = r.U32();
    const size_t remaining = r.Remaining();
    if (data) return file.subspan(r.Pos(), size < remaining ? size_t{size} : remaining);
    // Chunks are padded to an even length.
    if (!r.Skip(size) || (size % 2 != 0 && !r.Skip(1))) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace show
