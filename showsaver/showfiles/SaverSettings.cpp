#include "showsaver/showfiles/SaverSettings.h"


#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace show {

TSaverSettings ZeroSettings() {
  TSaverSettings s;
  std::memset(&s, 0, sizeof s);
  return s;
}

std::string FixedText(const char* field, size_t max) {
  const void* nul = std::memchr(field, 0, max);
  const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : max;
  return std::string(field, n);
}

void LoadSettingsFile(const std::string& fileName, TSaverSettings& settings) {
  TMemoryStream stream;
  stream.LoadFromFile(fileName);
  const size_t n = std::min(kSettingsSize, static_cast<size_t>(stream.Size()));
  if (n > 0) std::memcpy(&settings, stream.Memory(), n);
}

void SaveSettingsFile(const std::string& fileName, const TSaverSettings& settings) {
  // The old file is replaced only by a complete new one. A file or folder
  // that may not be written is refused as the create would have been.
  // A read-only file (no write bit) is refused even where the user could
  // replace it, as the system refuses to overwrite a read-only file.
  TPathInfo old;
  if (LookAtPath(fileName, old) == 0) {
    if (old.Folder) RaiseFCreateError(fileName, EISDIR);
    if (!old.Writable) RaiseFCreateError(fileName, EACCES);
  }
  if (const int err = WriteFileAtomic(fileName, &settings, kSettingsSize)) RaiseFCreateError(fileName, err);
}

}  // namespace show
