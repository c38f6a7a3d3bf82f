/*
 * Reads and clears the current user's SCRNSAVE.EXE value under Control Panel\Desktop, and decides
 * whether its text names a given program file. ChosenSaver and ForgetChosenSaver both open the key
 * through TKey, which closes it when it goes, and share ReadSaver for the string value.
 * NamesProgram compares two paths first by volume serial and file index, then by their full long
 * forms without regard to case. ForgetChosenSaver takes the text read earlier by ChosenSaver and
 * deletes the value only while it still holds that text.
 */
#include "showuninst/Win32SaverChoice.h"

#include <windows.h>

#include <vector>

#include "platform/win32/Utf16.h"

namespace show {

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kSaverValue[] = L"SCRNSAVE.EXE";

// An open key of HKEY_CURRENT_USER, closed when it goes.
class TKey {
 public:
  TKey(const wchar_t* path, REGSAM access) {
    // A failed open leaves key_ null, so every caller checks Get() before using the key.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~TKey() {
    if (key_) RegCloseKey(key_);
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::optional<std::wstring> ReadSaver(HKEY key) {
  DWORD type = 0, size = 0;
  // The first query asks only for the size in bytes; a value that is not a string, or shorter than
  // one wchar_t, counts as no choice.
  if (RegQueryValueExW(key, kSaverValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(wchar_t))
    return std::nullopt;
  // One element beyond size/2 keeps a terminator when the stored string lacks its own; a size of
  // 10 bytes gives 6 wchar_t.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, kSaverValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // Construction stops at the first null, dropping the terminator and anything stored after it.
  std::wstring value(text.data());
  if (value.empty()) return std::nullopt;
  return value;
}

std::wstring Expanded(const std::wstring& text) {
  const DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  // A zero count means the expansion failed, and the text is compared as it stands.
  if (n == 0) return text;
  std::wstring out(n, L'\0');
  const DWORD used = ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
  if (used == 0 || used > n) return text;
  // The count includes the terminating null, which is dropped.
  out.resize(used - 1);
  return out;
}

// The full path, in its long form where the file exists.
std::wstring LongForm(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  // On success the length excludes the null, so a length not below the buffer means the buffer was
  // too small.
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  const DWORD m = GetLongPathNameW(full.c_str(), nullptr, 0);
  // GetLongPathNameW fails when the file does not exist, and the full path is then used as it is.
  if (m == 0) return full;
  std::wstring longPath(m, L'\0');
  const DWORD used = GetLongPathNameW(full.c_str(), longPath.data(), m);
  if (used == 0 || used >= m) return full;
  longPath.resize(used);
  return longPath;
}

struct TFileId {
  DWORD Volume, High, Low;
};

std::optional<TFileId> FileId(const std::wstring& path) {
  // Access 0 only reads attributes, backup semantics also lets directories open, and sharing every
  // mode keeps a file that is open elsewhere from failing.
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return TFileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

std::optional<std::string> ChosenSaver() {
  const TKey key(kDesktopKey, KEY_QUERY_VALUE);
  if (!key.Get()) return std::nullopt;
  const std::optional<std::wstring> value = ReadSaver(key.Get());
  if (!value) return std::nullopt;
  return Utf8(*value);
}

bool NamesProgram(const std::string& chosen, const std::string& scr) {
  const std::wstring a = Expanded(Wide(chosen)), b = Wide(scr);
  const std::optional<TFileId> idA = FileId(a), idB = FileId(b);
  // The same volume serial and file index mean the same file, whatever name form or case either
  // path uses.
  if (idA && idB) return idA->Volume == idB->Volume && idA->High == idB->High && idA->Low == idB->Low;
  const std::wstring longA = LongForm(a), longB = LongForm(b);
  return CompareStringOrdinal(longA.c_str(), static_cast<int>(longA.size()), longB.c_str(),
                              static_cast<int>(longB.size()), TRUE) == CSTR_EQUAL;
}

bool ForgetChosenSaver(const std::string& chosen) {
  const TKey key(kDesktopKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (!key.Get()) return false;
  const std::optional<std::wstring> value = ReadSaver(key.Get());
  // A missing value, or one that now differs from chosen, is reported as success while the value
  // is left as it is.
  if (!value || Utf8(*value) != chosen) return true;  // gone, or chosen anew
  return RegDeleteValueW(key.Get(), kSaverValue) == ERROR_SUCCESS;
}

}  // namespace show
