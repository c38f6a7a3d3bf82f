// showmaker: makes a show in a window; see docs/showmaker.md.
#include <FL/Fl.H>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tools/showmaker/MakerSystem.h"
#include "tools/showmaker/MakerWindow.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowSystem.h"

int main(int argc, char** argv) {
  // UTF-8 on both systems: on Windows from the system's wide command line,
  // so that a description's path may hold any character.
  const std::vector<std::string> args = show::pack::ProgramArguments(argc, argv);
  const bool help = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
  if (args.size() > 1 || help) {
    std::fprintf(help ? stdout : stderr, "usage: showmaker [SHOW.json]\n");
    return help ? 0 : 2;
  }
  // A build cut short by the end of the program leaves no temporary files.
  show::pack::RemoveTempFilesOnSignals();
  Fl::scheme("gtk+");
  Fl::visual(FL_DOUBLE | FL_RGB);
  show::maker::UseProgramIcon();
  // The music is heard as the show will play it.
  const std::unique_ptr<show::TSoundBackend> sound = show::maker::MakeSoundBackend();
  show::SetDefaultSoundBackend(sound.get());
  show::maker::TMakerWindow window;
  // The programs a built show is given lie beside this one. They are looked
  // up once, here: a build looks for them on its own thread, while the
  // process's own path may be pointed elsewhere for a moment (an engine
  // finds its show through it).
  const std::string own = show::pack::OwnFolder();
  if (!own.empty()) {
    window.Saver = own + show::pack::SaverProgram;
    window.Uninstaller = own + show::pack::UninstallerProgram;
  }
  window.show();
  // A show given is opened (with its autosave offered); without one, the
  // changes of a show never saved are offered back.
  if (args.size() == 1) window.OpenFile(args[0]);
  else window.OfferAutosave();
  int code = 0;
  try {
    code = Fl::run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "showmaker: %s\n", e.what());
    code = 1;
  }
  show::SetDefaultSoundBackend(nullptr);
  return code;
}
