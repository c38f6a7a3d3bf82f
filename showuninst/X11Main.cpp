// showuninst: removes one installed show after the user confirms.
// Usage: showuninst <show name>

#include <cstdio>
#include <cstdlib>

#include "platform/SysUtils.h"
#include "platform/fltk/FltkDisplay.h"
#include "showuninst/RemoveShow.h"
#include "showuninst/uMain.h"

int main(int argc, char** argv) {
  show::SetExeName(argc > 0 ? argv[0] : nullptr);
  show::SetCommandLine(argc, argv);

  // Arguments that name no show (a name with a blank not quoted) are said
  // at once: the user is not asked to confirm a removal that cannot be.
  const show::TRemovalReport arguments = show::CheckShowArguments();
  if (arguments.Outcome != show::TRemovalReport::roRemoved) {
    if (show::OpenFltkDisplay()) show::ReportToUser(arguments.Text());
    else std::fprintf(stderr, "showuninst: %s\n", arguments.Text().c_str());
    return arguments.ExitCode();
  }

  // Without a display there is no one to ask: say so and remove nothing.
  if (!show::OpenFltkDisplay()) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "showuninst: cannot open display \"%s\": the confirmation needs an X display (set DISPLAY)\n",
                 name ? name : "");
    return 1;
  }

  show::TfrmMain frmMain;
  // The arguments are the show's name, not FLTK options: none go to FLTK.
  return frmMain.Execute();
}
