// The saver's memory and start-up against the size of its container, and
// showpack's speed on real-size photographs.
//
// BM_SaverShow/N: `showsaver /s` on a 1280 x 720 Xvfb with a container of
// 10 MB, 1 GB or 2^31 + 3 bytes (the largest the saver addresses: its last
// four bytes start at position 2^31 - 1). Each holds up to 16 copies of one
// 6000 x 4000 photograph-like JPEG spread evenly over the file (the gaps
// between them are sparse), and slide 2 is the one at the far end. Reported:
// time from the program's start until the screen's centre shows the
// picture, and the peak resident memory (VmHWM) after four slides.
// BM_SaverPeak/H: `showsaver /s` on a screen of 1920 x 1080 (H = 1080) or
// 3840 x 2160 (H = 2160), a show of four such photographs one second apart;
// the same figures after eight seconds, and the screen's frame in MB.
// $SHOW_BENCH_SAVER names another build of the saver to run in the
// saver's benchmarks (an older one, to compare).
// BM_Feh/N: `feh -F -Z` on a folder of as many copies of the same JPEG.
// BM_Showpack/M: `showpack build` on a folder of 40 such photographs, as
// they are (M = 0) or with --max-size 1920x1080 (M = 1); BM_DjpegCjpeg: each
// of the 40 decoded by djpeg and encoded by cjpeg -quality 90, one after
// another.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "samples/Pictures.h"
#include "showsaver/showfiles/CaUnpack.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/TestSupport.h"

using namespace show;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kScreenW = 1280, kScreenH = 720;

// A photograph-like picture: smooth gradients with fine grain.
const test::Bytes& Photo() {
  static const test::Bytes jpeg = test::MakeJpeg(
      6000, 4000,
      [](int32_t x, int32_t y) {
        uint32_t n = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
        n = (n >> 13 ^ n) * 0x5bd1e995u;
        const uint32_t grain = (n >> 24) & 0x1F;
        const uint32_t r = (x * 200 / 6000 + 20 + grain) & 0xFF, g = (y * 200 / 4000 + 20 + grain) & 0xFF;
        const uint32_t b = ((x + y) * 100 / 10000 + 60 + grain) & 0xFF;
        return r << 16 | g << 8 | b;
      },
      test::TJpegKind::Baseline, 90);
  return jpeg;
}

const test::TempDir& Work() {
  static const test::TempDir dir;
  return dir;
}

void PutLe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t SizeFor(int64_t which) {
  return which == 0 ? 10'000'000ull : which == 1 ? 1'000'000'000ull : (uint64_t{1} << 31) + 3;
}

// The container's size for n copies of the photograph and nothing between.
uint64_t SizeOf(int n) { return 15 + n * Photo().size() + 4 + (1 + 13 * 16); }

// Writes NAME.epi (sparse between the pictures) and NAME.epc, links
// NAME.scr to the saver; returns the link and the number of pictures.
std::string MakeShow(const std::string& name, uint64_t size, int& count) {
  const test::Bytes& jpeg = Photo();
  const uint64_t room = size - 15 - 4 - (1 + 13 * 16);
  count = static_cast<int>(std::min<uint64_t>(16, room / jpeg.size()));
  const uint64_t stride = room / static_cast<uint64_t>(count);
  std::vector<uint32_t> offsets;
  for (int i = 0; i < count; ++i) offsets.push_back(static_cast<uint32_t>(15 + stride * static_cast<uint64_t>(i)));
  // Slide 2 is the picture at the far end.
  if (count > 2) std::swap(offsets[1], offsets.back());
  const std::string epi = Work().File(name + ".epi");
  const int fd = ::open(epi.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) std::abort();
  if (::pwrite(fd, TCaUnpack::Signature, 15, 0) != 15) std::abort();
  std::vector<uint8_t> index = {static_cast<uint8_t>(count)};
  for (uint32_t at : offsets) {
    if (::pwrite(fd, jpeg.data(), jpeg.size(), at) != static_cast<ssize_t>(jpeg.size())) std::abort();
    PutLe32(index, at);
    PutLe32(index, static_cast<uint32_t>(jpeg.size()));
    const char ext[5] = {'.', 'j', 'p', 'g', 0};
    index.insert(index.end(), ext, ext + 5);
  }
  PutLe32(index, static_cast<uint32_t>(index.size()));
  if (::pwrite(fd, index.data(), index.size(), static_cast<off_t>(size - index.size())) !=
      static_cast<ssize_t>(index.size()))
    std::abort();
  ::close(fd);

  TSaverSettings s = ZeroSettings();
  s.ImageCount = static_cast<uint8_t>(count);
  s.Sequential = 1;
  s.FitToScreen = 1;
  s.Interval = 1;  // no effect enabled: each picture comes in with one copy
  SaveSettingsFile(Work().File(name + ".epc"), s);
  const std::string scr = Work().File(name + ".scr");
  ::unlink(scr.c_str());
  const char* saver = std::getenv("SHOW_BENCH_SAVER");
  if (::symlink(saver && *saver ? saver : SHOWSAVER_EXE, scr.c_str()) != 0) std::abort();
  return scr;
}

// The colour at the centre of a screen of w x h.
uint32_t CentrePixel(Display* d, int w, int h) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), w / 2, h / 2, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0;
  const uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

long PeakRssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Starts the program, waits until the centre of the screen is no longer
// black, lets it run for `runFor`, and reports both figures; on a screen of
// w x h.
void RunAndMeasure(benchmark::State& state, const std::vector<std::string>& argv, double runFor,
                   int w = kScreenW, int h = kScreenH) {
  test::Xvfb xvfb(w, h);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    double first = -1;
    while (std::chrono::duration<double>(Clock::now() - start).count() < 60) {
      if (CentrePixel(d, w, h) != 0) {
        first = std::chrono::duration<double>(Clock::now() - start).count();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(runFor));
    const long rss = PeakRssKiB(pid);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    state.SetIterationTime(first);
    state.counters["first_picture_s"] = first;
    state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
  }
  state.counters["screen_frame_MB"] = w * h * 4 / 1048576.0;
  XCloseDisplay(d);
}

void BM_SaverShow(benchmark::State& state) {
  int count = 0;
  const uint64_t size = SizeFor(state.range(0));
  const std::string scr = MakeShow("Show" + std::to_string(state.range(0)), size, count);
  state.counters["container_MB"] = static_cast<double>(size) / 1e6;
  state.counters["pictures"] = count;
  RunAndMeasure(state, {scr, "/s"}, 4.0);
  ::unlink((Work().File("Show" + std::to_string(state.range(0)) + ".epi")).c_str());
}
BENCHMARK(BM_SaverShow)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaverPeak(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0)), w = h * 16 / 9;
  int count = 0;
  const std::string name = "Peak" + std::to_string(h);
  const std::string scr = MakeShow(name, SizeOf(4), count);
  state.counters["pictures"] = count;
  RunAndMeasure(state, {scr, "/s"}, 8.0, w, h);
  ::unlink((Work().File(name + ".epi")).c_str());
}
BENCHMARK(BM_SaverPeak)->Arg(1080)->Arg(2160)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_Feh(benchmark::State& state) {
  if (!Have("feh")) {
    state.SkipWithError("feh is not installed");
    return;
  }
  const uint64_t size = SizeFor(state.range(0));
  const uint64_t room = size - 15 - 4 - (1 + 13 * 16);
  const int count = static_cast<int>(std::min<uint64_t>(16, room / Photo().size()));
  const std::string folder = Work().File("feh" + std::to_string(state.range(0)));
  ::mkdir(folder.c_str(), 0755);
  test::WriteFile(folder + "/p00.jpg", Photo());
  for (int i = 1; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%02d.jpg", i);
    ::link((folder + "/p00.jpg").c_str(), (folder + name).c_str());
  }
  state.counters["pictures"] = count;
  RunAndMeasure(state, {"feh", "-F", "-Z", "-D", "1", folder}, 4.0);
}
BENCHMARK(BM_Feh)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- showpack ------------------------------------------------------------------

const std::string& PhotoFolder() {
  static const std::string folder = [] {
    const std::string f = Work().File("photos40");
    ::mkdir(f.c_str(), 0755);
    test::WriteFile(f + "/IMG_00.jpg", Photo());
    for (int i = 1; i < 40; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/IMG_%02d.jpg", i);
      ::link((f + "/IMG_00.jpg").c_str(), (f + name).c_str());
    }
    return f;
  }();
  return folder;
}

double Run(const std::string& cmd) {
  const auto start = Clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Throughput(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state) {
    const double s = Run(cmd);
    if (s < 0) {
      state.SkipWithError(("failed: " + cmd).c_str());
      return;
    }
    state.SetIterationTime(s);
    state.counters["pictures_per_s"] = 40 / s;
    state.counters["input_MB_per_s"] = 40.0 * static_cast<double>(Photo().size()) / 1e6 / s;
  }
}

void BM_Showpack(benchmark::State& state) {
  const std::string out = Work().File("packed");
  std::string cmd = std::string("'") + SHOWPACK_EXE + "' build '" + PhotoFolder() + "' -o '" + out +
                    "' --saver '" + SHOWSAVER_EXE + "' --uninstaller /bin/true";
  if (state.range(0)) cmd += " --max-size 1920x1080";
  Throughput(state, cmd + " >/dev/null");
  std::system(("rm -rf '" + out + "'").c_str());
}
BENCHMARK(BM_Showpack)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DjpegCjpeg(benchmark::State& state) {
  if (!Have("djpeg") || !Have("cjpeg")) {
    state.SkipWithError("djpeg and cjpeg are not installed (libjpeg-turbo-progs)");
    return;
  }
  const std::string cmd = "for f in '" + PhotoFolder() + "'/*.jpg; do djpeg \"$f\" | cjpeg -quality 90 >/dev/null; done";
  Throughput(state, cmd);
}
BENCHMARK(BM_DjpegCjpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
