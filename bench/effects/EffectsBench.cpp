// Speed of the twenty effects and of the scaling filter.
//
// Effects: a 1921 x 1081 picture onto a 1920 x 1080 in-memory surface, the
// engine's case on a full-HD screen. Beside each effect, its floor: the same
// number of bytes (the visible parts of all its operations) moved by plain
// memcpy of whole frames. Each effect reports the floor it measured and its
// ratio to it (x_floor).
//
// Stretch: the canvas's choice, our own filter (box pre-shrink + bilinear)
// and cairo's GOOD filter on the engine's every-tick 1920 x 1080 -> 1921 x 1081, a
// 3000 x 2000 photo onto the screen, and a frame into a 150 x 113 preview.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Stretch.h"
#ifndef _WIN32
#include "platform/cairo/CairoSurface.h"
#endif
#include "platform/SysUtils.h"
#include "showsaver/effects/CcTransition.h"

namespace show {
namespace {

constexpr int32_t kScreenW = 1920, kScreenH = 1080;

void Picture(TBitmap& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.ScanLine(y)[x] = static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF));
}

// Bytes that reach the surface: the visible part of every operation.
class TByteCounter : public TCanvasObserver {
 public:
  explicit TByteCounter(TRect clip) : clip_(clip) {}
  void Drawn(TDrawKind, const TRect& rect) override {
    const TRect r = Intersect(rect, clip_);
    if (!r.IsEmpty()) Bytes += static_cast<int64_t>(r.Width()) * r.Height() * 4;
  }
  int64_t Bytes = 0;

 private:
  TRect clip_;
};

// memcpy of `bytes` as whole frames (and a last part frame).
void MoveBytes(std::vector<uint32_t>& to, const std::vector<uint32_t>& from, int64_t bytes) {
  const int64_t frame = static_cast<int64_t>(from.size()) * 4;
  while (bytes > 0) {
    const int64_t n = std::min(bytes, frame);
    std::memcpy(to.data(), from.data(), static_cast<size_t>(n));
    benchmark::ClobberMemory();
    bytes -= n;
  }
}

struct TFixture {
  TBitmap Picture, Target;
  std::vector<uint32_t> From, To;
  TFixture() : From(static_cast<size_t>(kScreenW) * kScreenH, 0x123456), To(From.size()) {
    show::Picture(Picture, kScreenW + 1, kScreenH + 1);
    Target.SetSize(kScreenW, kScreenH);
  }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

int64_t EffectBytes(int32_t effect) {
  TFixture& f = Fixture();
  TByteCounter counter(f.Target.Canvas().ClipRect());
  f.Target.Canvas().SetObserver(&counter);
  RandSeed = 0;
  TCcTransition::Create()->Execute(f.Picture, f.Target.Canvas(), effect);
  f.Target.Canvas().SetObserver(nullptr);
  return counter.Bytes;
}

double FloorSeconds(int64_t bytes) {
  TFixture& f = Fixture();
  double best = 1e9;
  for (int rep = 0; rep < 7; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    MoveBytes(f.To, f.From, bytes);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_Effect(benchmark::State& state) {
  const int32_t effect = static_cast<int32_t>(state.range(0));
  TFixture& f = Fixture();
  const int64_t bytes = EffectBytes(effect);
  const double floor = FloorSeconds(bytes);
  const TCcTransitionPtr runner = TCcTransition::Create();
  for (auto _ : state) {
    RandSeed = 0;
    runner->Execute(f.Picture, f.Target.Canvas(), effect);
    benchmark::ClobberMemory();
  }
  state.SetLabel(EffectNames[effect - 1]);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["x_floor"] = benchmark::Counter(floor * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Effect)->DenseRange(1, 20)->Unit(benchmark::kMillisecond);

// The floor of each effect, as a benchmark of its own.
void BM_Floor(benchmark::State& state) {
  TFixture& f = Fixture();
  const int64_t bytes = EffectBytes(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) MoveBytes(f.To, f.From, bytes);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Floor)->DenseRange(1, 20)->Unit(benchmark::kMillisecond);

// ---- Stretch ------------------------------------------------------------

struct TStretchCase {
  int32_t SourceW, SourceH, DestW, DestH;
};
constexpr TStretchCase kStretch[] = {
    {1920, 1080, 1921, 1081},  // every tick of the engine
    {3000, 2000, 1920, 1080},  // a large photo onto the screen
    {1920, 1080, 150, 113},    // a frame into the preview
};

// Which filter: the canvas's choice, cairo GOOD always (not on Windows, where
// the surfaces have no cairo face), or our own code always (a surface without
// its native face).
enum TFilter { kCanvas, kCairo, kOwn };

template <TFilter Filter>
void BM_Stretch(benchmark::State& state) {
  const TStretchCase c = kStretch[state.range(0)];
  TBitmap source, target;
  Picture(source, c.SourceW, c.SourceH);
  target.SetSize(c.DestW, c.DestH);
  const TRect dest = Rect(0, 0, c.DestW, c.DestH);
  TSurface surface = target.Canvas().Surface();
  if (Filter == kOwn) surface.Native = nullptr;
  for (auto _ : state) {
#ifndef _WIN32
    if (Filter == kCairo)
      StretchPixelsCairo(source.View(), surface, dest);
    else
#endif
      StretchPixels(source.View(), surface, dest);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(c.SourceW) + "x" + std::to_string(c.SourceH) + " -> " + std::to_string(c.DestW) +
                 "x" + std::to_string(c.DestH));
}
BENCHMARK(BM_Stretch<kCanvas>)->Name("BM_Stretch/canvas")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stretch<kOwn>)->Name("BM_Stretch/own")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#ifndef _WIN32
BENCHMARK(BM_Stretch<kCairo>)->Name("BM_Stretch/cairo_good")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

// One plain copy of a 1920 x 1080 frame, the yardstick of the stretch.
void BM_FrameCopy(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) MoveBytes(f.To, f.From, static_cast<int64_t>(f.From.size()) * 4);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.From.size()) * 4);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace show
