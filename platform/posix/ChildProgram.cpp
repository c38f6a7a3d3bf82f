#include "platform/ChildProgram.h"

#include <fcntl.h>
#include <cerrno>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SysUtils.h"

extern char** environ;

namespace show {

namespace {

class TPosixChild : public TChildProgram {
 public:
  explicit TPosixChild(pid_t pid) : pid_(pid) {}
  // A child still running is left to run; its end is collected by no one
  // but the system, as for any program whose parent went first.
  ~TPosixChild() override = default;

  bool Ended(int& exitCode) override {
    if (!ended_) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == 0) return false;
      ended_ = true;
      if (r < 0) code_ = 127;  // no such child any more: nothing to tell
      else if (WIFEXITED(status)) code_ = WEXITSTATUS(status);
      else if (WIFSIGNALED(status)) code_ = 128 + WTERMSIG(status);
    }
    exitCode = code_;
    return true;
  }

  void Kill() override {
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    code_ = 128 + SIGKILL;
  }

 private:
  pid_t pid_;
  bool ended_ = false;
  int code_ = 0;
};

// The file actions of a spawn, released on every path.
struct TFileActions {
  posix_spawn_file_actions_t Actions;
  TFileActions() { posix_spawn_file_actions_init(&Actions); }
  ~TFileActions() { posix_spawn_file_actions_destroy(&Actions); }
};

}  // namespace

std::unique_ptr<TChildProgram> TChildProgram::Start(const std::string& path, const std::vector<std::string>& args,
                                                    const std::string& errorFile) {
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  TFileActions files;
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&files.Actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn reports a program that cannot be run (missing, not
  // executable) here, before anything else happens.
  const int err = ::posix_spawn(&pid, path.c_str(), &files.Actions, nullptr, argv.data(), environ);
  if (err != 0) throw Exception(path + ": cannot start the program: " + SysErrorMessage(err));
  return std::make_unique<TPosixChild>(pid);
}

}  // namespace show
