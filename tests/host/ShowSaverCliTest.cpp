// The real program, started as a user or the system would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Outcome of one run: the exit code, or -1 when the program did not exit normally; standard output
// and standard error together; and the seconds from start to end.
struct Result {
  int exitCode;
  std::string err;
  double seconds;
};

// With display null, `env -u DISPLAY` starts the program with DISPLAY removed; otherwise DISPLAY
// is set to the given value. The program path and each argument are put in single quotes so spaces
// stay inside one argument.
Result RunSaver(const std::vector<std::string>& args, const char* display) {
  std::string cmd;
  cmd += display ? std::string("DISPLAY=") + display : std::string("env -u DISPLAY");
  cmd += " '" SHOWSAVER_EXE "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  // Standard error joins standard output so `err` holds every message, and input from /dev/null
  // means the program cannot wait for a keyboard.
  cmd += " 2>&1 </dev/null";
  const auto start = std::chrono::steady_clock::now();
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the shell and returns its wait status, which WIFEXITED and WEXITSTATUS decode
  // below.
  const int status = ::pclose(p);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, s};
}

// These command lines open no window, so they need no display at all.
TEST(ShowSaverProgram, LinesThatShowNothingEndAtOnceWithExitCode0) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"/a"}, {"/p"}, {"/p:1234"}, {"/p", "0"}, {"/p", "abc"}, {"/p", "1", "2", "3"}, {"/a", "1234"},
           {"-window-id"}, {"--window-id", "0"}, {"-window-id", "abc"}}) {
    const Result r = RunSaver(args, nullptr);
    EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
    // The 5-second bound shows these lines end without waiting for any window or display.
    EXPECT_LT(r.seconds, 5.0);
  }
}

// With DISPLAY unset, each of these modes must end with status 1 and output that mentions
// "display".
TEST(ShowSaverProgram, ModesThatNeedADisplaySayWhenThereIsNone) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/c"}, {"/s"}, {"-root"}, {"--window-id", "1234"}}) {
    const Result r = RunSaver(args, nullptr);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_NE(r.err.find("display"), std::string::npos) << args[0] << ": " << r.err;
  }
}

}  // namespace
