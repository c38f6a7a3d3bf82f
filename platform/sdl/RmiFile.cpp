#include "platform/sdl/RmiFile.h"

#include <cstring>

namespace show {

namespace {

uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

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
  size_t pos = 12;
  while (file.size() - pos >= 8) {
    const uint8_t* chunk = file.data() + pos;
    const uint64_t size = ReadLE32(chunk + 4);
    const size_t remaining = file.size() - pos - 8;
    if (std::memcmp(chunk, "data", 4) == 0)
      return file.subspan(pos + 8, size < remaining ? size_t(size) : remaining);
    if (size > remaining) return std::nullopt;
    pos += 8 + size_t(size);
    if (size % 2 != 0) {
      if (pos == file.size()) return std::nullopt;
      ++pos;
    }
  }
  return std::nullopt;
}

}  // namespace show
