// One whole tick of the show at 1920 x 1080: choosing the slot, decoding a
// large JPEG slide from the container, fitting it into the frame, scaling
// the frame onto the window bitmap and running the transition.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace
