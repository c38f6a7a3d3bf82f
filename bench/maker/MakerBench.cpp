// showmaker's slide strip taking 300 camera photographs (4000 x 3000 JPEGs,
// a third of them portraits stored on their side with an EXIF orientation)
// in a window on a private X server, while the user browses: the selection
// moves on every 50 ms, scrolling the strip, as the thumbnails arrive.
//
// BM_AddPhotos reports:
// - blocked_max_ms: the longest the window's event loop went without a
//   turn, from the moment the slides are given to the strip (that call
//   included) until every thumbnail shows. The loop waits for at most 5 ms
//   when idle, so a figure of 5 ms means it never was held; the goal is
//   never more than 100 ms.
// - blocked_p99_ms: the 99th percentile of those gaps.
// - all_shown_s (the time reported): until the last thumbnail is drawn.
// - peak_rss_MB: the process's peak resident memory (VmHWM), and
//   added_rss_MB: how much of it came with the photographs.
//
// BM_AddPhotosToWindow adds the 255 a show holds to the maker's own window
// (AddPictures, as the file chooser gives them), where the preview also
// builds its copy of the show meanwhile; it reports the same figures, and
// preview_s: until the preview runs the show of all of them.
// The photographs are made once into $TMPDIR/showmaker-bench-photos (in a
// child process, so that making them does not count in the peak) and are
// read from the page cache.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "samples/Pictures.h"
#include "tests/showpack/PictureFiles.h"
#include "tests/support/TestSupport.h"
#include "tools/showmaker/MakerWindow.h"
#include "tools/showmaker/SlideStrip.h"

using namespace show;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 300;
constexpr int kDistinct = 6;  // the others are hard links to these
constexpr int32_t kW = 4000, kH = 3000;

// A photograph-like picture: gradients with fine grain, different for
// each seed (a camera's JPEG of 12 MP is 2 to 6 MB; these are 4 to 5).
pack::Bytes Photo(int seed, bool portrait) {
  const int32_t w = portrait ? kH : kW, h = portrait ? kW : kH;
  return test::MakeJpeg(
      w, h,
      [=](int32_t x, int32_t y) {
        uint32_t n = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y + seed) * 40503u;
        n = (n >> 13 ^ n) * 0x5bd1e995u;
        const uint32_t grain = (n >> 24) & 0x1F;
        const uint32_t r = (x * 200 / w + 20 * seed + grain) & 0xFF, g = (y * 200 / h + 20 + grain) & 0xFF;
        const uint32_t b = ((x + y) * 100 / (w + h) + 60 + grain) & 0xFF;
        return r << 16 | g << 8 | b;
      },
      test::TJpegKind::Baseline, 90);
}

std::string PhotoName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
  return name;
}

// The folder of photographs, made once.
std::string PhotoFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/showmaker-bench-photos";
  if (fs::exists(folder + "/complete")) return folder;
  const pid_t child = ::fork();
  if (child == 0) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kDistinct; ++i) {
      // Every third one a portrait the camera stored on its side.
      const bool portrait = i % 3 == 2;
      pack::Bytes jpeg = Photo(i, portrait);
      if (portrait) jpeg = test::WithExif(jpeg, 6);
      test::WriteFile(folder + "/" + PhotoName(i), jpeg);
    }
    for (int i = kDistinct; i < kPhotos; ++i)
      fs::create_hard_link(folder + "/" + PhotoName(i % kDistinct), folder + "/" + PhotoName(i));
    std::ofstream(folder + "/complete") << "ok\n";
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return folder;
}

// A figure of /proc/self/status in MB ("VmHWM", "VmRSS").
double StatusMB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
  return 0;
}

// Shows the window and lets its first drawing pass.
void ShowSettled(Fl_Window& win) {
  win.show();
  const auto mapped = Clock::now() + std::chrono::seconds(10);
  while (!win.shown() && Clock::now() < mapped) Fl::wait(0.01);
  for (int i = 0; i < 10; ++i) Fl::wait(0.01);
}

