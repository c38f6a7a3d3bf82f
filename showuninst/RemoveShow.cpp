#include "showuninst/RemoveShow.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SysUtils.h"
#include "showuninst/BaInstall.h"

namespace show {

std::vector<std::string> CollectShowFiles(const std::string& folder, const std::string& name) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  const std::string prefix = name + ".";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName.empty() || entryName[0] == '.') continue;
    if (entryName.compare(0, prefix.size(), prefix) != 0) continue;
    // The entry itself, not what a link points at.
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) names.push_back(entryName);
  }
  ::closedir(dir);
  return names;
}

void RemoveShowFiles() {
  if (ParamCount() != 1) return;
  const std::string name = ParamStr(1);
  // A name with a separator, "..", a wildcard, or no name at all would reach
  // files and entries that are not the show's.
  if (!IsSafeShowName(name)) return;
  const std::string folder = ExtractFilePath(ExeName());
  const std::vector<std::string> names = CollectShowFiles(folder, name);
  // unlink removes a link, never its target, and fails on a folder that
  // took a collected name's place meanwhile.
  for (const std::string& file : names) ::unlink((folder + file).c_str());
  RemoveUninstallEntry(name);
}

}  // namespace show
