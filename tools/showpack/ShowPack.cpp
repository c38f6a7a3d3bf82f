// showpack: writes a show (settings file, image container, sound, program
// links) from its JSON description, reads a built show back, and makes a
// short background tune. See docs/showpack.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/showpack/MidiTune.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowInspect.h"
#include "tools/showpack/ShowSystem.h"

namespace {

using namespace show::pack;
namespace fs = std::filesystem;

// Goes to standard error with status 1 when no argument is given, and to standard output with
// status 0 for -h or --help; usage errors print it again after their message.
const char* const kUsage =
    "usage: showpack build SHOW.json -o FOLDER [--saver PATH] [--uninstaller PATH] [--register]\n"
    "                      [--max-size WxH] [--quality Q] [--setup [--windows FOLDER]]\n"
    "       showpack build PICTURES -o FOLDER [--name NAME] [--sort name|time]\n"
    "                      [--captions none|file-name|description] [other build options]\n"
    "         (PICTURES: a folder of JPEG, PNG, BMP, GIF, TIFF, WebP and HEIC files,\n"
    "          or a pattern such as 'photos/*.jpg')\n"
    "       showpack inspect NAME.epc [NAME.epi] [--json] [--extract DIR]\n"
    "       showpack tune OUT.mid\n";

// A mistake on the command line. main catches it before std::exception, so only these errors
// reprint the usage text, while any other failure prints its message alone.
struct EUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value after an option.
std::string Value(const std::vector<std::string>& args, size_t& i) {
  // An option given as the last argument has no value and is refused here rather than reading past
  // the end.
  if (i + 1 >= args.size()) throw EUsage(args[i] + " needs a value");
  // Moves i onto the value so the caller's loop steps past it: for {"-o", "out", "x"} with i = 0
  // this returns "out", leaves i at 1, and the loop goes on at "x".
  return args[++i];
}

// How to make the show the desktop's screen saver, for the user at a
// terminal (README, "Use it as your screen saver").
void PrintSaverLines(const std::vector<std::string>& written, std::ostream& out) {
  for (const std::string& f : written) {
    // Only written files whose name ends in ".scr", compared case by case, get the lines; other
    // outputs are skipped.
    if (f.size() < 4 || f.compare(f.size() - 4, 4, ".scr") != 0) continue;
    out << SaverUseLines(Utf8Of(fs::absolute(PathOf(f)).lexically_normal()));
  }
}

// "WxH" with both sides from 1 to 32767.
void ParseMaxSize(const std::string& v, TPhotoOptions& o) {
  int w = 0, h = 0;
  char rest = 0;
  // The trailing %c makes sscanf return 3 when anything follows the height, so "1920x1080" gives 2
  // and passes, "1920x1080p" gives 3 and "1920x" gives 1, and both fail.
  if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 32767 || h > 32767)
    throw EUsage("--max-size must be WIDTHxHEIGHT, such as 1920x1080");
  o.MaxWidth = w;
  o.MaxHeight = h;
}

int Build(const std::vector<std::string>& args) {
  TBuildOptions o;
  bool folderOption = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") o.OutDir = Value(args, i);
    else if (a == "--saver") o.Saver = Value(args, i);
    else if (a == "--uninstaller") o.Uninstaller = Value(args, i);
    else if (a == "--register") o.Register = true;
    else if (a == "--setup") o.Setup = true;
    else if (a == "--windows") o.WindowsPrograms = Value(args, i);
    else if (a == "--max-size") ParseMaxSize(Value(args, i), o.Photos);
    else if (a == "--quality") {
      const std::string v = Value(args, i);
      char* end = nullptr;
      const long q = std::strtol(v.c_str(), &end, 10);
      // The end pointer must reach the string's end: "80" passes, "80%" stops at '%' and fails. An
      // empty value is tested apart because strtol leaves end at its start, which is already the
      // terminator.
      if (v.empty() || *end || q < 1 || q > 100) throw EUsage("--quality must be a whole number from 1 to 100");
      o.Photos.Quality = static_cast<int>(q);
    } else if (a == "--name") {
      o.Name = Value(args, i);
      // Marked so these options can be refused once the input turns out to be a description file.
      folderOption = true;
    } else if (a == "--sort") {
      const std::string v = Value(args, i);
      if (v == "name") o.Sort = TSortBy::Name;
      else if (v == "time") o.Sort = TSortBy::Time;
      else throw EUsage("--sort must be name or time");
      folderOption = true;
    } else if (a == "--captions") {
      const std::string v = Value(args, i);
      if (v == "none") o.Captions = TCaptionFrom::NoCaptions;
      else if (v == "file-name") o.Captions = TCaptionFrom::FileName;
      else if (v == "description") o.Captions = TCaptionFrom::Description;
      else throw EUsage("--captions must be none, file-name or description");
      folderOption = true;
    } else if (a.size() > 1 && a[0] == '-') throw EUsage("unknown option " + a);
    else if (o.Description.empty()) o.Description = a;
    else throw EUsage("more than one description given");
  }
  if (o.Description.empty()) throw EUsage("no description given");
  if (o.OutDir.empty()) throw EUsage("no output folder given (-o FOLDER)");
  // Checked before the filesystem is touched, so usage errors come first.
  if (!o.WindowsPrograms.empty() && !o.Setup) throw EUsage("--windows goes with --setup");
  // A folder or a pattern of pictures in place of a description file.
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined has type not_found and is
  // refused below unless it is a pattern.
  const fs::file_status st = fs::status(PathOf(o.Description), ec);
  const bool exists = fs::exists(st);
  if (st.type() == fs::file_type::not_found && !IsPattern(o.Description))
    throw EShowPack(o.Description + ": there is no such file or folder");
  const bool isFile = exists && !fs::is_directory(st);
  o.FromFolder = !isFile && (IsPattern(o.Description) || fs::is_directory(st));
  if (folderOption && !o.FromFolder)
    throw EUsage("--name, --sort and --captions go with a folder of pictures; a description sets them itself");
  // Progress goes to standard error only when ErrorsToTerminal returns true for o.Terminal; notes
  // always go there.
  if (ErrorsToTerminal(o.Terminal)) o.Progress = &std::cerr;
  o.Notes = &std::cerr;
  RemoveTempFilesOnSignals();
  const std::vector<std::string> written = BuildShow(o);
  // The written paths go alone to standard output, one per line, apart from progress and notes on
  // standard error.
  for (const std::string& f : written) std::cout << f << "\n";
  // The lines for using the screen saver follow the progress stream, so without one they are not
  // printed.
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
  PrepareConsole();
  std::vector<std::string> args = ProgramArguments(argc, argv);
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? 1 : 0;
  }
  const std::string command = args[0];
  // The command is dropped so each subcommand's parser sees only its own arguments.
  args.erase(args.begin());
  try {
    if (command == "build") return Build(args);
    if (command == "inspect") return Inspect(args);
    if (command == "tune") return Tune(args);
    // Thrown as a usage error so the usage text follows the message.
    throw EUsage("unknown command " + command);
  } catch (const EUsage& e) {
    std::cerr << "showpack: " << e.what() << "\n" << kUsage;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "showpack: " << e.what() << "\n";
    return 1;
  }
}
