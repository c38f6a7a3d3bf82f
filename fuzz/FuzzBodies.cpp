#include "fuzz/FuzzBodies.h"

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Jpeg.h"
#include "platform/SysUtils.h"
#include "platform/sdl/RmiFile.h"
#include "showsaver/showfiles/CaUnpackImages.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showsetup/SetupPayload.h"

namespace show::fuzz {

namespace {

// Pictures larger than this are only opened, not decoded: a hostile header
// may claim 65535 x 65535 for a JPEG that the library would then fill in,
// and 256 entries may all name the same large picture.
constexpr int64_t kMaxDrawnPixels = 1 << 18;

// Draws the picture reduced first, then at its size, and touches the corners.
void Draw(TGraphic& g) {
  if (static_cast<int64_t>(g.Width()) * g.Height() > kMaxDrawnPixels) return;
  for (int32_t div : {8, 1}) {
    const TPixelView v = g.PixelsFor(g.Width() / div, g.Height() / div);
    if (v.Bits && v.Width > 0 && v.Height > 0) {
      volatile uint32_t touch = v.At(0, 0) ^ v.At(v.Width - 1, v.Height - 1);
      (void)touch;
    }
  }
}

}  // namespace

void Container(Input data) {
  TCaUnpackImages unpack;
  try {
    unpack.OpenMemory(Bytes(data.begin(), data.end()));
  } catch (const Exception&) {
    return;
  }
  for (int32_t i = 0; i < 256; ++i) {
    try {
      Draw(unpack.GetImage(i));
    } catch (const Exception&) {
    }
  }
}

void Index(Input data) {
  // The saver's reading: the signature, the index length and the index.
  TCaUnpackImages unpack;
  try {
    unpack.OpenMemory(Bytes(data.begin(), data.end()));
  } catch (const Exception&) {
  }
  // showpack's: every picture it finds lies in front of the index.
  try {
    const pack::TContainerIndex idx = pack::ReadContainerIndex(Bytes(data.begin(), data.end()), "fuzz");
    for (const pack::TContainerEntry& e : idx.Entries)
      if (e.Length > 0 && (e.Offset > data.size() || e.Length > data.size() - e.Offset)) __builtin_trap();
  } catch (const pack::EShowPack&) {
  }
}

void Bmp(Input data) {
  TMemoryStream stream;
  if (!data.empty()) stream.Write(data.data(), data.size());
  stream.SetPosition(0);
  TBitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
    Draw(bitmap);
  } catch (const Exception&) {
  }
}

void Jpeg(Input data) {
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromMemory(data.data(), data.size());
    Draw(jpeg);
  } catch (const Exception&) {
  }
}

void Rmi(Input data) {
  if (const auto midi = RmidMidiData(data)) {
    // The payload lies inside the file.
    if (!midi->empty() && (midi->data() < data.data() || midi->data() + midi->size() > data.data() + data.size()))
      __builtin_trap();
  }
}

void Description(Input data) {
  const pack::Json doc = pack::Json::parse(data.begin(), data.end(), nullptr, false);
  if (doc.is_discarded()) return;
  try {
    pack::ParseDescription(doc, "/nonexistent/");
  } catch (const pack::EShowPack&) {
  }
}

namespace {

// A fuzzer cannot forge the CRC-32 of the payload it changed, and would
// spend its time on the one check. So the trailer's CRC is made that of
// the bytes its offset and size point at; every other check stands.
void MatchPayloadCrc(Bytes& program) {
  if (program.size() < setup::kTrailerSize) return;
  const size_t trailerAt = program.size() - setup::kTrailerSize;
  const auto u64 = [&](size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | program[trailerAt + at + i];
    return v;
  };
  const uint64_t offset = u64(16), size = u64(24);
  if (offset > trailerAt || size != trailerAt - offset) return;
  const uint32_t crc = setup::Crc32(std::span<const uint8_t>(program).subspan(static_cast<size_t>(offset), static_cast<size_t>(size)));
  for (int i = 0; i < 4; ++i) program[trailerAt + 12 + i] = static_cast<uint8_t>(crc >> 8 * i);
}

}  // namespace

void Setup(Input data) {
  Bytes program(data.begin(), data.end());
  MatchPayloadCrc(program);
  try {
    const setup::TSetupPayload setup = setup::ReadSetupPayload(program);
    // What the installer writes from: names it may write under, bytes
    // inside the program.
    if (!setup::IsSetupShowName(setup.Info.Name)) __builtin_trap();
    for (const setup::TSetupFile& f : setup.Files) {
      if (!setup::IsSetupFileName(f.Name)) __builtin_trap();
      if (!f.Bytes.empty() && (f.Bytes.data() < program.data() ||
                               f.Bytes.data() + f.Bytes.size() > program.data() + program.size()))
        __builtin_trap();
    }
  } catch (const setup::ESetupDamaged&) {
  }
}

const std::vector<TTarget> Targets = {
    {"container", Container}, {"index", Index},             {"bmp", Bmp},     {"jpeg", Jpeg},
    {"rmi", Rmi},             {"description", Description}, {"setup", Setup},
};

}  // namespace show::fuzz
