// A large JPEG slide fitted to a 1920 x 1080 screen: the container's way
// (GetImage, then StretchDraw, which decodes at a reduced scale) beside a
// plain full-size libjpeg-turbo decode of the same file, and the plain
// decode at each scale M/8 followed by the canvas's scaling, to see which
// scales pay off.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/JpegLib.h"
#include "platform/Stretch.h"
#include "samples/Pictures.h"
#include "showsaver/showfiles/CaUnpackImages.h"

using namespace show;

namespace {

constexpr int32_t kW = 6000, kH = 4000;
// 6000 x 4000 fitted into 1920 x 1080 keeps its 3:2 shape: 1620 x 1080.
constexpr TRect kFitted = {150, 0, 1770, 1080};

// A photograph-like picture: smooth gradients with fine texture, so that
// the entropy decoder has real work.
const test::Bytes& LargeJpeg() {
  static const test::Bytes jpeg = test::MakeJpeg(
      kW, kH,
      [](int32_t x, int32_t y) {
        uint32_t n = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
        n = (n >> 13 ^ n) * 0x5bd1e995u;
        const uint32_t grain = (n >> 24) & 0x1F;
        const uint32_t r = (x * 200 / kW + grain) & 0xFF, g = (y * 200 / kH + grain) & 0xFF;
        const uint32_t b = ((x + y) * 100 / (kW + kH) + 60 + grain) & 0xFF;
        return r << 16 | g << 8 | b;
      },
      test::TJpegKind::Baseline, 85);
  return jpeg;
}

// A container file holding the large JPEG as its one slide.
struct TTempFile {
  std::string Path;
  ~TTempFile() { std::remove(Path.c_str()); }
};

const std::string& ContainerFile() {
  static const TTempFile file{[] {
    const test::Bytes& jpeg = LargeJpeg();
    test::Bytes f(TCaUnpack::Signature, TCaUnpack::Signature + 15);
    f.insert(f.end(), jpeg.begin(), jpeg.end());
    const uint8_t index[18] = {0, 15, 0, 0, 0, 0, 0, 0, 0, '.', 'j', 'p', 'g', 0, 14, 0, 0, 0};
    f.insert(f.end(), index, index + sizeof index);
    const std::string p = "/tmp/bench_container_" + std::to_string(getpid()) + ".epi";
    FILE* out = std::fopen(p.c_str(), "wb");
    std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
    return p;
  }()};
  return file.Path;
}

void BM_GetImageFitted(benchmark::State& state) {
  TCaUnpackImages unpack;
  unpack.Open(ContainerFile());
  TBitmap screen;
  screen.SetSize(1920, 1080);
  for (auto _ : state) {
    TGraphic& g = unpack.GetImage(0);  // header only; pixels come with the draw
    screen.Canvas().StretchDraw(kFitted, g);
    benchmark::DoNotOptimize(screen.Pixel(960, 540));
  }
  state.SetLabel("decoded at " + std::to_string(unpack.JpegImage().ScaleFor(kFitted.Width(), kFitted.Height())) + "/8");
}
BENCHMARK(BM_GetImageFitted)->Unit(benchmark::kMillisecond);

// The plain library decode at scale num/8 into BGRX rows.
std::vector<uint32_t> PlainDecode(int num, int32_t& w, int32_t& h) {
  struct TJob {
    const test::Bytes& Jpeg;
    int Num;
    std::vector<uint32_t> Pixels;
  } job{LargeJpeg(), num, {}};
  TJpegDecompressor d;
  d.Guard(job, [](jpeg_decompress_struct& c, TJob& j) {
    jpeg_mem_src(&c, j.Jpeg.data(), j.Jpeg.size());
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRX;
    c.scale_num = static_cast<unsigned>(j.Num);
    c.scale_denom = 8;
    jpeg_start_decompress(&c);
  });
  w = static_cast<int32_t>(d.Info().output_width);
  h = static_cast<int32_t>(d.Info().output_height);
  job.Pixels.resize(static_cast<size_t>(w) * h);
  d.Guard(job, [](jpeg_decompress_struct& c, TJob& j) {
    const size_t w = c.output_width;
    while (c.output_scanline < c.output_height) {
      JSAMPROW row[1] = {reinterpret_cast<JSAMPROW>(j.Pixels.data() + static_cast<size_t>(c.output_scanline) * w)};
      jpeg_read_scanlines(&c, row, 1);
    }
    jpeg_finish_decompress(&c);
  });
  return job.Pixels;
}

void BM_PlainFullDecode(benchmark::State& state) {
  for (auto _ : state) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> p = PlainDecode(8, w, h);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_PlainFullDecode)->Unit(benchmark::kMillisecond);

// Decode at num/8, then the canvas's scaling into the fitted area.
void BM_PlainScaledDecodeAndFit(benchmark::State& state) {
  const int num = static_cast<int>(state.range(0));
  TBitmap screen;
  screen.SetSize(1920, 1080);
  int32_t w = 0, h = 0;
  for (auto _ : state) {
    std::vector<uint32_t> p = PlainDecode(num, w, h);
    StretchPixels(TPixelView{p.data(), w, h, w}, screen.Canvas().Surface(), kFitted);
    benchmark::DoNotOptimize(screen.Pixel(960, 540));
  }
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_PlainScaledDecodeAndFit)->DenseRange(2, 8, 1)->Unit(benchmark::kMillisecond);

}  // namespace
