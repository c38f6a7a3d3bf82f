// What the installer and the uninstaller do on Windows about the user's
// rights and their own program file: whether the process runs with
// administrator rights, running the program again with them (the system
// asks the user first) and waiting for it, and taking the running
// uninstaller out of a show's folder, which the system does not let a
// running program delete.
#pragma once

#include <string>

namespace show {

// Whether the process holds the full administrator token (runs elevated).
bool IsElevated();

// The arguments of the process's command line as the system holds them:
// everything after the program's own name, with its quotes as typed.
std::wstring OwnArguments();

// Runs the program's own file again with administrator rights (the verb
// "runas": the system asks the user) with the given arguments, and waits
// for its end. Returns its exit code, or -1 when it did not start; declined
// (when given) tells whether the user said no.
int RunElevated(const std::wstring& arguments, bool* declined = nullptr);

// Takes the running program's own file (path, UTF-8) out of its folder: it
// moves into the user's temporary folder, where its deletion is scheduled
// for the next start of the system when the rights allow it. Returns 0, or
// the errno value of the reason it stays.
int RemoveOwnProgram(const std::string& path);

// Removes the folder (UTF-8, ending with a separator) when it is empty; a
// folder with anything in it stays. The process's working folder leaves it
// first, since the system keeps a working folder in use.
void RemoveFolderWhenEmpty(const std::string& folder);

}  // namespace show
