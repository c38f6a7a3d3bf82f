// The errno value of a system error code, for the file routines that report
// errno values on both systems.
#pragma once

#include <windows.h>

namespace show {

int ErrnoOf(DWORD error);

}  // namespace show
