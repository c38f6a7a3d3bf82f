// The show's entry in the system's list of installed programs, as showpack
// writes it and showuninst reads and removes it.
#pragma once

namespace show {

// The key below HKEY_LOCAL_MACHINE that holds one subkey per installed
// program, named after it. An installer writes the show's entry there with
// the values "DisplayName" and "UninstallString".
extern const char* const UninstallKey;

// The value of a show's entry that lists the files its installer wrote into
// the show's folder, one name per line.
extern const char* const InstalledFilesValue;

}  // namespace show
