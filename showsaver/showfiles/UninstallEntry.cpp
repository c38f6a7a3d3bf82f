/*
 * Defines the uninstall key path and the installed-files value name.
 */
#include "showsaver/showfiles/UninstallEntry.h"

namespace show {

// Ends with '/', so callers append the show's name directly.
const char* const UninstallKey = "Software/Microsoft/Windows/CurrentVersion/Uninstall/";
const char* const InstalledFilesValue = "InstalledFiles";

}  // namespace show
