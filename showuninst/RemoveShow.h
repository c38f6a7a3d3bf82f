// Removal of an installed show: its files beside the program and its
// uninstall entry. No window-system code.
#pragma once

#include <string>
#include <vector>

namespace show {

// The name of the uninstaller beside a show's files ("showuninst.exe" on
// Windows).
extern const char* const UninstallerName;

// The names of the files in folder (which ends with '/') that make up the
// show name, in this order: name.scr, name.epc, name.epi, name + the sound
// extension that name.epc holds, then each of extraFiles (the files its
// installer recorded). Only plain files and symbolic links that exist are
// listed (on Windows: files that are neither hidden nor system files), each
// once; hidden names (beginning with '.'), names with a path
// separator and a sound extension that is not '.' and one to four further
// characters are left out. The uninstaller itself is left out while another
// show (a file *.scr other than name.scr) lies in the folder, since that
// show still needs it. Everything else in the folder is the user's own and
// stays, also when it begins with name followed by a dot.
std::vector<std::string> CollectShowFiles(const std::string& folder, const std::string& name,
                                          const std::vector<std::string>& extraFiles = {});

// With exactly one argument, a show name that IsSafeShowName accepts: deletes
// the files CollectShowFiles finds for it in the program's own folder, with
// the ones its uninstall entry records (all names are collected before the
// first deletion; a link is removed as a link; failures are skipped), then
// RemoveUninstallEntry(name). With any other argument count or an unsafe
// name, nothing is removed.
void RemoveShowFiles();

}  // namespace show
