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
#include <string>
#include <vector>

#include "showsaver/host/SaverModes.h"
#include "showsaver/host/Win32SaverForm.h"
#include "tests/support/RedEngine.h"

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
          return show::MakeScreenSaver<show::test::RedEngine>(canvas, bounds, preview);
        },
        monitors);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
