// showrender: runs a show off-screen with a virtual clock and writes the
// window's picture after every tick (and, with --steps, after every drawing
// operation of a transition) as PNG files.
//
//   showrender SHOW --size WxH --ticks N -o DIR [--steps] [--preview] [--screen WxH]
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/Graphics.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"
#include "showsaver/engine/CaScreenSaverMain.h"

namespace {

using namespace show;

int Usage() {
  std::fprintf(stderr,
               "usage: showrender SHOW --size WxH --ticks N -o DIR [--steps] [--preview] [--screen WxH]\n"
               "  SHOW is the show's program file (FOLDER/NAME.scr) or any path with the show's base name.\n");
  return 2;
}

bool ParseSize(const char* text, int32_t& w, int32_t& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text, "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X') || a <= 0 || b <= 0 ||
      a > 16384 || b > 16384)
    return false;
  w = a;
  h = b;
  return true;
}

void WritePng(const TCanvas& canvas, const std::string& path) {
  cairo_surface_t* s = canvas.Surface().Cairo;
  if (!s) return;
  cairo_surface_flush(s);
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw Exception("cannot write " + path);
}

// Writes the window after every drawing operation of the current tick.
class StepWriter : public TCanvasObserver {
 public:
  StepWriter(const TCanvas& canvas, const std::string& dir) : canvas_(canvas), dir_(dir) {}
  void StartTick(int tick) {
    tick_ = tick;
    step_ = 0;
  }
  void Drawn(TDrawKind, const TRect&) override {
    if (tick_ == 0) return;  // the background fill of Start
    char name[64];
    std::snprintf(name, sizeof name, "/tick-%03d-step-%04d.png", tick_, ++step_);
    WritePng(canvas_, dir_ + name);
  }

 private:
  const TCanvas& canvas_;
  std::string dir_;
  int tick_ = 0;
  int step_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string showPath = argv[1], outDir;
  int32_t width = 0, height = 0, screenW = 1024, screenH = 768;
  long ticks = -1;
  bool steps = false, preview = false, screenGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--size" && hasValue) {
      if (!ParseSize(argv[++i], width, height)) return Usage();
    } else if (a == "--screen" && hasValue) {
      if (!ParseSize(argv[++i], screenW, screenH)) return Usage();
      screenGiven = true;
    } else if (a == "--ticks" && hasValue) {
      char* end = nullptr;
      ticks = std::strtol(argv[++i], &end, 10);
      if (*end || ticks < 0 || ticks > 100000) return Usage();
    } else if (a == "-o" && hasValue) {
      outDir = argv[++i];
    } else if (a == "--steps") {
      steps = true;
    } else if (a == "--preview") {
      preview = true;
    } else {
      return Usage();
    }
  }
  if (width == 0 || ticks < 0 || outDir.empty()) return Usage();
  if (!preview && screenGiven) return Usage();
  if (!preview) {
    screenW = width;
    screenH = height;
  }

  try {
    std::filesystem::create_directories(outDir);
    SetExeName(showPath.c_str());
    Screen() = TScreen{screenW, screenH};
    TManualClock clock;
    TTimerList timers(clock);
    TTimerList::SetDefault(&timers);

    TBitmap window;
    window.SetSize(width, height);
    StepWriter writer(window.Canvas(), outDir);
    if (steps) window.Canvas().SetObserver(&writer);

    TCbScreenSaver* engine = nullptr;
    try {
      engine = new TCaScreenSaverMain(window.Canvas(), Rect(0, 0, width, height), preview);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "showrender: cannot start the show: %s\n", e.what());
      return 1;
    }
    engine->Start();
    for (int tick = 1; tick <= ticks; ++tick) {
      const int64_t due = timers.NextDue();
      if (due < 0) break;  // halted
      clock.Set(due);
      writer.StartTick(tick);
      timers.FireDue();
      char name[32];
      std::snprintf(name, sizeof name, "/tick-%03d.png", tick);
      WritePng(window.Canvas(), outDir + name);
      std::printf("tick %d slot %d effect %d\n", tick, engine->SlideIndex(), engine->LastEffect());
      if (!engine->HaltMessage().empty()) {
        std::printf("halted in tick %d: %s\n", tick, engine->HaltMessage().c_str());
        break;
      }
    }
    std::fflush(stdout);
    engine->Stop();
    TTimerList::SetDefault(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "showrender: %s\n", e.what());
    return 1;
  }
  return 0;
}
