// Unwrapping the MIDI data of RIFF "RMID" files, over crafted byte arrays.
#include "platform/sdl/RmiFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace show {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the string's bytes into a byte vector; the string is taken as a std::string, so a literal
// passed in ends at its first NUL.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Little-endian, low byte first: 0x0000000E gives 0E 00 00 00.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Builds id, the payload size (not counting any pad byte) and the payload. An odd payload gets a
// zero pad byte unless pad is false, so "abc" yields 4 + 4 + 3 + 1 = 12 bytes. Without the pad,
// the next chunk's id starts one byte early.
Bytes Chunk(const std::string& id, const Bytes& payload, bool pad = true) {
  Bytes c = Cat({B(id), Le32(uint32_t(payload.size())), payload});
  if (pad && payload.size() % 2) c.push_back(0);
  return c;
}
// "RIFF", the size of what follows, "RMID", then the chunks.
Bytes Rmid(const Bytes& chunks) {
  // The RIFF size counts the "RMID" tag and the chunks but not the first eight bytes, so an empty
  // chunk list declares 4.
  return Cat({B("RIFF"), Le32(uint32_t(4 + chunks.size())), B("RMID"), chunks});
}

const Bytes Smf = B("MThd\0\0\0\6\0\0\0\1\0\x60");

// A null midi means RmidMidiData must reject the file. Otherwise it must return exactly these
// bytes.
struct Case {
  const char* name;
  Bytes file;
  std::optional<Bytes> midi;
};

std::vector<Case> Cases() {
  Bytes riffSizeWrong = Rmid(Chunk("data", Smf));
  riffSizeWrong[4] = 0xFF;  // larger than the file: not trusted
  // Dropping the last four bytes leaves the data chunk declaring more than the file holds, and the
  // case expects only what remains.
  Bytes truncated = Rmid(Chunk("data", Smf));
  truncated.resize(truncated.size() - 4);
  const Bytes odd = B("abc");
  return {
      {"data only", Rmid(Chunk("data", Smf)), Smf},
      {"after an odd-sized chunk and its pad byte", Rmid(Cat({Chunk("LIST", odd), Chunk("data", Smf)})), Smf},
      {"odd chunk without its pad byte", Rmid(Cat({Chunk("LIST", odd, false), Chunk("data", Smf)})), std::nullopt},
      {"first data chunk wins", Rmid(Cat({Chunk("data", Smf), Chunk("data", odd)})), Smf},
      {"empty data chunk", Rmid(Chunk("data", {})), Bytes{}},
      {"wrong RIFF size", riffSizeWrong, Smf},
      {"data cut to the bytes there are", truncated, Bytes(Smf.begin(), Smf.end() - 4)},
      {"no data chunk", Rmid(Chunk("DISP", odd)), std::nullopt},
      {"chunk overruns the file", Rmid(Cat({B("LIST"), Le32(1000), odd, Chunk("data", Smf)})), std::nullopt},
      {"chunk size near 4 GiB", Rmid(Cat({B("LIST"), Le32(0xFFFFFFFF), Chunk("data", Smf)})), std::nullopt},
      {"header only", Rmid({}), std::nullopt},
      {"half a chunk header", Cat({Rmid({}), B("data")}), std::nullopt},
      {"a WAVE file", Cat({B("RIFF"), Le32(4), B("WAVE"), Chunk("data", Smf)}), std::nullopt},
      {"a bare MIDI file", Smf, std::nullopt},
      {"empty", {}, std::nullopt},
  };
}

TEST(RmiFile, FindsTheMidiData) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto got = RmidMidiData(c.file);
    // Asserted, so a missing result is never dereferenced below.
    ASSERT_EQ(got.has_value(), c.midi.has_value());
    if (!got) continue;
    EXPECT_EQ(Bytes(got->begin(), got->end()), *c.midi);
    // A view into the file, not a copy.
    EXPECT_GE(got->data(), c.file.data());
    EXPECT_LE(got->data() + got->size(), c.file.data() + c.file.size());
  }
}

}  // namespace
}  // namespace show
