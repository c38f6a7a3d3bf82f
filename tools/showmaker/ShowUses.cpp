#include "tools/showmaker/ShowUses.h"

namespace show::maker {

namespace {

// The file's name without its folder, a Windows path's folder ending at
// either separator.
std::string WindowsFileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

TShowUses ShowUsesFor(TSystem system, const std::string& scr, const std::string& setup) {
  if (system == TSystem::Linux)
    return {"The show is built. To show it when the desktop is idle, give its line to one of these:",
            pack::SaverUses(scr), scr};
  // Windows installs a screen saver from its own file; the setup does the
  // same with an entry to remove it, and is the one file to give others.
  const std::string name = WindowsFileName(scr);
  TShowUses out;
  out.Show = scr;
  if (setup.empty()) {
    out.Heading = "The show is built. To make it your screen saver, right-click " + name + " and choose Install:";
    out.Uses = {{"Right-click it and choose Install", scr}};
    return out;
  }
  out.Heading = "The show is built. To make it your screen saver, right-click " + name +
                " and choose Install, or run its setup " + WindowsFileName(setup) +
                " (the one file to give to others):";
  out.Uses = {{"Right-click it and choose Install", scr},
              {"Or run its setup, which also adds an entry to remove it", setup}};
  return out;
}

}  // namespace show::maker
