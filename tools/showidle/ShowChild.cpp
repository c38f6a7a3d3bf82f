/*
 * Starts the show as a child with the argument "/s", learns synchronously whether its exec failed,
 * and keeps its pid and a pidfd for the service's poll. Terminate sends SIGTERM once, Kill sends
 * SIGKILL, and Reap waits for the child and resets everything, so Start can run again.
 */
#include "tools/showidle/ShowChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace show {

// A child still there is killed and reaped, so none outlives this object.
TShowChild::~TShowChild() {
  if (pid_ > 0) {
    Kill();
    Reap();
  }
}

bool TShowChild::Start(const std::string& show, const std::string& errorLog, std::string& why) {
  if (::access(show.c_str(), X_OK) != 0) {
    why = show + ": " + std::strerror(errno);
    return false;
  }
  // The exec's errno comes back through a pipe that the exec closes.
  int report[2];
  // A successful exec closes the write end and the read sees end of file; a failed exec writes its
  // errno, so n equals sizeof err.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    why = std::string("cannot start the show: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = std::string("cannot start the show: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (pid == 0) {
    // Signals the service blocks for its signalfd would stay blocked in the
    // show: it gets a clean mask.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!errorLog.empty()) {
      // The show's stderr goes to the log, emptied on each start; LastLine reads it for the error
      // message.
      const int fd = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 2);
        ::close(fd);
      }
    }
    const char* argv[] = {show.c_str(), "/s", nullptr};
    ::execv(show.c_str(), const_cast<char* const*>(argv));
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t n;
  do n = ::read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == sizeof err) {
    ::waitpid(pid, nullptr, 0);
    why = show + ": " + std::strerror(err);
    return false;
  }
  pid_ = pid;
  // -1 when pidfd_open fails.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  stopping_ = false;
  return true;
}

void TShowChild::Terminate() {
  // stopping_ makes SIGTERM go out once per show.
  if (pid_ <= 0 || stopping_) return;
  stopping_ = true;
  ::kill(pid_, SIGTERM);
}

void TShowChild::Kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

// Gives the exit code, or 128 plus the signal, e.g. 137 for SIGKILL; 0 when there is no child.
int TShowChild::Reap() {
  if (pid_ <= 0) return 0;
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid_, &status, 0);
  while (r < 0 && errno == EINTR);
  pid_ = -1;
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  stopping_ = false;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace show
