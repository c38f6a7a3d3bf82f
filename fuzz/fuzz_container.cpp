// Any bytes as an image container file: open it, then fetch and draw every
// one of the 256 entries. The system's own errors are expected; anything
// else (a crash, a sanitizer report, a stray exception) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/SysUtils.h"
#include "showsaver/showfiles/CaUnpackImages.h"

namespace {
const std::string& FilePath() {
  static const std::string path = "/tmp/fuzz_container_" + std::to_string(getpid()) + ".epi";
  return path;
}
// Pictures larger than this are only opened, not decoded: a hostile header
// may claim 65535 x 65535 for a JPEG that the library would then fill in,
// and 256 entries may all name the same large picture.
constexpr int64_t kMaxDrawnPixels = 1 << 18;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  show::TCaUnpackImages unpack;
  try {
    unpack.Open(FilePath());
  } catch (const show::Exception&) {
    return 0;
  }
  for (int32_t i = 0; i < 256; ++i) {
    try {
      show::TGraphic& g = unpack.GetImage(i);
      if (static_cast<int64_t>(g.Width()) * g.Height() > kMaxDrawnPixels) continue;
      for (int32_t div : {8, 1}) {  // a reduced draw first, then the full one
        const show::TPixelView v = g.PixelsFor(g.Width() / div, g.Height() / div);
        if (v.Bits && v.Width > 0 && v.Height > 0) {
          volatile uint32_t touch = v.At(0, 0) ^ v.At(v.Width - 1, v.Height - 1);
          (void)touch;
        }
      }
    } catch (const show::Exception&) {
    }
  }
  return 0;
}
