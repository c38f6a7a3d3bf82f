// The show's entry in the list of installed programs (its key and values:
// showsaver/showfiles/UninstallEntry.h).
//
// A show's setup writes the entry under HKEY_CURRENT_USER when it installs
// for the user, under HKEY_LOCAL_MACHINE for everyone; showpack --register
// writes it under HKEY_LOCAL_MACHINE (on Linux the folder tree that stands
// in for the registry). The show's entry is the first of the two, the
// user's first, that belongs to the uninstaller's own folder (that of
// ExeName()): one whose InstallLocation names that folder, or that names no
// folder at all. An
// entry of the name for another folder is another show's, or another
// program's, and is left alone.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace show {

// True for a show name that is safe to use in a file pattern and as one key
// name: not empty, not "." or "..", and free of path separators ('/', '\'),
// of ".." and of the wildcard characters '*', '?' and '['; on Windows also
// free of ':', which names a drive or a file's alternate stream there.
bool IsSafeShowName(const std::string& name);

// The root key that holds the show's entry, as above; HKEY_LOCAL_MACHINE
// when neither root holds one.
HKEY UninstallEntryRoot(const std::string& name);

// The files that the show's entry records (InstalledFilesValue), in order;
// empty without an entry or a record.
std::vector<std::string> RecordedFiles(const std::string& name);

// Whether the show has an uninstall entry.
bool UninstallEntryExists(const std::string& name);

// Where the show's uninstall entry lives, for messages: the registry path on
// Windows ("HKEY_CURRENT_USER\Software\...\Uninstall\NAME"), the entry's
// folder on Linux.
std::string UninstallEntryPath(const std::string& name);

// Deletes the show's entry, the subkey name of the uninstall key under
// UninstallEntryRoot(name), with everything below it. The uninstall key is
// created when it is missing. On Linux, keys left empty on the way up to the
// registry's own folder go too, and that folder when it is empty; the
// system registry of Windows keeps its keys.
// True when the show has no entry afterwards; false when the entry (or a
// part of it) stays, as when the uninstall key cannot be opened for lack of
// rights. A name that IsSafeShowName refuses deletes nothing (false).
bool RemoveUninstallEntry(const std::string& name);

// Whether removing the show needs rights this process lacks: its entry lies
// under HKEY_LOCAL_MACHINE, and the process cannot open it for writing or
// cannot make a file in folder (the program's own, ending with a
// separator). Windows grants both there only to a process with
// administrator rights.
bool RemovalNeedsMoreRights(const std::string& name, const std::string& folder);

}  // namespace show
