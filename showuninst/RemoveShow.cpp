#include "showuninst/RemoveShow.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/SysUtils.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "showuninst/BaInstall.h"

namespace show {

const char* const UninstallerName = "showuninst";

namespace {

bool IsPlainName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A plain file or a symbolic link (the entry itself, not what it points at).
bool IsFileOrLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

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

void RemoveShowFiles() {
  if (ParamCount() != 1) return;
  const std::string name = ParamStr(1);
  // A name with a separator, "..", a wildcard, or no name at all would reach
  // files and entries that are not the show's.
  if (!IsSafeShowName(name)) return;
  const std::string folder = ExtractFilePath(ExeName());
  const std::vector<std::string> names = CollectShowFiles(folder, name, RecordedFiles(name));
  // unlink removes a link, never its target, and fails on a folder that
  // took a collected name's place meanwhile.
  for (const std::string& file : names) ::unlink((folder + file).c_str());
  RemoveUninstallEntry(name);
}

}  // namespace show
