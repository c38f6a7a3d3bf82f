/*
 * Keeps registry-style keys and values as folders and files under a per-user data folder. Each
 * root key is a subfolder named by RootKeyName, each key is a folder path below it, and each value
 * is a file holding its text. TRegistry remembers one open key in open_ and currentPath_, and
 * OpenKey sets it. The value methods then act on files in CurrentFolder, which is the root folder
 * while no key is open. Caller paths pass through Resolve or IsPlainPart before they reach the
 * file system.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/Files.h"

namespace show {

namespace fs = std::filesystem;

namespace {

// Uses lstat rather than stat, so a link to a folder is not reported as one and callers judge the
// link itself.
bool IsDirectoryNoFollow(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string RegistryFolder() {
  // Without a home folder, the root's.
  const std::string data = UserDataFolder();
  // An empty UserDataFolder gives "/.local/share/showsaver".
  return (data.empty() ? std::string("/.local/share") : data) + "/showsaver";
}

std::string KeyLocation(HKEY root, const std::string& key) {
  return RegistryFolder() + "/" + RootKeyName(root) + "/" + key;
}

void RemoveEmptyKeys(HKEY root, const std::string& key) {
  std::string path = KeyLocation(root, key);
  const std::string top = RegistryFolder();
  // Climbs from the key's folder towards RegistryFolder, removing one emptied folder per round;
  // any rmdir failure stops the walk.
  while (path.size() > top.size()) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    // rmdir removes only an empty folder: the first one in use ends the walk.
    if (::rmdir(path.c_str()) != 0) return;
    // Keeps the trailing slash, so "…/HKCU/A/B" becomes "…/HKCU/A/", and the next round drops that
    // slash before rmdir.
    path.erase(path.rfind('/') + 1);
  }
}

TRegistry::TRegistry() : folder_(RegistryFolder()) {}

TRegistry::TRegistry(std::string folder) : folder_(std::move(folder)) {}

std::string TRegistry::RootFolder() const {
  const std::string name = RootKeyName(rootKey_);
  // An unnamed root makes every derived path empty, and each caller then fails or returns empty.
  return name.empty() ? std::string() : folder_ + "/" + name;
}

std::string TRegistry::CurrentFolder() const {
  const std::string root = RootFolder();
  if (root.empty()) return root;
  return open_ && !currentPath_.empty() ? root + "/" + currentPath_ : root;
}

std::string TRegistry::ValueFile(const std::string& name) const {
  if (!IsPlainPart(name)) return std::string();
  const std::string folder = CurrentFolder();
  return folder.empty() ? folder : folder + "/" + name;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path;
  int parts = 0;
  const std::string root = RootFolder();
  // On any failure here or below, the key that was open before stays open, because open_ and
  // currentPath_ are set only on success.
  if (root.empty() || !Resolve(key, &path, &parts)) return false;
  const std::string folder = path.empty() ? root : root + "/" + path;
  std::error_code ec;
  // Errors from create_directories are ignored; the is_directory check that follows decides.
  if (canCreate) fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return false;
  open_ = true;
  currentPath_ = path;
  return true;
}

bool TRegistry::KeyExists(const std::string& key) const {
  std::string path;
  int parts = 0;
  const std::string root = RootFolder();
  if (root.empty() || !Resolve(key, &path, &parts)) return false;
  std::error_code ec;
  return fs::is_directory(path.empty() ? root : root + "/" + path, ec);
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string path;
  int parts = 0;
  const std::string root = RootFolder();
  // Only keys strictly below the starting key: never the open key itself,
  // never a parent of it, never the root.
  if (root.empty() || !Resolve(key, &path, &parts) || parts == 0 || path.empty()) return false;
  const fs::path target = root + "/" + path;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(target, ec);
  if (ec) return false;
  // A link is removed as a link, and its target is left alone.
  if (fs::is_symlink(st)) return fs::remove(target, ec) && !ec;
  if (!fs::is_directory(st)) return false;
  // remove_all walks without following links and removes each folder after
  // everything in it.
  fs::remove_all(target, ec);
  return !ec;
}

bool TRegistry::ValueExists(const std::string& name) const {
  const std::string file = ValueFile(name);
  std::error_code ec;
  return !file.empty() && fs::is_regular_file(file, ec);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  const std::string file = ValueFile(name);
  const std::string failed = "Failed to set data for '" + name + "'";
  // A value path that is a real folder is refused rather than written over.
  if (file.empty() || IsDirectoryNoFollow(file)) throw ERegistryException(failed);
  // Written beside the value and renamed over it, so that a reader sees the
  // old text or the new one, never a part.
  if (WriteFileAtomic(file, value.data(), value.size()) != 0) throw ERegistryException(failed);
}

// Stored as decimal text, so 300 becomes the three bytes "300".
void TRegistry::WriteInteger(const std::string& name, uint32_t value) { WriteString(name, std::to_string(value)); }

std::string TRegistry::ReadString(const std::string& name) const {
  const std::string file = ValueFile(name);
  if (file.empty()) return std::string();
  std::vector<uint8_t> bytes;
  TReadLimits limits;
  limits.RegularOnly = true;
  // Any read failure, including a file that is not regular, gives an empty string, the same as an
  // empty value.
  if (ReadWholeFile(file, bytes, limits) != 0) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

bool TRegistry::DeleteValue(const std::string& name) {
  const std::string file = ValueFile(name);
  // Refuses a real folder; a link is unlinked itself, not its target.
  return !file.empty() && !IsDirectoryNoFollow(file) && ::unlink(file.c_str()) == 0;
}

}  // namespace show
