// showuninst: removes one installed show after the user confirms.
// Usage: showuninst <show name>

#include <FL/Fl.H>

#include "platform/SysUtils.h"
#include "showuninst/uMain.h"

int main(int argc, char** argv) {
  show::SetExeName(argc > 0 ? argv[0] : nullptr);
  show::SetCommandLine(argc, argv);
  Fl_Window::default_xclass("showuninst");

  show::TfrmMain frmMain;
  // The arguments are the show's name, not FLTK options: none go to FLTK.
  frmMain.show();
  Fl::run();
  return 0;
}
