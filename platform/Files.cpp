// The parts of whole-file writing that need no system calls of their own.
#include "platform/Files.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/ReadToLimit.h"

namespace show {

std::string TemporaryTemplate(const std::string& path) {
  // The separator stays with the folder: "/a/b.txt" gives "/a/.b.txt.XXXXXX", and a bare "b.txt"
  // gives ".b.txt.XXXXXX".
  const size_t slash = path.find_last_of(kPathDelimiters);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

int MakeUnderTemporaryName(const std::string& path, const std::function<int(const std::string&)>& make,
                           std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 pick(std::random_device{}());
  const std::string base = TemporaryTemplate(path);
  int err = EEXIST;
  // Ends at the first result that is not EEXIST, or after 100 tries.
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    name = base;
    // The last six characters are each drawn from the 62 letters and digits.
    for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[pick() % (sizeof kLetters - 1)];
    err = make(name);
  }
  return err;
}

int ReadToLimit(const std::function<int64_t(void*, size_t)>& read, std::vector<uint8_t>& out,
                const TReadLimits& limits, int64_t sizeHint) {
  const size_t limit = limits.MaxBytes;
  // The reserve is capped at the limit, so a large size hint cannot allocate past it.
  if (sizeHint > 0) out.reserve(static_cast<size_t>(std::min<uint64_t>(sizeHint, limit)));
  uint8_t buffer[65536];
  for (;;) {
    const int64_t n = read(buffer, sizeof buffer);
    // A negative read result is minus the errno value.
    if (n < 0) return static_cast<int>(-n);
    if (n == 0) return 0;
    const size_t room = limit - out.size();
    // With a limit of 100, 90 bytes held and 30 read, only 10 are appended before EFBIG, or before
    // success when Truncate is set.
    if (static_cast<size_t>(n) > room) {
      out.insert(out.end(), buffer, buffer + room);
      return limits.Truncate ? 0 : EFBIG;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
}

int WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  TAtomicFile file(path);
  int err = file.Open();
  if (err == 0) err = file.Write(data, size);
  // Close runs even after a failed open or write so the descriptor is released; the earliest error
  // is the one returned.
  const int closed = file.Close();
  if (err == 0) err = closed;
  if (err == 0) err = file.Commit();
  return err;
}

}  // namespace show
