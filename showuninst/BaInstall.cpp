#include "showuninst/BaInstall.h"

#include <cstring>
#include <optional>
#include <sstream>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "showsaver/showfiles/UninstallEntry.h"

namespace show {

namespace {

// The value of an installer's entry that names the show's folder.
constexpr char kInstallLocation[] = "InstallLocation";

std::string WithoutLastSeparators(std::string path) {
  while (path.size() > 1 && std::strchr(kPathDelimiters, path.back())) path.pop_back();
  return path;
}

// Whether the entry of the name under root exists and belongs to the
// program's own folder: no InstallLocation, or one naming that folder.
bool OwnEntryUnder(HKEY root, const std::string& name) {
  TRegistry reg;
  reg.SetRootKey(root);
  if (!reg.OpenKey(std::string(UninstallKey) + name, false)) return false;
  if (!reg.ValueExists(kInstallLocation)) return true;
  return SameFileName(WithoutLastSeparators(reg.ReadString(kInstallLocation)),
                      WithoutLastSeparators(ExtractFilePath(ExeName())));
}

std::optional<HKEY> FindEntry(const std::string& name) {
  if (!IsSafeShowName(name)) return std::nullopt;
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    if (OwnEntryUnder(root, name)) return root;
  return std::nullopt;
}

}  // namespace

bool IsSafeShowName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // The system's own separators too: on Windows ':' after a drive letter.
  return name.find_first_of(std::string("/\\*?[\0", 6) + kPathDelimiters) == std::string::npos;
}

HKEY UninstallEntryRoot(const std::string& name) { return FindEntry(name).value_or(HKEY_LOCAL_MACHINE); }

std::vector<std::string> RecordedFiles(const std::string& name) {
  std::vector<std::string> files;
  const std::optional<HKEY> root = FindEntry(name);
  if (!root) return files;
  TRegistry reg;
  reg.SetRootKey(*root);
  if (!reg.OpenKey(std::string(UninstallKey) + name, false)) return files;
  std::istringstream lines(reg.ReadString(InstalledFilesValue));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) files.push_back(line);
  return files;
}

bool UninstallEntryExists(const std::string& name) { return FindEntry(name).has_value(); }

std::string UninstallEntryPath(const std::string& name) {
  return KeyLocation(UninstallEntryRoot(name), std::string(UninstallKey) + name);
}

bool RemoveUninstallEntry(const std::string& name) {
  if (!IsSafeShowName(name)) return false;
  const std::optional<HKEY> root = FindEntry(name);
  if (!root) return true;  // a missing entry is no failure
  {
    TRegistry reg;
    reg.SetRootKey(*root);
    // Only below the uninstall key: when it cannot be opened, nothing goes.
    if (reg.OpenKey(UninstallKey, true)) reg.DeleteKey(name);
  }
  // The folder tree that stands in for the registry on Linux is tidied up.
  RemoveEmptyKeys(*root, UninstallKey);
  // Whatever the deletion said: the entry is gone when no key of its name is
  // left under its root.
  TRegistry reg;
  reg.SetRootKey(*root);
  return !reg.KeyExists(std::string(UninstallKey) + name);
}

bool RemovalNeedsMoreRights(const std::string& name, const std::string& folder) {
  if (FindEntry(name) != HKEY_LOCAL_MACHINE) return false;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Opening the existing key with every right asks for them and changes
  // nothing.
  if (!reg.OpenKey(std::string(UninstallKey) + name, true)) return true;
  // A file made and removed again: the folder's rights as the system
  // applies them to this process.
  TAtomicFile probe(folder + "showuninst.probe");
  return probe.Open() != 0;
}

}  // namespace show
