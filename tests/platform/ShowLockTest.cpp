// The one-show lock: the first holder keeps it, a second is refused while it
// lives, and the lock goes with its holder, also when the holder is killed.
#include "platform/ShowLock.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "tests/support/TestSupport.h"
#endif

namespace show {
namespace {

#ifndef _WIN32
// Each case in a runtime folder of its own, so that runs side by side and a
// show on the machine's real desktop do not meet.
class ShowLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":0", 1);
  }
  test::TempDir runtime_;
};
#else
using ShowLockTest = ::testing::Test;
#endif

TEST_F(ShowLockTest, TheFirstShowKeepsItUntilItEnds) {
  EXPECT_FALSE(FullScreenShowRunning());
  {
    TShowLock first;
    ASSERT_TRUE(first.Taken());
    EXPECT_TRUE(FullScreenShowRunning());
    TShowLock second;
    EXPECT_FALSE(second.Taken());
    // Asking did not take it from the first.
    EXPECT_TRUE(FullScreenShowRunning());
  }
  EXPECT_FALSE(FullScreenShowRunning());
  TShowLock after;
  EXPECT_TRUE(after.Taken());
}

#ifndef _WIN32
TEST_F(ShowLockTest, AKilledShowLeavesItFree) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TShowLock lock;
    const char c = lock.Taken() ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_TRUE(FullScreenShowRunning());
  EXPECT_FALSE(TShowLock().Taken());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(FullScreenShowRunning());
  EXPECT_TRUE(TShowLock().Taken());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(ShowLockTest, DesktopsHaveLocksOfTheirOwn) {
  TShowLock first;
  ASSERT_TRUE(first.Taken());
  const std::string firstPath = ShowLockPath();
  EXPECT_EQ(firstPath, runtime_.Path() + "/showsaver-show-_0.lock");
  ::setenv("WAYLAND_DISPLAY", "wayland-lock-test/../x", 1);
  const std::string other = ShowLockPath();
  EXPECT_NE(other, firstPath);
  // A display name cannot lead the file out of its folder.
  EXPECT_EQ(other.find("/../"), std::string::npos);
  EXPECT_FALSE(FullScreenShowRunning());
  EXPECT_TRUE(TShowLock().Taken());
}

// Two shows of one desktop meet at one lock however their environment names
// it, else both would run.
TEST_F(ShowLockTest, OneDesktopHasOneLockHoweverItIsNamed) {
  const std::string pid = std::to_string(::getpid());
  const std::string x = ":" + pid, wayland = "wayland-lock-" + pid;
  for (const auto& [name, a, b] :
       {std::tuple{"X screen", x, x + ".0"}, std::tuple{"Wayland full path", wayland, "/run/user/1000/" + wayland}}) {
    SCOPED_TRACE(name);
    const bool isWayland = std::string(name).rfind("Wayland", 0) == 0;
    const char* variable = isWayland ? "WAYLAND_DISPLAY" : "DISPLAY";
    ::setenv(variable, a.c_str(), 1);
    TShowLock first;
    ASSERT_TRUE(first.Taken());
    ::setenv(variable, b.c_str(), 1);
    EXPECT_TRUE(FullScreenShowRunning());
    EXPECT_FALSE(TShowLock().Taken());
    ::unsetenv("WAYLAND_DISPLAY");
  }
}
#endif

}  // namespace
}  // namespace show
