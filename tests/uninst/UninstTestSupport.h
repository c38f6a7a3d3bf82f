// Helpers of the uninstaller's tests: a scratch tree with a registry folder.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "tests/support/TestSupport.h"

namespace show::test {

// Points an environment variable elsewhere for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes a file or folder immutable for the lifetime of the object: such a
// file cannot be deleted, and nothing in such a folder, not even by root.
// Set() is false when the file system or the rights do not allow it.
class ScopedImmutable {
 public:
  explicit ScopedImmutable(std::string path) : path_(std::move(path)) { set_ = Change(true); }
  ~ScopedImmutable() {
    if (set_) Change(false);
  }
  ScopedImmutable(const ScopedImmutable&) = delete;
  ScopedImmutable& operator=(const ScopedImmutable&) = delete;
  bool Set() const { return set_; }

 private:
  bool Change(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  std::string path_;
  bool set_ = false;
};

// Every path below root (relative, links not followed), with "/" after
// folders and "@" after links, and each file's content after "=".
inline std::set<std::string> Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::set<std::string> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      all.insert(rel + "@" + fs::read_symlink(it->path()).string());
    else if (it->is_directory())
      all.insert(rel + "/");
    else {
      const auto bytes = ReadFile(it->path().string());
      all.insert(rel + "=" + std::string(bytes.begin(), bytes.end()));
    }
  }
  return all;
}

}  // namespace show::test
