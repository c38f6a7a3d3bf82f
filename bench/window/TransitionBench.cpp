// Paced transitions on a full-screen window of a private X server (Xvfb),
// and how fast a key ends the running program.
//
// BM_Transition/E: effect E with a one-second transition on a 1920 x 1080
// screen, the engine on the real window and event loop; BM_Transition2160/E
// the same on 3840 x 2160. Counters: requested and measured duration (from
// the start of the transition to its last frame on the window), the frames
// presented per second, and the share of one core the program used
// meanwhile (user + system time of this process; the server's own work is
// not in it).
//
// BM_WaylandTransition/E: effect E on Wayland, beside BM_Transition's X11
// figures (see below).
//
// BM_KeyToExit: the real showsaver in full-screen mode on a show of large
// JPEG photographs (so that decoding and scaling take a while), a key sent
// at a random moment (title, decoding, transition or pause), and the time
// until the process has ended. Counters: p50, p99 and max in milliseconds.
// BM_KeyToExit/RUNS/1: the same show with its container cut in half, so
// that the start fails and the error box is on the window when the key comes.
// signal:1: SIGTERM instead of the key, as an idle daemon ends the program.
#include <benchmark/benchmark.h>
// The sway session before Xlib: its test macros come from gtest, whose
// headers Xlib's macros (None, Bool) would break.
#include "tests/wayland/SwaySession.h"
// Xlib after the C++ headers that clash with its macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/wayland/WaylandApp.h"
#include "platform/wayland/WaylandWindow.h"
#include "platform/x11/X11App.h"
#include "platform/x11/X11Window.h"
#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/engine/CbScreenSaver.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kW = 1920, kH = 1080;
constexpr int32_t kRequestedMs = 1000;

// The private server, with a screen of w x h; a server of another size is
// ended first.
test::Xvfb& Server(int32_t w = kW, int32_t h = kH) {
  static std::unique_ptr<test::Xvfb> xvfb;
  static TScreen size{};
  if (!xvfb || size.Width != w || size.Height != h) {
    xvfb.reset();
    xvfb = std::make_unique<test::Xvfb>(w, h);
    size = TScreen{w, h};
  }
  return *xvfb;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// An engine whose one slide is a full-screen gradient in memory.
class TBenchEngine : public TCbScreenSaver {
 public:
  // Composed at the screen's size w x h; its timers run on the loop's list.
  TBenchEngine(TCanvas& canvas, const TRect& bounds, const TSaverSettings& s, int32_t w, int32_t h)
      : TCbScreenSaver(canvas, bounds, s, false, TShowContext{TScreen{w, h}}) {
    picture_.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        picture_.ScanLine(y)[x] = static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF));
  }
  TGraphic* GetImage(int32_t) override { return &picture_; }
  void GetSoundFileName(std::string& name) override { name.clear(); }

 private:
  TBitmap picture_;
};

// One round of the loop as TX11App::Run makes it: wait for input, a
// completion or the next timer, then events, timers and frames.
void LoopRound(TX11App& app) {
  TTimerList& timers = TTimerList::Default();
  const int64_t due = timers.NextDue();
  int timeout = 5;
  if (due >= 0) timeout = static_cast<int>(std::clamp<int64_t>(due - timers.Clock().NowMs(), 0, 5));
  pollfd p{ConnectionNumber(app.Dpy()), POLLIN, 0};
  if (timeout > 0 && !XPending(app.Dpy())) ::poll(&p, 1, timeout);
  app.ProcessMessages();
}

// The same round on Wayland: wait for the compositor (a frame callback, a
// release) or the next timer.
void LoopRound(TWaylandApp& app) {
  TTimerList& timers = TTimerList::Default();
  const int64_t due = timers.NextDue();
  int timeout = 5;
  if (due >= 0) timeout = static_cast<int>(std::clamp<int64_t>(due - timers.Clock().NowMs(), 0, 5));
  pollfd p{wl_display_get_fd(app.Display()), POLLIN, 0};
  if (timeout > 0) ::poll(&p, 1, timeout);
  app.ProcessMessages();
}

// Effect state.range(0) with a one-second transition on window (w x h, shown)
// under app's loop: the counters of the file's head.
template <class TApp, class TWindow>
void TimeTransition(benchmark::State& state, TApp& app, TWindow& window, int32_t w, int32_t h) {
  const int effect = static_cast<int>(state.range(0));
  double measuredMs = 0, fps = 0, cpu = 0;
  TSaverSettings s = ZeroSettings();
  s.ImageCount = 1;
  s.Sequential = 1;
  s.FitToScreen = 1;
  s.Interval = 60;
  s.Effects[effect - 1] = 1;
  auto engine = MakeScreenSaver<TBenchEngine>(window.Canvas(), window.BoundsRect(), s, w, h);
  engine->SetPacing({kRequestedMs, false});
  for (auto _ : state) {
    engine->Start();
    // The tick composes and begins the transition; it is running from the
    // end of that round on.
    while (!engine->Busy()) LoopRound(app);
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    const int64_t framesStart = window.FramesPresented();
    Clock::time_point lastFrame = start;
    int64_t frames = framesStart;
    while (engine->Busy() || window.FrameInFlight()) {
      LoopRound(app);
      if (window.FramesPresented() != frames) {
        frames = window.FramesPresented();
        lastFrame = Clock::now();
      }
    }
    const double wall = Seconds(lastFrame - start);
    measuredMs = wall * 1000;
    fps = (frames - framesStart) / wall;
    cpu = (CpuSeconds() - cpuStart) / wall;
  }
  engine.reset();
  state.counters["requested_ms"] = kRequestedMs;
  state.counters["measured_ms"] = measuredMs;
  state.counters["error_pct"] = (measuredMs - kRequestedMs) * 100.0 / kRequestedMs;
  state.counters["fps"] = fps;
  state.counters["cpu_share"] = cpu;
}

