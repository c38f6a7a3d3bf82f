#include "showuninst/RemoveShow.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Errno.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/SysUtils.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "showuninst/BaInstall.h"

namespace show {

#ifdef _WIN32
const char* const UninstallerName = "showuninst.exe";
#else
const char* const UninstallerName = "showuninst";
#endif

namespace {

bool IsPlainName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

#ifdef _WIN32
// A file that is no folder and that the system does not hide: hidden and
// system files are not the show's.
bool IsFileOrLink(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}
#else
// A plain file or a symbolic link (the entry itself, not what it points at).
bool IsFileOrLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}
#endif

// The sound extension of the show's settings file; empty when there is no
// readable settings file or the extension is not one the show could name.
std::string SoundExtension(const std::string& settingsFile) {
  if (!IsFileOrLink(settingsFile)) return {};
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

// Whether folder holds a program file of a show other than name.
#ifdef _WIN32
bool OtherShowBeside(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*.scr").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    // The system compares names without regard to case; "*.scr" also
    // matches the short names of longer extensions, hence the test of the end.
    const std::string file = entry.cFileName;
    if (LowerCase(file) != LowerCase(name + ".scr") && file.size() > 4 && LowerCase(file).ends_with(".scr") &&
        IsPlainName(file) && IsFileOrLink(folder + file))
      found = true;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}
#else
bool OtherShowBeside(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string file = entry->d_name;
    if (file != name + ".scr" && file.size() > 4 && file.ends_with(".scr") && IsPlainName(file) &&
        IsFileOrLink(folder + file))
      found = true;
  }
  ::closedir(dir);
  return found;
}
#endif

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
    if (IsFileOrLink(folder + file)) names.push_back(file);
  }
  return names;
}

int DeleteShowFile(const std::string& path) {
  // unlink removes a link, never its target, and fails on a folder that
  // took a collected name's place meanwhile; so does DeleteFileA.
#ifdef _WIN32
  return DeleteFileA(path.c_str()) ? 0 : ErrnoOf(GetLastError());
#else
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
#endif
}

TRemovalReport RemoveShowFiles(const TDeleteFile& deleteFile) {
  TRemovalReport report;
  if (ParamCount() != 1) {
    report.Outcome = TRemovalReport::roWrongArguments;
    return report;
  }
  report.Name = ParamStr(1);
  report.Folder = ExtractFilePath(ExeName());
  // A name with a separator, "..", a wildcard, or no name at all would reach
  // files and entries that are not the show's.
  if (!IsSafeShowName(report.Name)) {
    report.Outcome = TRemovalReport::roNotAShowName;
    return report;
  }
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
    report.Failures.push_back({folder + file, std::strerror(err)});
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

// What IsSafeShowName asks of a name, for the user.
#ifdef _WIN32
constexpr char kNameRule[] =
    "A show's name is not empty or \".\" and holds no \"/\", \"\\\", \":\", \"..\", \"*\", \"?\" or \"[\"";
#else
constexpr char kNameRule[] = "A show's name is not empty or \".\" and holds no \"/\", \"\\\", \"..\", \"*\", \"?\" or \"[\"";
#endif

}  // namespace

std::string TRemovalReport::Text() const {
  switch (Outcome) {
    case roRemoved:
      return {};
    case roWrongArguments:
      return "Nothing removed: showuninst takes the show's name as its only argument.\n"
             "Quote a name with blanks: showuninst \"My Show\"";
    case roNotAShowName:
      return "Nothing removed: \"" + Name + "\" is not a show's name.\n" + kNameRule + ".";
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

}  // namespace show
