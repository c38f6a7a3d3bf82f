// showpack: writes a show (settings file, image container, sound, program
// links) from its JSON description, reads a built show back, and makes a
// short background tune. See docs/showpack.md.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/showpack/MidiTune.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowInspect.h"

namespace {

using namespace show::pack;

const char* const kUsage =
    "usage: showpack build SHOW.json -o FOLDER [--saver PATH] [--uninstaller PATH] [--register]\n"
    "       showpack inspect NAME.epc [NAME.epi] [--json] [--extract DIR]\n"
    "       showpack tune OUT.mid\n";

struct EUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value after an option.
std::string Value(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw EUsage(args[i] + " needs a value");
  return args[++i];
}

// The command lines that make the show the desktop's screen saver, for the
// user at a terminal to paste (README, "Use it as your screen saver").
void PrintSaverLines(const std::vector<std::string>& written, std::ostream& out) {
  for (const std::string& f : written) {
    if (f.size() < 4 || f.compare(f.size() - 4, 4, ".scr") != 0) continue;
    const std::string scr = std::filesystem::absolute(f).lexically_normal().string();
    out << "showpack: to show it when the desktop is idle:\n"
        << "  xscreensaver, a programs: line:  " << scr << " -root\n"
        << "  xss-lock or xautolock command:   " << scr << " /s\n";
  }
}

int Build(const std::vector<std::string>& args) {
  TBuildOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") o.OutDir = Value(args, i);
    else if (a == "--saver") o.Saver = Value(args, i);
    else if (a == "--uninstaller") o.Uninstaller = Value(args, i);
    else if (a == "--register") o.Register = true;
    else if (a.size() > 1 && a[0] == '-') throw EUsage("unknown option " + a);
    else if (o.Description.empty()) o.Description = a;
    else throw EUsage("more than one description given");
  }
  if (o.Description.empty()) throw EUsage("no description given");
  if (o.OutDir.empty()) throw EUsage("no output folder given (-o FOLDER)");
  if (::isatty(STDERR_FILENO)) o.Progress = &std::cerr;
  RemoveTempFilesOnSignals();
  const std::vector<std::string> written = BuildShow(o);
  for (const std::string& f : written) std::cout << f << "\n";
  if (o.Progress) PrintSaverLines(written, *o.Progress);
  return 0;
}

int Inspect(const std::vector<std::string>& args) {
  TInspectOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") o.AsJson = true;
    else if (a == "--extract") o.ExtractDir = Value(args, i);
    else if (a.size() > 1 && a[0] == '-') throw EUsage("unknown option " + a);
    else if (o.Settings.empty()) o.Settings = a;
    else if (o.Container.empty()) o.Container = a;
    else throw EUsage("too many files given");
  }
  if (o.Settings.empty()) throw EUsage("no settings file given");
  InspectShow(o, std::cout);
  return 0;
}

int Tune(const std::vector<std::string>& args) {
  if (args.size() != 1) throw EUsage("tune needs exactly one output file");
  WriteTune(args[0]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? 1 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  try {
    if (command == "build") return Build(args);
    if (command == "inspect") return Inspect(args);
    if (command == "tune") return Tune(args);
    throw EUsage("unknown command " + command);
  } catch (const EUsage& e) {
    std::cerr << "showpack: " << e.what() << "\n" << kUsage;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "showpack: " << e.what() << "\n";
    return 1;
  }
}
