// The showpack program run by the tests, with what it writes caught.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"

namespace show::test {

struct TRun {
  int Code = -1;
  std::string Out, Err;
};

// Runs SHOWPACK_EXE with args, no standard input, standard output and
// standard error caught.
inline TRun Showpack(const std::vector<std::string>& args) {
  TempDir io;
  std::string cmd = ShellQuote(SHOWPACK_EXE);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " >" + ShellQuote(io.File("out")) + " 2>" + ShellQuote(io.File("err")) + " </dev/null";
  const int status = std::system(cmd.c_str());
  auto text = [&](const char* name) {
    const std::vector<unsigned char> b = ReadFile(io.File(name));
    return std::string(b.begin(), b.end());
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text("out"), text("err")};
}

}  // namespace show::test
