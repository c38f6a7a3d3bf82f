#include "showuninst/RemoveShow.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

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

void RemoveShowFiles() {
  if (ParamCount() != 1) return;
  const std::string name = ParamStr(1);
  // A name with a separator, "..", a wildcard, or no name at all would reach
  // files and entries that are not the show's.
  if (!IsSafeShowName(name)) return;
  const std::string folder = ExtractFilePath(ExeName());
  const std::vector<std::string> names = CollectShowFiles(folder, name, RecordedFiles(name));
  // unlink removes a link, never its target, and fails on a folder that
  // took a collected name's place meanwhile; so does DeleteFileA.
  for (const std::string& file : names) {
#ifdef _WIN32
    DeleteFileA((folder + file).c_str());
#else
    ::unlink((folder + file).c_str());
#endif
  }
  RemoveUninstallEntry(name);
}

}  // namespace show
