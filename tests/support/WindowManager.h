// openbox on $DISPLAY, for tests of what a user sees on a desktop. Kept
// apart from Xlib's header, whose macros clash with gtest.
#pragma once

#include <memory>
#include <string>

namespace show::test {

class Process;

class WindowManager {
 public:
  // Starts openbox and returns once it manages new windows, or after 20
  // seconds; its standard error goes to log when one is named.
  //
  // Its supporting window alone does not tell that: openbox names it before
  // it has finished starting, and a window mapped in between is never
  // managed nor shown. So the wait maps small probe windows, a new one every
  // half second, until openbox lists one among its clients.
  explicit WindowManager(const std::string& log = "");
  // Ends openbox and returns once the server has let its windows go, so
  // that the next test's desktop does not see them.
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Whether openbox came up and manages windows; when not, Why() says why.
  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::unique_ptr<Process> process_;
  std::string log_;
  std::string why_;
};

}  // namespace show::test
