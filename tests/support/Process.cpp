/*
 * Starts a child program with fork and execv and keeps its pid. Running reaps it with a
 * non-blocking waitpid and records the exit code once. Signal, WaitExit and the destructor all go
 * through Running, so they only act while the child is unreaped. The destructor kills and reaps a
 * child that still runs. Capture runs a shell command through popen, and ShellQuote builds a
 * single-quoted shell argument.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace show::test {

Process::Process(const std::string& exe, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env, const std::string& errFile) {
  // execv needs a null-terminated array; its pointers borrow from exe and args.
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  // Redirection and setenv happen only in the child, so the parent's environment stays as it was.
  // If execv returns, the child exits with 127.
  if (pid_ == 0) {
    if (!errFile.empty()) {
      // If the file cannot be opened, standard error stays inherited.
      const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::dup2(fd, 2);
    }
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
}

Process::~Process() {
  // The waitpid after SIGKILL reaps the child.
  if (pid_ > 0 && Running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool Process::Running() {
  if (exited_ || pid_ <= 0) return false;
  int status;
  // WNOHANG returns 0 while the child runs. A child ended by SIGKILL (9) records 137.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

void Process::Signal(int sig) {
  if (pid_ > 0 && Running()) ::kill(pid_, sig);
}

// On timeout this returns -1 and leaves the child running.
int Process::WaitExit(std::chrono::milliseconds timeout, std::chrono::milliseconds poll) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(poll);
  }
  return exitCode_;
}

std::string Capture(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int result = ::pclose(pipe);
  // A shell ended by a signal reports -1.
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Each quote becomes '\'', so it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace show::test
