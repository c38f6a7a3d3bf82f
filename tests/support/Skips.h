// A test that cannot run here (a tool missing, a desktop that did not
// start) skips with its reason, except in a run marked as CI (SHOW_CI set,
// as scripts/test.sh sets it), which installs everything such tests need:
// there the same reason fails the test, so that a green run means every
// suite ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace show::test {

inline bool InCi() {
  const char* ci = std::getenv("SHOW_CI");
  return ci && *ci && std::string(ci) != "0";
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
