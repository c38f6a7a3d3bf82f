// Removal of an installed show: its files beside the program and its
// uninstall entry. No window-system code.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace show {

// The name of the uninstaller beside a show's files ("showuninst.exe" on
// Windows).
extern const std::string UninstallerName;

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

// What the removal did, for the user: the message box and the exit code.
struct TRemovalReport {
  enum TOutcome {
    roRemoved,          // the show's files and its uninstall entry are gone
    roIncomplete,       // something of the show stays: Failures, the entry
    roNothingToRemove,  // the folder holds no file of the name and there is no entry
    roWrongArguments,   // not exactly one argument: nothing was looked at
    roNotAShowName,     // a name IsSafeShowName refuses: nothing was looked at
  };
  // A file that could not be deleted, with the system's reason.
  struct TFailure {
    std::string Path;
    std::string Reason;
  };

  TOutcome Outcome = roRemoved;
  std::string Name;    // the show's name, as given
  std::string Folder;  // the program's own folder, ending with a separator
  std::vector<TFailure> Failures;
  // Files of the show (other than the uninstaller) stay.
  bool FilesStay = false;
  // The entry stays because files of the show stay, so that the user can
  // remove the show again.
  bool EntryKept = false;
  // The entry could not be deleted.
  bool EntryFailed = false;

  // What to tell the user, in lines that name each file and the system's
  // reason; empty when everything went.
  std::string Text() const;
  // 0 when everything went; 1 when something of the show stays; 2 when
  // nothing was removed: no such show, or not one show name.
  int ExitCode() const;
};

// Deletes one file (a link as a link); 0, or the errno value of the
// system's reason.
int DeleteShowFile(const std::string& path);
using TDeleteFile = std::function<int(const std::string& path)>;

// The program's arguments, checked before the user is asked anything:
// roWrongArguments or roNotAShowName (with Name) when they are not exactly
// one show name that IsSafeShowName accepts, else roRemoved with Name and
// Folder, the removal still to be done. Looks at no file.
TRemovalReport CheckShowArguments();

// With exactly one argument, a show name that IsSafeShowName accepts: deletes
// the files CollectShowFiles finds for it in the program's own folder, with
// the ones its uninstall entry records (all names are collected before the
// first deletion; a link is removed as a link), then RemoveUninstallEntry(name).
// A file that cannot be deleted stays and is reported; the entry then stays
// too, and so does the uninstaller, so that the user can try again once the
// file can go. A file that is gone already counts as removed. The uninstaller
// itself goes last and does not hold the entry back. With any other argument
// count or an unsafe name, nothing is removed. deleteFile deletes each file.
TRemovalReport RemoveShowFiles(const TDeleteFile& deleteFile = DeleteShowFile);

// What the dialog does on OK: RemoveShowFiles(deleteFile), and what to tell
// the user with the exit code. An error that escapes the removal is told as
// its message, with exit code 1 (something of the show may stay).
struct TRemovalAnswer {
  int ExitCode = 0;
  std::string Text;  // empty when everything went
};
TRemovalAnswer RemoveShowAndAnswer(const TDeleteFile& deleteFile = DeleteShowFile);

}  // namespace show
