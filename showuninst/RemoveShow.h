// Removal of an installed show: its files beside the program and its
// uninstall entry. No window-system code.
#pragma once

#include <string>
#include <vector>

namespace show {

// The names of the entries of folder (which ends with '/') that are plain
// files or symbolic links named name + "." + anything, in the order the
// folder lists them. Hidden entries (names beginning with '.'), folders and
// other special entries are left out. The match is case-sensitive.
std::vector<std::string> CollectShowFiles(const std::string& folder, const std::string& name);

// With exactly one argument, a show name that IsSafeShowName accepts: deletes
// every file CollectShowFiles finds for it in the program's own folder (all
// names are collected before the first deletion; a link is removed as a link;
// failures are skipped), then RemoveUninstallEntry(name). With any other
// argument count or an unsafe name, nothing is removed.
void RemoveShowFiles();

}  // namespace show
