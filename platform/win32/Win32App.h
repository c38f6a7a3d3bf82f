// The application object on Windows: the one message loop of the program.
// It waits for window messages until the next timer of TTimerList::Default()
// is due, dispatches the messages, fires the due timers and then lets each
// window present what was drawn as one frame, all on the calling thread.
#pragma once

#include <exception>
#include <functional>
#include <vector>

namespace show {

class TWin32Window;

class TWin32App {
 public:
  TWin32App();
  ~TWin32App();
  TWin32App(const TWin32App&) = delete;
  TWin32App& operator=(const TWin32App&) = delete;

  // Runs until Terminate or a WM_QUIT message. Returns at once when
  // Terminate came before.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Whether the top-level windows made on this application stay out of the
  // task bar, all but the full-screen show's own (TWin32Window). Set before
  // the windows are made.
  bool SkipTaskbar = false;

  // Called with an error that escaped a message or timer handler; the loop
  // goes on afterwards. Exceptions never cross the system's window
  // procedure: each is caught there and handed over here.
  std::function<void(const std::exception&)> OnException;

  // The running application, for the windows' procedure.
  static TWin32App* Current();
  void Report(const std::exception& e);

 private:
  friend class TWin32Window;
  void AddWindow(TWin32Window* window) { windows_.push_back(window); }
  void RemoveWindow(TWin32Window* window);
  bool HandleMessages();
  void FireTimers();
  void PresentWindows();

  bool terminated_ = false;
  std::vector<TWin32Window*> windows_;
  TWin32App* previous_ = nullptr;
};

}  // namespace show
