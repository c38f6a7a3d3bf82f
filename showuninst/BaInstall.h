// The show's entry in the list of installed programs (its key and values:
// showsaver/showfiles/UninstallEntry.h).
#pragma once

#include <string>
#include <vector>

namespace show {

// True for a show name that is safe to use in a file pattern and as one key
// name: not empty, not "." or "..", and free of path separators ('/', '\'),
// of ".." and of the wildcard characters '*', '?' and '['; on Windows also
// free of ':', which names a drive or a file's alternate stream there.
bool IsSafeShowName(const std::string& name);

// The files that the show's entry records (InstalledFilesValue), in order;
// empty without an entry or a record.
std::vector<std::string> RecordedFiles(const std::string& name);

// Whether the show has an uninstall entry.
bool UninstallEntryExists(const std::string& name);

// Where the show's uninstall entry lives, for messages: the registry path on
// Windows ("HKEY_LOCAL_MACHINE\Software\...\Uninstall\NAME"), the entry's
// folder on Linux.
std::string UninstallEntryPath(const std::string& name);

// Deletes the subkey name of the uninstall key with everything below it. The
// uninstall key is created when it is missing. On Linux, keys left empty on
// the way up to the registry's own folder go too, and that folder when it is
// empty; the system registry of Windows keeps its keys.
// True when the show has no entry afterwards; false when the entry (or a
// part of it) stays, as when the uninstall key cannot be opened for lack of
// rights. A name that IsSafeShowName refuses deletes nothing (false).
bool RemoveUninstallEntry(const std::string& name);

}  // namespace show
