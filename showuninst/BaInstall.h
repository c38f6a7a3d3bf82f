// The show's entry in the list of installed programs.
#pragma once

#include <string>

namespace show {

// The key below HKEY_LOCAL_MACHINE that holds one subkey per installed
// program, named after it. An installer writes the show's entry there with
// the values "DisplayName" and "UninstallString".
extern const char* const UninstallKey;

// True for a show name that is safe to use in a file pattern and as one key
// name: not empty, not "." or "..", and free of path separators ('/', '\'),
// of ".." and of the wildcard characters '*', '?' and '['.
bool IsSafeShowName(const std::string& name);

// Deletes the subkey name of the uninstall key with everything below it. The
// uninstall key is created when it is missing. Nothing is reported; a name
// that IsSafeShowName refuses deletes nothing.
void RemoveUninstallEntry(const std::string& name);

}  // namespace show
