// A test that cannot run here (a tool missing, a desktop that did not
// start) skips with its reason, except in a run marked as CI (SHOW_CI set,
// as scripts/test.sh sets it), which installs everything such tests need:
// there the same reason fails the test, so that a green run means every
// suite ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace show::test {

inline bool InCi() {
  const char* ci = std::getenv("SHOW_CI");
  return ci && *ci && std::string(ci) != "0";
}

// The last lines of a tool's log, for the reason a test gives when the tool
// could not run; "(no log at PATH)" when there is none.
inline std::string LogTail(const std::string& path, int lines = 40) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "(no log at " + path + ")";
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  size_t from = text.size();
  for (int n = 0; n < lines && from > 0; ++n) {
    const size_t nl = text.rfind('\n', from - 1);
    from = nl == std::string::npos ? 0 : nl;
  }
  if (from > 0) ++from;  // past the line end
  return "--- " + path + ":\n" + text.substr(from);
}

}  // namespace show::test

// Ends the test (or fixture set-up) here: a failure in CI, else a skip; the
// message (a std::string expression) says why, with the tool's own log.
#define SHOW_SKIP_OR_FAIL(message)            \
  do {                                        \
    const std::string showSkipWhy_ = (message); \
    if (::show::test::InCi()) {               \
      GTEST_FAIL() << showSkipWhy_;           \
    } else {                                  \
      GTEST_SKIP() << showSkipWhy_;           \
    }                                         \
  } while (0)
