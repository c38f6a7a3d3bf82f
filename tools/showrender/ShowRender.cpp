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
#include "platform/cairo/CairoSurface.h"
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
  cairo_surface_t* s = CairoOf(canvas.Surface());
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

// What the command line asks for.
struct TRenderOptions {
  std::string ShowPath, OutDir;
  int32_t Width = 0, Height = 0, ScreenW = 1024, ScreenH = 768;
  long Ticks = -1;
  bool Steps = false, Preview = false;
};

// False for a command line that does not say what to render.
bool ParseOptions(int argc, char** argv, TRenderOptions& o) {
  if (argc < 2) return false;
  o.ShowPath = argv[1];
  bool screenGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--size" && hasValue) {
      if (!ParseSize(argv[++i], o.Width, o.Height)) return false;
    } else if (a == "--screen" && hasValue) {
      if (!ParseSize(argv[++i], o.ScreenW, o.ScreenH)) return false;
      screenGiven = true;
    } else if (a == "--ticks" && hasValue) {
      char* end = nullptr;
      o.Ticks = std::strtol(argv[++i], &end, 10);
      if (*end || o.Ticks < 0 || o.Ticks > 100000) return false;
    } else if (a == "-o" && hasValue) {
      o.OutDir = argv[++i];
    } else if (a == "--steps") {
      o.Steps = true;
    } else if (a == "--preview") {
      o.Preview = true;
    } else {
      return false;
    }
  }
  if (o.Width == 0 || o.Ticks < 0 || o.OutDir.empty()) return false;
  if (!o.Preview && screenGiven) return false;
  if (!o.Preview) {
    o.ScreenW = o.Width;
    o.ScreenH = o.Height;
  }
  return true;
}

// A show has its settings file beside the path (the saver itself runs on an
// empty record without one; a tool says the path names no show).
void CheckIsShow(const std::string& showPath) {
  const std::string settings = ChangeFileExt(showPath, ".epc");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(settings, ec))
    throw Exception(showPath + " is not a show: its settings file " + settings + " is missing");
}

void Render(const TRenderOptions& o) {
  std::filesystem::create_directories(o.OutDir);
  SetExeName(o.ShowPath.c_str());
  TManualClock clock;
  // The engine's timers go into this list, run on the virtual clock.
  TTimerList timers(clock);

  TBitmap window;
  window.SetSize(o.Width, o.Height);
  StepWriter writer(window.Canvas(), o.OutDir);
  if (o.Steps) window.Canvas().SetObserver(&writer);

  // Stopped and released however the rendering ends.
  TScreenSaverPtr<> owner;
  try {
    TShowContext context;
    context.ScreenSize = TScreen{o.ScreenW, o.ScreenH};
    context.Timers = &timers;
    owner = MakeScreenSaver<TCaScreenSaverMain>(window.Canvas(), Rect(0, 0, o.Width, o.Height), o.Preview, false,
                                                context);
  } catch (const std::exception& e) {
    throw Exception(std::string("cannot start the show: ") + e.what());
  }
  TCbScreenSaver& engine = *owner;
  engine.Start();
  for (int tick = 1; tick <= o.Ticks; ++tick) {
    const int64_t due = timers.NextDue();
    if (due < 0) break;  // halted
    clock.Set(due);
    writer.StartTick(tick);
    timers.FireDue();
    char name[32];
    std::snprintf(name, sizeof name, "/tick-%03d.png", tick);
    WritePng(window.Canvas(), o.OutDir + name);
    std::printf("tick %d slot %d effect %d\n", tick, engine.SlideIndex(), engine.LastEffect());
    if (!engine.HaltMessage().empty()) {
      std::printf("halted in tick %d: %s\n", tick, engine.HaltMessage().c_str());
      break;
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  TRenderOptions options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  try {
    CheckIsShow(options.ShowPath);
    Render(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "showrender: %s\n", e.what());
    return 1;
  }
  return 0;
}
