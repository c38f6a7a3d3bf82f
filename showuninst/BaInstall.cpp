#include "showuninst/BaInstall.h"

#include "platform/Registry.h"

namespace show {

const char* const UninstallKey = "Software/Microsoft/Windows/CurrentVersion/Uninstall/";

bool IsSafeShowName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  return name.find_first_of(std::string("/\\*?[\0", 6)) == std::string::npos;
}

void RemoveUninstallEntry(const std::string& name) {
  if (!IsSafeShowName(name)) return;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Only below the uninstall key: when it cannot be opened, nothing goes.
  if (reg.OpenKey(UninstallKey, true)) reg.DeleteKey(name);
  reg.CloseKey();
}

}  // namespace show
