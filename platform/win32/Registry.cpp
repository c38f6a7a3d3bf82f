// The registry on Windows: the system registry through advapi32. Every
// operation opens the key it needs by its path below the root and closes it
// again; the object remembers only the root and the open key's path. Key
// names, value names and texts are UTF-8 here and UTF-16 in the system
// (REG_SZ through the wide calls), so that any program reading the registry
// sees the same characters.
#include "platform/Registry.h"

// After the registry header: the system header makes the root key names
// macros.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "platform/win32/Utf16.h"

namespace show {

namespace {

// The system's handle of a root key: the predefined handles are the root's
// number sign-extended to the width of a pointer. Null for a number that
// names no root key.
::HKEY SystemRoot(uint32_t root) {
  if (RootKeyName(root).empty()) return nullptr;
  return reinterpret_cast<::HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

// "A/B" as the system writes key paths: "A\B".
std::wstring SystemPath(const std::string& path) {
  std::wstring out = Wide(path);
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

// An open key, closed when the object goes.
class TKey {
 public:
  TKey() = default;
  ~TKey() {
    if (key_) RegCloseKey(key_);
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  ::HKEY* Out() { return &key_; }
  ::HKEY Get() const { return key_; }

 private:
  ::HKEY key_ = nullptr;
};

// Opens path below root (the root itself for an empty path).
bool OpenPath(uint32_t root, const std::string& path, REGSAM access, TKey& key) {
  ::HKEY system = SystemRoot(root);
  if (!system) return false;
  return RegOpenKeyExW(system, SystemPath(path).c_str(), 0, access, key.Out()) == ERROR_SUCCESS;
}

}  // namespace

// The registry's folder has no meaning here: the keys are the system's.
std::string RegistryFolder() { return std::string(); }

std::string KeyLocation(HKEY root, const std::string& key) {
  std::string path = RootKeyName(root) + "\\" + key;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The system registry keeps its keys.
void RemoveEmptyKeys(HKEY, const std::string&) {}

TRegistry::TRegistry() = default;

// The folder is ignored: see RegistryFolder.
TRegistry::TRegistry(std::string folder) : folder_(std::move(folder)) {}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path;
  int parts = 0;
  ::HKEY system = SystemRoot(rootKey_);
  if (!system || !Resolve(key, &path, &parts)) return false;
  TKey opened;
  LONG result;
  if (canCreate)
    result = RegCreateKeyExW(system, SystemPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, opened.Out(), nullptr);
  else
    result = RegOpenKeyExW(system, SystemPath(path).c_str(), 0, KEY_READ, opened.Out());
  if (result != ERROR_SUCCESS) return false;
  open_ = true;
  currentPath_ = path;
  return true;
}

bool TRegistry::KeyExists(const std::string& key) const {
  std::string path;
  int parts = 0;
  if (!Resolve(key, &path, &parts)) return false;
  TKey opened;
  return OpenPath(rootKey_, path, KEY_READ, opened);
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string path;
  int parts = 0;
  // Only keys strictly below the starting key: never the open key itself,
  // never a parent of it, never the root.
  if (!Resolve(key, &path, &parts) || parts == 0 || path.empty()) return false;
  const size_t cut = path.rfind('/');
  const std::string parentPath = cut == std::string::npos ? std::string() : path.substr(0, cut);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  TKey parent;
  if (!OpenPath(rootKey_, parentPath, KEY_ALL_ACCESS, parent)) return false;
  // The key with its values and every subkey below it, deepest first.
  return RegDeleteTreeW(parent.Get(), Wide(name).c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const std::string& name) const {
  if (!IsPlainPart(name)) return false;
  TKey opened;
  if (!OpenPath(rootKey_, currentPath_, KEY_QUERY_VALUE, opened)) return false;
  return RegQueryValueExW(opened.Get(), Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  const std::string failed = "Failed to set data for '" + name + "'";
  if (!IsPlainPart(name)) throw ERegistryException(failed);
  TKey opened;
  if (!OpenPath(rootKey_, currentPath_, KEY_SET_VALUE, opened)) throw ERegistryException(failed);
  // The text with its terminating NUL, as REG_SZ holds it.
  const std::wstring text = Wide(value);
  if (RegSetValueExW(opened.Get(), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw ERegistryException(failed);
}

void TRegistry::WriteInteger(const std::string& name, uint32_t value) {
  const std::string failed = "Failed to set data for '" + name + "'";
  if (!IsPlainPart(name)) throw ERegistryException(failed);
  TKey opened;
  if (!OpenPath(rootKey_, currentPath_, KEY_SET_VALUE, opened)) throw ERegistryException(failed);
  const DWORD number = value;
  if (RegSetValueExW(opened.Get(), Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                     sizeof number) != ERROR_SUCCESS)
    throw ERegistryException(failed);
}

std::string TRegistry::ReadString(const std::string& name) const {
  if (!IsPlainPart(name)) return std::string();
  TKey opened;
  if (!OpenPath(rootKey_, currentPath_, KEY_QUERY_VALUE, opened)) return std::string();
  const std::wstring wideName = Wide(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(opened.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::string();
  // Whole units and one more for a NUL the stored data may lack; an odd
  // byte at the end is no character.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(opened.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) !=
      ERROR_SUCCESS)
    return std::string();
  data.resize(std::min<size_t>(got / sizeof(wchar_t), data.size() - 1));
  // Up to the first NUL: the stored terminator, or one inside the data.
  return Utf8(std::wstring(data.data(), wcsnlen(data.data(), data.size())));
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!IsPlainPart(name)) return false;
  TKey opened;
  if (!OpenPath(rootKey_, currentPath_, KEY_SET_VALUE, opened)) return false;
  return RegDeleteValueW(opened.Get(), Wide(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace show
