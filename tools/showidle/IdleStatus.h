// Where the running service keeps its lock and tells `showidle status` how
// it is: two files in the user's runtime folder.
#pragma once

#include <string>
#include <vector>

namespace show {

// The folder of the service's lock and status files: $XDG_RUNTIME_DIR, else
// /tmp/showsaver-UID made private. Empty when there is none to be had.
std::string IdleRuntimeFolder();
std::string IdleStatusPath();
std::string IdleLockPath();

// What the running service last wrote about itself, for `showidle status`.
struct TIdleStatus {
  bool Running = false;  // the lock is held
  long Pid = 0;
  std::string Source, State, Error;
  std::vector<std::string> Held;
};
TIdleStatus ReadIdleStatus();

}  // namespace show
