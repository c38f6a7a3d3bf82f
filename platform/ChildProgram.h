// A program started by this one and watched without waiting: the window
// that started it goes on answering and asks now and then whether it ended.
// platform/posix/ChildProgram.cpp starts it on Linux, win32/ on Windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace show {

class TChildProgram {
 public:
  // Starts the program at `path` with the arguments after its own name
  // (the program sees `path` as its own name). Standard error goes to
  // errorFile when one is named and the system keeps such a stream (not a
  // Windows program with a window). Raises Exception saying why it could
  // not start.
  static std::unique_ptr<TChildProgram> Start(const std::string& path, const std::vector<std::string>& args,
                                              const std::string& errorFile = "");
  virtual ~TChildProgram() = default;

  // Whether the program ended; then exitCode holds its exit code (128 plus
  // the signal's number when a signal ended it). Never waits.
  virtual bool Ended(int& exitCode) = 0;
  // Ends the program at once, when it still runs, and waits for its end.
  virtual void Kill() = 0;
};

}  // namespace show
