// The application object on Wayland: the connection to the compositor, the
// outputs it offers and the one event loop of the program. Like the X11
// loop, each round handles the events that arrived (input first), fires the
// due timers of TTimerList::Default() and then lets each window present what
// was drawn as one frame, one thing at a time on the calling thread.
//
// Input comes through the seats: keys go to the window that has the
// keyboard, pointer moves to the window under the pointer. Where the
// pointer was when a window appeared under it, and a motion to the position
// it already had, are no move and reach no window; entering one of our
// windows from another, or from outside once it shows, is one.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_output;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace show {

class TWaylandApp;
class TWaylandWindow;

// An output as the compositor last described it.
struct TWaylandOutput {
  uint32_t Global = 0;            // the registry's name for it
  wl_output* Output = nullptr;
  zxdg_output_v1* XdgOutput = nullptr;
  std::string Name;               // the connector ("DP-2", "HEADLESS-1") when told
  int32_t ModeWidth = 0, ModeHeight = 0;  // the current mode, in pixels
  int32_t Transform = 0;          // wl_output_transform
  int32_t Scale = 1;              // physical pixels per surface unit
  bool Described = false;         // a first "done" came
  TWaylandApp* App = nullptr;
  // One teardown, whether the output leaves the desktop or the
  // connection ends: its objects go with it.
  TWaylandOutput() = default;
  ~TWaylandOutput();
  TWaylandOutput(const TWaylandOutput&) = delete;
  TWaylandOutput& operator=(const TWaylandOutput&) = delete;
  // The output's size in pixels as the desktop shows it: the mode, turned
  // when the output is rotated a quarter.
  int32_t Width() const;
  int32_t Height() const;
};

class TWaylandApp {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names (wayland-0 when unset)
  // and learns its globals and outputs. Raises Exception when none answers.
  TWaylandApp();
  ~TWaylandApp();
  TWaylandApp(const TWaylandApp&) = delete;
  TWaylandApp& operator=(const TWaylandApp&) = delete;

  // Whether the compositor offers layer-shell surfaces, which the saver's
  // windows are.
  bool HasLayerShell() const { return layerShell_ != nullptr; }
  // The outputs described so far, in the order the compositor announced
  // them.
  std::vector<TWaylandOutput*> Outputs() const;
  // Waits until the compositor has handled every request sent so far and
  // sent its answers; handles them.
  void Roundtrip();

  // Runs until Terminate, or until the connection to the compositor breaks.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Handles the events already waiting and fires the due timers, without
  // waiting; then presents.
  void ProcessMessages();

  // Called with an error that escaped an event or timer handler; the loop
  // goes on afterwards. Without a handler the message goes to stderr.
  std::function<void(const std::exception&)> OnException;
  // An output was added and described, or is about to go.
  std::function<void(TWaylandOutput&)> OnOutputAdded;
  std::function<void(TWaylandOutput&)> OnOutputRemoved;

  // Runs f, handing an exception that escapes it to OnException: events
  // come through the library's C callbacks, which no exception may cross.
  template <class F>
  void Guarded(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      Report(e);
    }
  }

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }

 private:
  friend class TWaylandWindow;
  friend struct TWaylandListeners;
  struct TSeat;
  void AddWindow(TWaylandWindow* window) { windows_.push_back(window); }
  void RemoveWindow(TWaylandWindow* window);
  TWaylandWindow* WindowOf(wl_surface* surface) const;
  void Report(const std::exception& e);
  void AddGlobal(uint32_t name, const char* interface, uint32_t version);
  void RemoveGlobal(uint32_t name);
  void WatchXdgOutput(TWaylandOutput& output);
  void OutputDone(TWaylandOutput& output);
  void SeatCapabilities(TSeat& seat, uint32_t caps);
  void PointerAt(wl_surface* surface, int32_t x, int32_t y, bool enter);
  void FireTimers();
  void PresentWindows();
  void Dispatch();
  void Wait(int timeoutMs);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  std::vector<std::unique_ptr<TWaylandOutput>> outputs_;
  std::vector<std::unique_ptr<TSeat>> seats_;
  std::vector<TWaylandWindow*> windows_;
  // Where the pointer was last seen: its surface and position there (in
  // 1/256 of a surface unit, as the compositor counts); kept when it leaves.
  wl_surface* pointerSurface_ = nullptr;
  std::optional<std::pair<int32_t, int32_t>> pointerAt_;
  bool terminated_ = false;
};

}  // namespace show
