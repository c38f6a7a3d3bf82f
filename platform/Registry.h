// The registry of the platform layer. On Windows it is the system registry
// (platform/win32/Registry.cpp): keys, REG_SZ and REG_DWORD values, names
// compared without regard to case, as the system compares them. Linux has no
// system registry, so there keys and values live in a folder tree in the
// user's data folder (platform/posix/Registry.cpp):
//
//   <data>/showsaver/<root key>/<key>/<subkey>/.../<value>
//
// where <data> is $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share, and <root key> is the root's name ("HKEY_LOCAL_MACHINE"
// and so on). A key is a folder; a value is a plain file named after the
// value whose whole content is the value's text, with no line end added.
//
// Key paths may use '/' or '\' between their parts; a path that begins with a
// separator starts at the root, any other path at the open key (or the root
// when none is open). Empty parts are skipped. The parts "." and ".." are
// refused, so no operation ever reaches outside the root key's folder. On
// Linux names are compared as the file system compares them: case-sensitive.
//
// Include this header before <windows.h>: the system header defines the root
// key names as macros.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SysUtils.h"

namespace show {

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// "Failed to set data for '%s'": a value that could not be written.
class ERegistryException : public Exception { using Exception::Exception; };

// The folder that holds the root keys: <data>/showsaver, read from the
// environment on every call. Empty on Windows, where the registry is the
// system's.
std::string RegistryFolder();

// The folder name of a root key ("HKEY_LOCAL_MACHINE"); empty for a value
// that names no root key.
std::string RootKeyName(HKEY root);

// Where a key lives, for messages: on Windows the system registry's path,
// root and key joined with '\' ("HKEY_LOCAL_MACHINE\Software\...\NAME");
// on Linux the key's folder, RegistryFolder()/<root key>/<key>.
std::string KeyLocation(HKEY root, const std::string& key);

// For after a deletion below key: on Linux the folders of key and of its
// parents go while they are empty, deepest first, up to and including
// RegistryFolder(), so that no empty folders stay behind in the user's data
// folder; the first folder in use ends the walk. The system registry of
// Windows keeps its keys: nothing is done there.
void RemoveEmptyKeys(HKEY root, const std::string& key);

class TRegistry {
 public:
  // Root HKEY_CURRENT_USER, no key open, folder RegistryFolder().
  TRegistry();
  // The same with another folder in place of RegistryFolder(). On Windows
  // the folder is ignored: the keys are the system registry's.
  explicit TRegistry(std::string folder);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return rootKey_; }
  // Closes the open key and selects another root.
  void SetRootKey(HKEY root);

  // Opens the key; with canCreate, missing keys on the way are created.
  // False (and the previous key stays open) when the path is refused or the
  // key is missing and may not or cannot be created.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();
  // The open key's path below the root, parts joined with '/' (on every
  // system); empty at the
  // root or when no key is open.
  const std::string& CurrentPath() const { return currentPath_; }
  bool HasCurrentKey() const { return open_; }

  bool KeyExists(const std::string& key) const;
  // Deletes the key, which must lie strictly below the open key (or the
  // root), with every subkey and value below it, deepest first. On Linux a
  // symbolic link met on the way is removed as a link; its target is left
  // alone.
  // False when the path is refused, the key is missing or a part of it
  // could not be removed (whatever could be removed is gone).
  bool DeleteKey(const std::string& key);

  // Values of the open key (of the root when none is open). A value name
  // must be one non-empty part: no separator, not "." or "..".
  bool ValueExists(const std::string& name) const;
  // Raises ERegistryException when the value cannot be written. On Windows
  // the value is a REG_SZ; ReadString also reads REG_EXPAND_SZ as it stands.
  void WriteString(const std::string& name, const std::string& value);
  // A number: on Windows a REG_DWORD; on Linux the value's file holds its
  // decimal digits. Raises ERegistryException as WriteString does.
  void WriteInteger(const std::string& name, uint32_t value);
  // The value's text; empty when the value does not exist.
  std::string ReadString(const std::string& name) const;
  bool DeleteValue(const std::string& name);

 private:
  // One part of a key path or a value name: not empty, no separator, not "."
  // or "..", no NUL.
  static bool IsPlainPart(const std::string& part);
  // The path below the root ("A/B") of a key path, and the number of parts
  // the key path itself has; false when the path is refused.
  bool Resolve(const std::string& key, std::string* path, int* parts) const;
  std::string RootFolder() const;
  std::string CurrentFolder() const;
  std::string ValueFile(const std::string& name) const;

  std::string folder_;
  HKEY rootKey_ = HKEY_CURRENT_USER;
  bool open_ = false;
  std::string currentPath_;
};

}  // namespace show
