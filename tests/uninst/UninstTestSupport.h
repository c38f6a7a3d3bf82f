// Helpers of the uninstaller's tests: a scratch tree with a registry folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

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
