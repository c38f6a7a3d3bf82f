// cover_host.exe MONITOR...: the Windows saver's full-screen run
// (RunWin32FullScreen) over the monitors given as LEFT,TOP,WIDTH,HEIGHT,
// primary first, in place of the system's. Wine in Xvfb shows one monitor
// only, so the tests lay pretend monitors over it: the run makes the show's
// window and the black covers from them as it does from real ones. The show
// is a plain red engine, so that its window and the covers tell apart by
// their pixels. Exit code 0 when the run has ended, 100 for a bad argument.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "showsaver/engine/CbScreenSaver.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/host/Win32SaverForm.h"

namespace show {
namespace {

// An engine with no pictures on a red background.
class RedEngine : public TCbScreenSaver {
 public:
  RedEngine(TCanvas& c, const TRect& r, bool preview) : TCbScreenSaver(c, r, Settings(), preview) {}

 protected:
  TGraphic* GetImage(int32_t) override { return nullptr; }
  void GetSoundFileName(std::string& name) override { name.clear(); }

 private:
  static TSaverSettings Settings() {
    TSaverSettings s = ZeroSettings();
    s.Interval = 5;
    s.Effects[0] = 1;
    s.BackColor = 0x0000FF;  // TColor: red in the lowest byte
    return s;
  }
};

}  // namespace
}  // namespace show

int main(int argc, char** argv) {
  std::vector<show::TRect> monitors;
  for (int i = 1; i < argc; ++i) {
    int left = 0, top = 0, width = 0, height = 0;
    if (std::sscanf(argv[i], "%d,%d,%d,%d", &left, &top, &width, &height) != 4) return 100;
    monitors.push_back(show::Bounds(left, top, width, height));
  }
  if (monitors.empty()) return 100;
  show::SaverMode = show::smRun;
  try {
    show::RunWin32FullScreen(
        true, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
        [](show::TCanvas& canvas, const show::TRect& bounds, bool preview) -> show::TScreenSaverPtr<> {
          return show::MakeScreenSaver<show::RedEngine>(canvas, bounds, preview);
        },
        monitors);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
