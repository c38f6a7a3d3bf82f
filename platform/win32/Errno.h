// The errno value of a system error code, for the file routines that report
// errno values on both systems, and the system's own text for the code.
#pragma once

#include <windows.h>

#include <string>

namespace show {

// The errno value that the portable code decides on (ENOENT, EACCES, EBUSY,
// ...; EIO for the codes it has no case for). The code is kept as this
// thread's last system error, so that SysErrorMessage of the result gives
// the system's text for the code itself, as GetLastError keeps it for the
// system's own calls.
int ErrnoOf(DWORD error);

// The system's message for a system error code (FormatMessageW) in UTF-8,
// without its line end and its closing full stop, as the C library's texts
// end; empty when the system has no text for it.
std::string SystemErrorText(DWORD error);

}  // namespace show
