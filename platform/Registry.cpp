// The parts of the registry that every system shares: root key names, key
// path resolution and the rules for names.
#include "platform/Registry.h"

#include <vector>

namespace show {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Any value other than the four root constants gives an empty string.
std::string RootKeyName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return std::string();
  }
}

bool TRegistry::IsPlainPart(const std::string& part) {
  // Resolve skips empty parts before calling this, so the empty test only matters for a name
  // passed in directly.
  if (part.empty() || part == "." || part == "..") return false;
  for (char c : part)
    if (IsSeparator(c) || c == '\0') return false;
  return true;
}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  rootKey_ = root;
}

// No handle is held in this state, so closing only forgets the open key; the destructor and
// SetRootKey both rely on it.
void TRegistry::CloseKey() {
  open_ = false;
  currentPath_.clear();
}

bool TRegistry::Resolve(const std::string& key, std::string* path, int* parts) const {
  std::vector<std::string> all;
  const bool absolute = !key.empty() && IsSeparator(key.front());
  // A relative key continues from the open key's path. For example, with "A" open, "B\C" gives
  // "A/B/C" with *parts 2, counting only the key's own parts.
  if (!absolute && open_ && !currentPath_.empty()) all.push_back(currentPath_);
  int count = 0;
  size_t start = 0;
  // Runs once more with start == size so the last part is taken. For example, "A//B/" yields A and
  // B, and the empty pieces are skipped.
  while (start <= key.size()) {
    size_t end = start;
    while (end < key.size() && !IsSeparator(key[end])) ++end;
    const std::string part = key.substr(start, end - start);
    if (!part.empty()) {
      // One refused part refuses the whole path, leaving *path and *parts as they were.
      if (!IsPlainPart(part)) return false;
      all.push_back(part);
      ++count;
    }
    start = end + 1;
  }
  path->clear();
  for (const std::string& p : all) {
    if (!path->empty()) *path += '/';
    *path += p;
  }
  *parts = count;
  return true;
}

}  // namespace show
