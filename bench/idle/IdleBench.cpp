// BM_IdleWaiting/S: `showidle run` on a 640 x 480 Xvfb with a private
// session bus, waiting S seconds for an idle time it never reaches: its
// resident memory (goal: under 5 MB), the CPU time it takes and how often it
// is woken (context switches; goal: none) while it waits.
// BM_IdleToFirstPicture: the real show with an idle time of 2 s; the delay
// from the idle moment (the last input plus the idle time) to the slide on
// the screen.
#include <benchmark/benchmark.h>
// Xlib after gtest's headers, which the test kits bring.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/idle/IdleTestKit.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

using namespace test::idle;
namespace kit = test::kit;
using Clock = std::chrono::steady_clock;

// A field of /proc/PID/status, in its own unit (kB for memory).
long StatusField(int pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  return -1;
}

// User plus system CPU time, in clock ticks.
long CpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) stime = std::atol(f.c_str());
  }
  return utime + stime;
}

long Wakeups(int pid) {
  return StatusField(pid, "voluntary_ctxt_switches") + StatusField(pid, "nonvoluntary_ctxt_switches");
}

void BM_IdleWaiting(benchmark::State& state) {
  test::Xvfb xvfb(640, 480);
  PrivateBus bus;
  if (!bus.Ready()) {
    state.SkipWithError(bus.Why().c_str());
    return;
  }
  IdleSession session;
  StandInShow show(session.Dir());
  session.Choose(show.Path(), 3600);
  for (auto _ : state) {
    session.Start(bus.Address());
    if (!session.WaitForLog("idle from")) {
      state.SkipWithError(("the service did not start: " + session.Log()).c_str());
      return;
    }
    // Settled: the bus's name taken, the first status written.
    std::this_thread::sleep_for(1s);
    const int pid = session.Service().Pid();
    const long cpu0 = CpuTicks(pid), wake0 = Wakeups(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
    const double waited = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(waited);
    state.counters["rss_MB"] = StatusField(pid, "VmRSS") / 1024.0;
    state.counters["peak_rss_MB"] = StatusField(pid, "VmHWM") / 1024.0;
    state.counters["cpu_ms"] = (CpuTicks(pid) - cpu0) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    state.counters["wakeups"] = static_cast<double>(Wakeups(pid) - wake0);
    session.Service().Signal(SIGTERM);
    session.Service().WaitExit(5000ms);
  }
}
BENCHMARK(BM_IdleWaiting)->Arg(60)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_IdleToFirstPicture(benchmark::State& state) {
  constexpr int kW = 640, kH = 480, kIdle = 2;
  test::Xvfb xvfb(kW, kH);
  IdleSession session;
  const std::string show = kit::BuildShow(session.Dir(), "Quad");
  session.Choose(show, kIdle);
  Display* display = XOpenDisplay(nullptr);
  session.Start();
  if (!display || !session.WaitForLog("idle from")) {
    state.SkipWithError(("the service did not start: " + session.Log()).c_str());
    return;
  }
  int round = 0;
  for (auto _ : state) {
    // The input that the idle time counts from.
    test::Capture("xdotool mousemove_relative -- 1 1");
    const auto idleMoment = Clock::now() + std::chrono::seconds(kIdle);
    const bool shown =
        WaitFor([&] { return kit::ShowsSlide(display, DefaultRootWindow(display), 0, 0, kW, kH); }, 20000ms);
    const auto seen = Clock::now();
    if (!shown) {
      state.SkipWithError(("the slide did not come: " + session.Log()).c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(seen - idleMoment).count());
    test::Capture("xdotool mousemove_relative -- 1 1");
    session.WaitForLog("show ended", round++);
  }
  XCloseDisplay(display);
}
BENCHMARK(BM_IdleToFirstPicture)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace show
