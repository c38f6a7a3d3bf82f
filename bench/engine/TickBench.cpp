// BM_Tick: one whole tick of the show at 1920 x 1080: choosing the slot,
// decoding a large JPEG slide from the container, fitting it into the
// frame, scaling the frame onto the window bitmap and running the
// transition.
// BM_TickToFirstStep/H/B: on a screen of H = 1080 or 2160 lines, the time
// from a slide's tick to the first step of its paced transition on the
// window, with the 24 MP slide composed in the tick (B = 0) or on the
// worker (B = 1, as the saver runs). Frames follow each other at once (the
// clock is the harness's), so the figure is the work between the two, not
// the wait for the next frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/Graphics.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"
#include "samples/Pictures.h"
#include "showsaver/engine/CaScreenSaverMain.h"

namespace {

using namespace show;

struct Show {
  std::filesystem::path dir;
  Show() {
    dir = std::filesystem::temp_directory_path() / ("bench_tick_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const test::Bytes jpeg = test::MakeJpeg(6000, 4000, [](int32_t x, int32_t y) {
      return static_cast<uint32_t>(((x * 255 / 6000) << 16) | ((y * 255 / 4000) << 8) | ((x ^ y) & 0xFF));
    });
    std::string epi = "ora light cabin";
    const uint32_t offset = static_cast<uint32_t>(epi.size());
    epi.append(jpeg.begin(), jpeg.end());
    std::string index(1, '\0');
    auto put32 = [&](std::string& s, uint32_t v) {
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put32(index, offset);
    put32(index, static_cast<uint32_t>(jpeg.size()));
    index.append(".jpg", 4);
    index.push_back('\0');
    epi += index;
    put32(epi, static_cast<uint32_t>(index.size()));
    FILE* f = std::fopen((dir / "Bench.epi").string().c_str(), "wb");
    std::fwrite(epi.data(), 1, epi.size(), f);
    std::fclose(f);
  }
  ~Show() { std::filesystem::remove_all(dir); }
  void Settings(int effect) const {
    TSaverSettings s = ZeroSettings();
    s.ImageCount = 1;
    s.Sequential = 1;
    s.FitToScreen = 1;
    s.Interval = 1;
    s.Effects[effect - 1] = 1;
    SaveSettingsFile((dir / "Bench.epc").string(), s);
  }
};

void BM_Tick(benchmark::State& state) {
  static Show show;
  const int effect = static_cast<int>(state.range(0));
  show.Settings(effect);
  SetExeName((show.dir / "Bench.scr").string().c_str());
  TManualClock clock;
  TTimerList timers(clock);
  TBitmap window;
  window.SetSize(1920, 1080);
  TShowContext context;
  context.ScreenSize = TScreen{1920, 1080};
  context.Timers = &timers;
  auto engine = MakeScreenSaver<TCaScreenSaverMain>(window.Canvas(), Rect(0, 0, 1920, 1080), false, false, context);
  engine->Start();
  for (auto _ : state) {
    clock.Set(timers.NextDue());
    timers.FireDue();
  }
  if (!engine->HaltMessage().empty()) state.SkipWithError(engine->HaltMessage().c_str());
  engine.reset();
}
BENCHMARK(BM_Tick)->Arg(1)->Arg(9)->Arg(13)->Arg(17)->Arg(19)->Unit(benchmark::kMillisecond);

// Told whether anything was drawn on the window.
class TSeen : public TCanvasObserver {
 public:
  void Drawn(TDrawKind, const TRect&) override { Seen = true; }
  bool Seen = false;
};

void BM_TickToFirstStep(benchmark::State& state) {
  static Show show;
  const int32_t h = static_cast<int32_t>(state.range(0)), w = h * 16 / 9;
  const bool background = state.range(1) != 0;
  show.Settings(9);
  SetExeName((show.dir / "Bench.scr").string().c_str());
  TManualClock clock;
  TTimerList timers(clock);
  TBitmap window;
  window.SetSize(w, h);
  TShowContext context;
  context.ScreenSize = TScreen{w, h};
  context.Timers = &timers;
  auto engine = MakeScreenSaver<TCaScreenSaverMain>(window.Canvas(), Rect(0, 0, w, h), false, false, context);
  engine->SetPacing({1000, background});
  engine->Start();
  auto fire = [&] {
    if (timers.NextDue() < 0) return false;
    clock.Set(timers.NextDue());
    timers.FireDue();
    return true;
  };
  // Until the slide stands, and the next one is composed ahead where it is.
  auto stand = [&] {
    while (engine->Busy() && fire()) {
    }
    while (engine->ComposingAhead()) std::this_thread::yield();
  };
  TSeen seen;
  window.Canvas().SetObserver(&seen);
  fire();  // the first tick, which nothing composed ahead of
  stand();
  for (auto _ : state) {
    stand();
    seen.Seen = false;
    const auto start = std::chrono::steady_clock::now();
    fire();  // the tick
    while (!seen.Seen && fire()) {
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  window.Canvas().SetObserver(nullptr);
  if (!engine->HaltMessage().empty()) state.SkipWithError(engine->HaltMessage().c_str());
  engine.reset();
}
BENCHMARK(BM_TickToFirstStep)
    ->Args({1080, 0})
    ->Args({1080, 1})
    ->Args({2160, 0})
    ->Args({2160, 1})
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
