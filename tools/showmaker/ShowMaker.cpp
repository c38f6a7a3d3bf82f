// showmaker: makes a show in a window; see docs/showmaker.md.
#include <FL/Fl.H>

#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/showmaker/MakerWindow.h"
#include "tools/showpack/ShowBuild.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: showmaker [SHOW.json]\n");
    return argc == 2 ? 0 : 2;
  }
  // A build cut short by the end of the program leaves no temporary files.
  show::pack::RemoveTempFilesOnSignals();
  Fl::scheme("gtk+");
  Fl::visual(FL_DOUBLE | FL_RGB);
  show::maker::TMakerWindow window;
  if (argc == 2) window.OpenFile(argv[1]);
  window.show();
  try {
    return Fl::run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "showmaker: %s\n", e.what());
    return 1;
  }
}
