// The application object on X11: the one event loop of the program. It waits
// on the X connection until input arrives or the next timer of
// TTimerList::Default() is due, hands X events to the windows that belong to
// them, fires the due timers and then lets each window present what was
// drawn as one frame, one thing at a time on the calling thread. Input that
// arrives while a timer handler runs is handled after it.
#pragma once

#include <exception>
#include <functional>
#include <map>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace show {

class TX11Window;

class TX11App {
 public:
  // Uses the display but does not own it. While the object lives, X protocol
  // errors do not end the program: a window whose host went away may still
  // be drawn on once before its destruction is read, and such a request is
  // dropped.
  explicit TX11App(Display* display);
  ~TX11App();
  TX11App(const TX11App&) = delete;
  TX11App& operator=(const TX11App&) = delete;

  Display* Dpy() const { return display_; }

  // Runs until Terminate. Returns at once when Terminate came before.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Handles the X events already waiting and fires the timers that are due,
  // without waiting; for tests that drive the loop step by step.
  void ProcessMessages();

  // From now until the object goes, SIGTERM and SIGINT end Run, as
  // Terminate does, between two handlers: the signal handler only writes to
  // a pipe that the loop waits on beside the X connection. The handlers that
  // were there before come back when the object goes.
  void EndOnSignals();

  // Whether the top-level (full-screen) windows made on this application
  // carry _NET_WM_STATE_SKIP_TASKBAR. Set before the windows are made.
  bool SkipTaskbar = false;

  // Makes window the one that takes the show's input, however the server
  // reports it. grabbed: the program holds the keyboard and pointer grab on
  // the root window (TX11Desktop::SetScreenSaverRunning); a key or move that
  // the server then reports on the root (the focus or the pointer on a
  // window of another program: a window manager's, another show's) is the
  // window's own. Not grabbed (another program held the keyboard): the
  // program reads every key and move through XInput 2's raw events, which
  // the server sends to whoever asks, grab or no grab, and no longer the
  // core events of its windows (a move would count twice); so the input
  // that ends another show ends this one too. Returns false when the server
  // has no XInput 2.1 to read them.
  bool TakeInput(TX11Window& window, bool grabbed);
  // Whether the input comes through XInput 2's raw events (TakeInput).
  bool RawInput() const { return rawInput_; }
  // Called with an error that escaped an event or timer handler; the loop
  // goes on afterwards. Without a handler the message goes to stderr.
  std::function<void(const std::exception&)> OnException;

 private:
  friend class TX11Window;
  void AddWindow(unsigned long id, TX11Window* window) { windows_[id] = window; }
  void RemoveWindow(unsigned long id) { windows_.erase(id); }
  void Dispatch(XEvent& event);
  void DispatchRaw(XEvent& event);
  void HandleEvents();
  void FireTimers();
  void PresentWindows();
  void Wait(int timeoutMs);
  bool SignalArrived();
  void RestoreSignals();
  template <class F>
  void Guarded(F&& f);

  Display* display_;
  bool terminated_ = false;
  std::map<unsigned long, TX11Window*> windows_;
  int (*previousHandler_)(Display*, void*) = nullptr;
  bool endOnSignals_ = false;
  TX11Window* inputWindow_ = nullptr;
  bool rawInput_ = false;
  int xiOpcode_ = -1;
};

}  // namespace show
