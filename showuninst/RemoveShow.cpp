#include "showuninst/RemoveShow.h"

#include <algorithm>
#include <cerrno>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "showuninst/BaInstall.h"

namespace show {

const std::string UninstallerName = std::string("showuninst") + ProgramExt;

namespace {

bool IsPlainName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The sound extension of the show's settings file; empty when there is no
// readable settings file or the extension is not one the show could name.
std::string SoundExtension(const std::string& settingsFile) {
  if (!IsPlainFile(settingsFile)) return {};
  TSaverSettings settings = ZeroSettings();
  try {
    LoadSettingsFile(settingsFile, settings);
  } catch (const std::exception&) {
    return {};
  }
  const std::string ext = FixedText(settings.SoundExt);
  if (ext.size() < 2 || ext[0] != '.' || !IsPlainName(ext.substr(1))) return {};
  return ext;
}

// Whether folder holds a program file of a show other than name. Names are
// compared as the system compares them (on Windows without regard to case).
bool OtherShowBeside(const std::string& folder, const std::string& name) {
  for (const std::string& file : ListFolder(folder))
    if (!SameFileName(file, name + ".scr") && file.size() > 4 && SameFileName(file.substr(file.size() - 4), ".scr") &&
        IsPlainName(file) && IsPlainFile(folder + file))
      return true;
  return false;
}

}  // namespace

std::vector<std::string> CollectShowFiles(const std::string& folder, const std::string& name,
                                          const std::vector<std::string>& extraFiles) {
  std::vector<std::string> names;
  if (folder.empty() || !IsPlainName(name)) return names;
  std::vector<std::string> candidates = {name + ".scr", name + ".epc", name + ".epi"};
  if (const std::string ext = SoundExtension(folder + name + ".epc"); !ext.empty()) candidates.push_back(name + ext);
  candidates.insert(candidates.end(), extraFiles.begin(), extraFiles.end());
  for (const std::string& file : candidates) {
    if (!IsPlainName(file) || std::find(names.begin(), names.end(), file) != names.end()) continue;
    if (file == UninstallerName && OtherShowBeside(folder, name)) continue;
    if (IsPlainFile(folder + file)) names.push_back(file);
  }
  return names;
}

// A folder that took a collected name's place meanwhile stays.
int DeleteShowFile(const std::string& path) { return RemoveFile(path); }

TRemovalReport CheckShowArguments() {
  TRemovalReport report;
  if (ParamCount() != 1) {
    report.Outcome = TRemovalReport::roWrongArguments;
    return report;
  }
  report.Name = ParamStr(1);
  report.Folder = ExtractFilePath(ExeName());
  // A name with a separator, "..", a wildcard, or no name at all would reach
  // files and entries that are not the show's.
  if (!IsSafeShowName(report.Name)) report.Outcome = TRemovalReport::roNotAShowName;
  return report;
}

TRemovalReport RemoveShowFiles(const TDeleteFile& deleteFile) {
  TRemovalReport report = CheckShowArguments();
  if (report.Outcome != TRemovalReport::roRemoved) return report;
  const std::string& name = report.Name;
  const std::string& folder = report.Folder;
  std::vector<std::string> names = CollectShowFiles(folder, name, RecordedFiles(name));
  const bool hadEntry = UninstallEntryExists(name);
  if (names.empty() && !hadEntry) {
    report.Outcome = TRemovalReport::roNothingToRemove;
    return report;
  }
  // The uninstaller goes last, and only with the rest of the show: the
  // entry's command needs it to try again.
  const auto self = std::find(names.begin(), names.end(), std::string(UninstallerName));
  const bool removeSelf = self != names.end();
  if (removeSelf) names.erase(self);
  auto remove = [&](const std::string& file) {
    const int err = deleteFile(folder + file);
    if (err == 0 || err == ENOENT) return true;  // gone, either way
    report.Failures.push_back({folder + file, SysErrorMessage(err)});
    return false;
  };
  for (const std::string& file : names)
    if (!remove(file)) report.FilesStay = true;
  if (report.FilesStay) {
    report.EntryKept = hadEntry;
  } else {
    if (removeSelf) remove(UninstallerName);
    report.EntryFailed = !RemoveUninstallEntry(name);
  }
  if (!report.Failures.empty() || report.EntryFailed)
    report.Outcome = TRemovalReport::roIncomplete;
  return report;
}

namespace {

// What IsSafeShowName asks of a name, for the user: the separators of
// every system, the system's own ones (on Windows ':'), "..", wildcards.
std::string NameRule() {
  std::string forbidden = "\"/\", \"\\\", ";
  for (const char* c = kPathDelimiters; *c; ++c)
    if (*c != '/' && *c != '\\') forbidden += std::string("\"") + *c + "\", ";
  return "A show's name is not empty or \".\" and holds no " + forbidden + "\"..\", \"*\", \"?\" or \"[\"";
}

}  // namespace

std::string TRemovalReport::Text() const {
  switch (Outcome) {
    case roRemoved:
      return {};
    case roWrongArguments:
      return "Nothing removed: showuninst takes the show's name as its only argument.\n"
             "Quote a name with blanks: showuninst \"My Show\"";
    case roNotAShowName:
      return "Nothing removed: \"" + Name + "\" is not a show's name.\n" + NameRule() + ".";
    case roNothingToRemove:
      return "Nothing to remove: there is no show named \"" + Name + "\" here:\nno file of it in " + Folder +
             " and no uninstall entry.";
    case roIncomplete:
      break;
  }
  std::string text = "The show \"" + Name + "\" could not be removed completely.";
  if (!Failures.empty()) {
    text += Failures.size() == 1 ? " This file stays:" : " These files stay:";
    for (const TFailure& f : Failures) text += "\n" + f.Path + ": " + f.Reason;
  }
  if (EntryKept)
    text += "\nIts uninstall entry stays, so that you can remove the show again once the files can be deleted.";
  else if (FilesStay)
    text += "\nRemove the show again once the files can be deleted.";
  else if (EntryFailed)
    text += "\nIts uninstall entry could not be removed: " + UninstallEntryPath(Name);
  else
    text += "\nThe rest of the show and its uninstall entry are removed: delete that file by hand.";
  return text;
}

int TRemovalReport::ExitCode() const {
  switch (Outcome) {
    case roRemoved: return 0;
    case roIncomplete: return 1;
    default: return 2;
  }
}

TRemovalAnswer RemoveShowAndAnswer(const TDeleteFile& deleteFile) {
  try {
    const TRemovalReport report = RemoveShowFiles(deleteFile);
    return {report.ExitCode(), report.Text()};
  } catch (const std::exception& e) {
    return {1, e.what()};
  }
}

}  // namespace show
