// The parts of whole-file writing that need no system calls of their own.
#include "platform/Files.h"

#include "platform/SysUtils.h"

namespace show {

std::string TemporaryTemplate(const std::string& path) {
  const size_t slash = path.find_last_of(kPathDelimiters);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

int WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  TAtomicFile file(path);
  int err = file.Open();
  if (err == 0) err = file.Write(data, size);
  const int closed = file.Close();
  if (err == 0) err = closed;
  if (err == 0) err = file.Commit();
  return err;
}

}  // namespace show