// The gaps between the loop's turns, the first from the start to the end of
// the call that gave the pictures.
class TLoopGaps {
 public:
  explicit TLoopGaps(Clock::time_point start) : last_(start) {}
  // A turn ended now; how long since the start.
  double Turn(Clock::time_point start) {
    const auto now = Clock::now();
    gaps_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
    return std::chrono::duration<double>(now - start).count();
  }
  void Report(benchmark::State& state, double rssBefore) const {
    std::vector<double> sorted = gaps_;
    std::sort(sorted.begin(), sorted.end());
    state.counters["blocked_max_ms"] = sorted.back();
    state.counters["blocked_p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["peak_rss_MB"] = StatusMB("VmHWM:");
    state.counters["added_rss_MB"] = StatusMB("VmHWM:") - rssBefore;
  }

 private:
  Clock::time_point last_;
  std::vector<double> gaps_;
};

// One private X server for the program: FLTK keeps its connection to the
// first for the life of the process. Empty, or why there is none.
std::string StartServer() {
  static std::unique_ptr<test::Xvfb> server;
  static std::string error;
  if (!server && error.empty()) {
    try {
      server = std::make_unique<test::Xvfb>(1280, 800);
      Fl::scheme("gtk+");
    } catch (const std::exception& e) {
      error = std::string("no private X server (Xvfb): ") + e.what();
    }
  }
  return error;
}

void BM_AddPhotos(benchmark::State& state) {
  const std::string folder = PhotoFolder();
  if (!fs::exists(folder + "/complete")) {
    state.SkipWithError(("cannot make the photographs in " + folder).c_str());
    return;
  }
  std::vector<maker::TStripItem> items;
  for (int i = 0; i < kPhotos; ++i)
    items.push_back({folder + "/" + PhotoName(i), PhotoName(i), i % 4 == 0 ? "A caption for the show" : ""});
  // Read once, so that every run finds them in the page cache.
  for (const auto& item : items) (void)test::ReadFile(item.Path).size();

  if (const std::string error = StartServer(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }

  for (auto _ : state) {
    // The strip as the maker's window holds it: a column of 376 pixels.
    auto win = std::make_unique<Fl_Double_Window>(980, 660, "bench");
    auto* strip = new maker::TSlideStrip(28, 94, 376, 420);
    win->end();
    ShowSettled(*win);
    const double rssBefore = StatusMB("VmRSS:");

    const auto start = Clock::now();
    TLoopGaps gaps(start);
    strip->SetSlides(items);
    gaps.Turn(start);
    auto nextMove = start + std::chrono::milliseconds(50);
    int selected = 0;
    const auto giveUp = start + std::chrono::minutes(5);
    bool allShown = false;
    while (Clock::now() < giveUp) {
      Fl::wait(0.005);
      gaps.Turn(start);
      const auto now = Clock::now();
      if (allShown) break;  // the turn that drew the last thumbnails is counted
      allShown = strip->Shown() == kPhotos;
      if (now >= nextMove) {
        // The user browses: on through the slides, and back to the top.
        selected = (selected + 2) % kPhotos;
        strip->Select(selected);
        nextMove = now + std::chrono::milliseconds(50);
      }
      if (allShown) strip->redraw();
    }
    Fl::flush();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!allShown) {
      state.SkipWithError("the thumbnails did not all arrive within 5 minutes");
      return;
    }
    int broken = 0;
    for (int i = 0; i < kPhotos; ++i) broken += strip->IsBroken(i) ? 1 : 0;
    state.SetIterationTime(seconds);
    gaps.Report(state, rssBefore);
    state.counters["all_shown_s"] = seconds;
    state.counters["per_photo_ms"] = seconds * 1000 / kPhotos;
    state.counters["decoded"] = static_cast<double>(strip->Thumbnails().Decoded());
    state.counters["broken"] = broken;
    win->hide();
    win.reset();
    Fl::wait(0.01);
  }
}
BENCHMARK(BM_AddPhotos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AddPhotosToWindow(benchmark::State& state) {
  const std::string folder = PhotoFolder();
  if (!fs::exists(folder + "/complete")) {
    state.SkipWithError(("cannot make the photographs in " + folder).c_str());
    return;
  }
  constexpr int kSlides = 255;
  std::vector<std::string> paths;
  for (int i = 0; i < kSlides; ++i) paths.push_back(folder + "/" + PhotoName(i));
  for (const auto& path : paths) (void)test::ReadFile(path).size();

  if (const std::string error = StartServer(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string data = fs::temp_directory_path().string() + "/showmaker-bench-data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);

  for (auto _ : state) {
    auto win = std::make_unique<maker::TMakerWindow>();
    win->AskSave = [](const std::string&) { return maker::TSaveAnswer::Discard; };
    ShowSettled(*win);
    const double rssBefore = StatusMB("VmRSS:");

    const auto start = Clock::now();
    TLoopGaps gaps(start);
    win->AddPictures(paths);
    gaps.Turn(start);
    double shownAt = 0, previewAt = 0;
    const auto giveUp = start + std::chrono::minutes(5);
    while (Clock::now() < giveUp && (shownAt == 0 || previewAt == 0)) {
      Fl::wait(0.005);
      const double at = gaps.Turn(start);
      if (shownAt == 0 && win->SlidePanel->Strip->Shown() == kSlides) shownAt = at;
      if (previewAt == 0 && win->Preview->State() == maker::TShowPreview::TState::Running && !win->Preview->Pending())
        previewAt = at;
    }
    if (shownAt == 0 || previewAt == 0) {
      state.SkipWithError("the thumbnails or the preview did not come within 5 minutes");
      return;
    }
    state.SetIterationTime(shownAt);
    gaps.Report(state, rssBefore);
    state.counters["all_shown_s"] = shownAt;
    state.counters["preview_s"] = previewAt;
    win->hide();
    win.reset();
    Fl::wait(0.01);
  }
  fs::remove_all(data);
}
BENCHMARK(BM_AddPhotosToWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
