// The show the service starts: NAME.scr /s as a child process, watched by a
// pidfd in the service's loop, ended with SIGTERM and, 2 s later, SIGKILL.
#pragma once

#include <sys/types.h>

#include <string>

namespace show {

class TShowChild {
 public:
  TShowChild() = default;
  ~TShowChild();
  TShowChild(const TShowChild&) = delete;
  TShowChild& operator=(const TShowChild&) = delete;

  // Starts `show /s` with standard error into errorLog. False with why set
  // when it could not be started (no such file, not executable).
  bool Start(const std::string& show, const std::string& errorLog, std::string& why);
  bool Running() const { return pid_ > 0; }
  // The pidfd, readable once the process ended; -1 when none runs.
  int Fd() const { return pidfd_; }
  // Asks it to end (SIGTERM); the loop sends Kill when it has not ended 2 s
  // later.
  void Terminate();
  void Kill();
  bool Stopping() const { return stopping_; }
  // Reaps the ended process: its exit code, 128 plus the signal's number for
  // a signal. Only after Fd became readable.
  int Reap();

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool stopping_ = false;
};

}  // namespace show
