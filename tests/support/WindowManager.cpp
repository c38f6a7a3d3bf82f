/*
 * Runs openbox as a child process for desktop tests and judges its state from root-window
 * properties rather than from its output. The constructor opens its own display connection, starts
 * openbox, then waits until a probe window appears in _NET_CLIENT_LIST. The destructor ends the
 * process first and then waits for openbox's _NET_SUPPORTING_WM_CHECK window to vanish. Each side
 * closes its own connection before returning, so no Xlib connection outlives a call.
 */
#include "tests/support/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"

namespace show::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The windows a root property of type WINDOW names, none when it is unset.
std::vector<Window> RootWindows(Display* d, const char* property) {
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  std::vector<Window> windows;
  // Up to 4096 items are read; with format 32 Xlib hands each item back as a long, hence the
  // unsigned long view of data. An unset property yields no data and so an empty list.
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, property, False), 0, 4096, False, XA_WINDOW, &type,
                         &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const auto* ids = reinterpret_cast<const unsigned long*>(data);
    windows.assign(ids, ids + n);
  }
  if (data) XFree(data);
  return windows;
}

// Whether window is still one of the root's children (asked that way, a
// window that is gone is no protocol error).
bool TopLevelExists(Display* d, Window window) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  bool found = false;
  // When XQueryTree fails, found stays false, so a failed query reads as a window that is gone.
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
    found = std::find(children, children + n, window) != children + n;
  if (children) XFree(children);
  return found;
}

// Maps probe windows until openbox lists one in _NET_CLIENT_LIST.
bool ManagesNewWindows(Display* d, Clock::time_point deadline) {
  std::vector<Window> probes;
  bool managed = false;
  while (!managed && Clock::now() < deadline) {
    XSetWindowAttributes a{};
    const Window probe = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, 0, &a);
    XStoreName(d, probe, "window manager probe");
    XMapWindow(d, probe);
    XSync(d, False);
    probes.push_back(probe);
    // Each probe is polled for at most 500 ms before a fresh one is mapped, and next never passes
    // the overall deadline, so the whole wait ends at it.
    const auto next = std::min(deadline, Clock::now() + 500ms);
    while (!managed && Clock::now() < next) {
      const std::vector<Window> clients = RootWindows(d, "_NET_CLIENT_LIST");
      managed = std::find(clients.begin(), clients.end(), probe) != clients.end();
      if (!managed) std::this_thread::sleep_for(10ms);
    }
  }
  // Every probe, listed or not, is destroyed, and XSync makes the server handle that before
  // returning, so none is left for the test to see.
  for (Window probe : probes) XDestroyWindow(d, probe);
  XSync(d, False);
  return managed;
}

}  // namespace

WindowManager::WindowManager(const std::string& log) : log_(log) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    why_ = "cannot open the display";
    return;
  }
  process_ = std::make_unique<Process>("/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
                                       std::vector<std::pair<std::string, std::string>>{}, log);
  // On failure why_ is set, which makes Ready false, and the whole log is appended; openbox is
  // still left running until the destructor ends it.
  if (!ManagesNewWindows(d, Clock::now() + 20s)) {
    why_ = "openbox did not manage a window within 20 seconds";
    if (!log.empty()) {
      const std::vector<unsigned char> said = ReadFile(log);
      why_ += ": " + std::string(said.begin(), said.end());
    }
  }
  XCloseDisplay(d);
}

WindowManager::~WindowManager() {
  // process_ is reset before the check window is looked up; if the property is already gone, check
  // is empty and the wait is skipped.
  process_.reset();
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  // The check window goes when the server has handled openbox's end.
  const std::vector<Window> check = RootWindows(d, "_NET_SUPPORTING_WM_CHECK");
  // The wait polls every 10 ms and gives up after 5 seconds, so the destructor always returns.
  const auto deadline = Clock::now() + 5s;
  while (!check.empty() && TopLevelExists(d, check.front()) && Clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  XCloseDisplay(d);
}

}  // namespace show::test