void RunTransition(benchmark::State& state, int32_t w, int32_t h) {
  Server(w, h);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no display");
    return;
  }
  {
    TX11App app(d);
    TX11Window window(app, DefaultRootWindow(d), Bounds(0, 0, w, h), TX11WindowKind::FullScreen);
    window.Show();
    TimeTransition(state, app, window, w, h);
  }
  XCloseDisplay(d);
}

void BM_Transition(benchmark::State& state) { RunTransition(state, kW, kH); }
BENCHMARK(BM_Transition)->DenseRange(1, 20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Transition2160(benchmark::State& state) { RunTransition(state, 3840, 2160); }
BENCHMARK(BM_Transition2160)->DenseRange(1, 20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// BM_WaylandTransition/E: the same on a layer-shell surface over the one
// 1920 x 1080 output of a private headless sway (pixman renderer, a 60 Hz
// output), frames going out on its frame callbacks.
void BM_WaylandTransition(benchmark::State& state) {
  static std::unique_ptr<test::SwaySession> sway;
  if (!sway) sway = std::make_unique<test::SwaySession>(kW, kH);
  if (!sway->Ready()) {
    state.SkipWithError(("no headless sway: " + sway->Why()).c_str());
    return;
  }
  ::setenv("WAYLAND_DISPLAY", sway->DisplayPath().c_str(), 1);
  TWaylandApp app;
  const std::vector<TWaylandOutput*> outputs = app.Outputs();
  if (outputs.empty() || !app.HasLayerShell()) {
    state.SkipWithError("the compositor has no output or no layer-shell");
    return;
  }
  TWaylandWindow window(app, *outputs.front(), Bounds(0, 0, kW, kH));
  window.Show();
  const auto give_up = Clock::now() + std::chrono::seconds(5);
  while (!window.Configured() && Clock::now() < give_up) LoopRound(app);
  TimeTransition(state, app, window, kW, kH);
}
BENCHMARK(BM_WaylandTransition)->DenseRange(1, 20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A show of four 6000 x 4000 photographs, every effect, one second apart,
// with its title screen; NAME.scr is a link to the program. damaged: the
// container cut in half, index and all.
std::string WriteShow(const test::TempDir& dir, bool damaged) {
  TSaverSettings s = ZeroSettings();
  s.ImageCount = 4;
  s.Sequential = 1;
  s.FitToScreen = 1;
  s.ShowTitle = 1;
  s.Interval = 1;
  for (auto& e : s.Effects) e = 1;
  std::snprintf(s.Name, sizeof s.Name, "Latency");
  SaveSettingsFile(dir.File("Show.epc"), s);
  std::vector<std::pair<test::Bytes, const char*>> pictures;
  for (int i = 0; i < 4; ++i)
    pictures.push_back({test::MakeJpeg(6000, 4000,
                                       [i](int32_t x, int32_t y) {
                                         return static_cast<uint32_t>(((x / 7 + i * 40) & 0xFF) << 16 |
                                                                      ((y / 5) & 0xFF) << 8 | ((x ^ y) & 0xFF));
                                       }),
                        ".jpg"});
  test::Bytes container = test::MakeContainer(pictures);
  if (damaged) container.resize(container.size() / 2);
  test::WriteFile(dir.File("Show.epi"), container);
  std::filesystem::create_symlink(SHOWSAVER_EXE, dir.File("Show.scr"));
  return dir.File("Show.scr");
}

// The show's window, once it is mapped: the top-level window of class
// "showsaver".
Window SaverWindow(Display* d) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n; ++i) {
    XClassHint hint{};
    if (XGetClassHint(d, children[i], &hint)) {
      if (hint.res_class && std::string(hint.res_class) == "showsaver") {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) found = children[i];
      }
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

void BM_KeyToExit(benchmark::State& state) {
  Server();
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no display");
    return;
  }
  test::TempDir dir;
  const std::string scr = WriteShow(dir, state.range(1) != 0);
  std::mt19937 rng(16);
  std::uniform_int_distribution<int> delayMs(0, 6000);
  std::vector<double> latencies;
  const int runs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int run = 0; run < runs; ++run) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::setenv("SHOWSAVER_TRANSITION_MS", "1000", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(scr.c_str(), scr.c_str(), "/s", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      Window w = 0;
      const auto give_up = Clock::now() + std::chrono::seconds(10);
      while (!(w = SaverWindow(d)) && Clock::now() < give_up) usleep(2000);
      usleep(static_cast<useconds_t>(delayMs(rng)) * 1000);
      XEvent key{};
      key.xkey.type = KeyPress;
      key.xkey.window = w;
      key.xkey.root = DefaultRootWindow(d);
      key.xkey.keycode = XKeysymToKeycode(d, XK_space);
      key.xkey.same_screen = True;
      const auto sent = Clock::now();
      if (state.range(2)) {
        ::kill(pid, SIGTERM);
      } else {
        XSendEvent(d, w, False, KeyPressMask, &key);
        XFlush(d);
      }
      int status = 0;
      while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() - sent > std::chrono::seconds(5)) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          break;
        }
        usleep(500);
      }
      latencies.push_back(Seconds(Clock::now() - sent) * 1000);
    }
  }
  XCloseDisplay(d);
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = latencies.back();
  state.counters["runs"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_KeyToExit)
    ->Args({60, 0, 0})
    ->Args({30, 1, 0})
    ->Args({30, 0, 1})
    ->ArgNames({"runs", "damaged", "signal"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace show
