#include "showuninst/BaInstall.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <sstream>

#include "platform/Registry.h"

namespace show {

const char* const UninstallKey = "Software/Microsoft/Windows/CurrentVersion/Uninstall/";
const char* const InstalledFilesValue = "InstalledFiles";

bool IsSafeShowName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
#ifdef _WIN32
  if (name.find(':') != std::string::npos) return false;
#endif
  return name.find_first_of(std::string("/\\*?[\0", 6)) == std::string::npos;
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

#ifndef _WIN32
namespace {

// Removes the folders of the uninstall key and of its parents while they are
// empty, deepest first, up to and including the registry's own folder.
void RemoveEmptyParents() {
  std::string path = RegistryFolder() + "/" + RootKeyName(HKEY_LOCAL_MACHINE) + "/" + UninstallKey;
  const std::string top = RegistryFolder();
  while (path.size() > top.size()) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    // rmdir removes only an empty folder: the first one in use ends the walk.
    if (::rmdir(path.c_str()) != 0) return;
    path.erase(path.rfind('/') + 1);
  }
}

}  // namespace
#endif

bool UninstallEntryExists(const std::string& name) {
  if (!IsSafeShowName(name)) return false;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  return reg.KeyExists(std::string(UninstallKey) + name);
}

std::string UninstallEntryPath(const std::string& name) {
#ifdef _WIN32
  std::string path = RootKeyName(HKEY_LOCAL_MACHINE) + "\\" + UninstallKey + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
#else
  return RegistryFolder() + "/" + RootKeyName(HKEY_LOCAL_MACHINE) + "/" + UninstallKey + name;
#endif
}

bool RemoveUninstallEntry(const std::string& name) {
  if (!IsSafeShowName(name)) return false;
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Only below the uninstall key: when it cannot be opened, nothing goes.
    if (reg.OpenKey(UninstallKey, true)) reg.DeleteKey(name);
  }
#ifndef _WIN32
  // The folder tree that stands in for the registry on Linux is tidied up;
  // the system registry keeps its keys.
  RemoveEmptyParents();
#endif
  // Whatever the deletion said: the entry is gone when no key of its name is
  // left (a missing entry is no failure).
  return !UninstallEntryExists(name);
}

}  // namespace show
