#include "showuninst/BaInstall.h"

#include <sstream>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "showsaver/showfiles/UninstallEntry.h"

namespace show {

bool IsSafeShowName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // The system's own separators too: on Windows ':' after a drive letter.
  return name.find_first_of(std::string("/\\*?[\0", 6) + kPathDelimiters) == std::string::npos;
}

std::vector<std::string> RecordedFiles(const std::string& name) {
  std::vector<std::string> files;
  if (!IsSafeShowName(name)) return files;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKey(std::string(UninstallKey) + name, false)) return files;
  std::istringstream lines(reg.ReadString(InstalledFilesValue));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) files.push_back(line);
  return files;
}

bool UninstallEntryExists(const std::string& name) {
  if (!IsSafeShowName(name)) return false;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  return reg.KeyExists(std::string(UninstallKey) + name);
}

std::string UninstallEntryPath(const std::string& name) {
  return KeyLocation(HKEY_LOCAL_MACHINE, std::string(UninstallKey) + name);
}

bool RemoveUninstallEntry(const std::string& name) {
  if (!IsSafeShowName(name)) return false;
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Only below the uninstall key: when it cannot be opened, nothing goes.
    if (reg.OpenKey(UninstallKey, true)) reg.DeleteKey(name);
  }
  // The folder tree that stands in for the registry on Linux is tidied up.
  RemoveEmptyKeys(HKEY_LOCAL_MACHINE, UninstallKey);
  // Whatever the deletion said: the entry is gone when no key of its name is
  // left (a missing entry is no failure).
  return !UninstallEntryExists(name);
}

}  // namespace show
