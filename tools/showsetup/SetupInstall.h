// The install steps of a show's setup: its files into one folder, its entry
// in the list of installed programs under the user's or the machine's root.
// Portable over platform/Files and platform/Registry: on Linux the tests run
// them against a folder and the folder tree that stands in for the registry
// there.
//
// An installation completes or leaves nothing of its own behind: the files
// are written under temporary names first, a file they replace is kept
// aside until the end, and whatever fails takes back what the run did
// (files, folders it made, the entry) before the error leaves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "tools/showsetup/SetupPayload.h"

namespace show::setup {

// Where a show goes: the folder (ending with a separator) and the root key
// of its uninstall entry, HKEY_CURRENT_USER for the user who installs it,
// HKEY_LOCAL_MACHINE for everyone on the computer.
struct TInstallPlace {
  std::string Folder;
  HKEY Root = HKEY_CURRENT_USER;
};

// A show of the name is at the place and replacing it was not agreed:
// nothing was written.
class EShowExists : public Exception { using Exception::Exception; };
// A step of the installation failed; what() names the file or the entry and
// the reason. What the run wrote is gone again.
class EInstallFailed : public Exception { using Exception::Exception; };

// The exit codes of showsetup.exe, for scripts that install silently.
enum TSetupExitCode {
  seInstalled = 0,
  seFailed = 1,              // a step failed; what was written is gone again
  seDamaged = 2,             // the setup program fails its checks
  seShowExists = 3,          // a show of the name is there: add /replace
  seWrongArguments = 4,      // an option showsetup does not know
  seNeedsAdministrator = 5,  // for everyone, without administrator rights
  seCancelled = 6,           // the user cancelled the dialog
  seOtherCopy = 7,           // installed the other way (for the user / for everyone): add /both
};

// What the uninstall entry's DisplayName gets after the show's name while
// the show is installed both for the user and for everyone, so that the two
// entries in the list of installed programs differ.
inline constexpr char kJustForMeSuffix[] = " (just for me)";
inline constexpr char kForEveryoneSuffix[] = " (for everyone)";

// The uninstall entry's key of a show, below its root.
std::string EntryKey(const std::string& name);

// Whether a show of the name is at the place: NAME.scr in the folder, or an
// uninstall entry of the name under the root.
bool ShowInstalled(const std::string& name, const TInstallPlace& place);

// Whether the show's settings file at the place (NAME.epc) differs from the
// one the setup carries: the user changed the settings since, and
// replacing the show would replace them. False when there is none.
bool SettingsChanged(const TSetupPayload& setup, const TInstallPlace& place);

// Adds suffix to the DisplayName of the show's entry under root unless it
// ends with it already. False when there is no such entry or it cannot be
// written (another root may need rights this process lacks).
bool MarkDisplayName(HKEY root, const std::string& name, const std::string& suffix);

// Whether this process may write into the folder (or, while it is missing,
// into the nearest folder above it that exists) and the uninstall key under
// the root. Windows grants both for the machine only to a process with
// administrator rights: false there means "run elevated". Writes nothing
// that stays.
bool MayInstall(const TInstallPlace& place);

// The show's size in KB, rounded up, as the entry's EstimatedSize holds it.
uint32_t EstimatedSizeKb(const TSetupPayload& setup);

// Installs the setup's show at the place and returns the path of its
// NAME.scr:
// - the folder is made when missing;
// - every file is written under a temporary name beside its place, then
//   renamed into place, NAME.scr last; a file that is already there with
//   the same bytes (the uninstaller the shows of a folder share) is left as
//   it is;
// - the entry EntryKey(NAME) under the root gets DisplayName (the show's
//   name when the setup gives none), Publisher, URLInfoAbout and
//   DisplayVersion (each when the setup gives one); nameSuffix follows the
//   DisplayName (kJustForMeSuffix, kForEveryoneSuffix or none); DisplayIcon
//   ("<folder>NAME.scr,0"), EstimatedSize, NoModify and NoRepair (1),
//   InstallLocation (the folder without its last separator),
//   UninstallString ("<folder>showuninst.exe" "NAME") and
//   InstalledFilesValue (the setup's file names, one a line).
// Raises EShowExists when ShowInstalled and not replace, before anything is
// written; EInstallFailed naming what failed, after taking back what this
// run wrote: new files and folders go, replaced files come back, a new
// entry goes, and a replaced one loses the values the run added and gets
// its old texts back (numbers it held before keep their new values: the
// registry layer reads texts only).
std::string InstallShow(const TSetupPayload& setup, const TInstallPlace& place, bool replace,
                        const std::string& nameSuffix = {});

}  // namespace show::setup
