// A program started by a test: runs until it ends or the object goes (then
// it is killed).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace show::test {

class Process {
 public:
  // Starts exe with args; env holds NAME=VALUE pairs set in the child only;
  // standard error goes to errFile when one is named.
  Process(const std::string& exe, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& errFile = "");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  void Signal(int sig);
  // Waits up to timeout for the end, looking every poll: the exit code (128 +
  // signal when a signal ended it), or -1 when it still runs.
  int WaitExit(std::chrono::milliseconds timeout, std::chrono::milliseconds poll = std::chrono::milliseconds(10));

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

// Runs a shell command and returns what it wrote on standard output, without
// a last line end; status, when given, receives its exit code.
std::string Capture(const std::string& command, int* status = nullptr);

// The text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace show::test
