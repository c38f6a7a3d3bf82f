#include "platform/wayland/WaylandApp.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SysUtils.h"
#include "platform/Timer.h"
#include "platform/wayland/LayerShell.h"
#include "platform/wayland/WaylandWindow.h"
#include "xdg-output-unstable-v1-client.h"

namespace show {

TWaylandOutput::~TWaylandOutput() {
  if (XdgOutput) zxdg_output_v1_destroy(XdgOutput);
  if (Output) wl_output_destroy(Output);
}

int32_t TWaylandOutput::Width() const { return Transform % 2 ? ModeHeight : ModeWidth; }
int32_t TWaylandOutput::Height() const { return Transform % 2 ? ModeWidth : ModeHeight; }

// A seat and the keyboard and pointer it has now.
struct TWaylandApp::TSeat {
  TWaylandApp* App = nullptr;
  uint32_t Global = 0;
  wl_seat* Seat = nullptr;
  wl_keyboard* Keyboard = nullptr;
  wl_pointer* Pointer = nullptr;
  wl_surface* Focus = nullptr;  // the surface that has the keyboard
  ~TSeat() {
    if (Keyboard) wl_keyboard_destroy(Keyboard);
    if (Pointer) wl_pointer_destroy(Pointer);
    if (Seat) wl_seat_destroy(Seat);
  }
};

// The library's callbacks, each handing on to the application. The events
// the saver has no use for still need a function each: the library calls
// every one the compositor sends.
struct TWaylandListeners {
  // ---- Registry
  static void Global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
    static_cast<TWaylandApp*>(data)->AddGlobal(name, interface, version);
  }
  static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<TWaylandApp*>(data)->RemoveGlobal(name);
  }
  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

  // ---- Outputs
  static void Geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                       int32_t transform) {
    static_cast<TWaylandOutput*>(data)->Transform = transform;
  }
  static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* o = static_cast<TWaylandOutput*>(data);
    o->ModeWidth = width;
    o->ModeHeight = height;
  }
  static void Done(void* data, wl_output*) {
    auto* o = static_cast<TWaylandOutput*>(data);
    o->App->OutputDone(*o);
  }
  static void Scale(void* data, wl_output*, int32_t factor) {
    static_cast<TWaylandOutput*>(data)->Scale = std::max(1, factor);
  }
  static void OutputName(void* data, wl_output*, const char* name) {
    static_cast<TWaylandOutput*>(data)->Name = name;
  }
  static void OutputDescription(void*, wl_output*, const char*) {}
  static constexpr wl_output_listener kOutput{Geometry, Mode, Done, Scale, OutputName, OutputDescription};

  static void XdgPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
  static void XdgSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
  static void XdgDone(void*, zxdg_output_v1*) {}
  static void XdgName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<TWaylandOutput*>(data)->Name = name;
  }
  static void XdgDescription(void*, zxdg_output_v1*, const char*) {}
  static constexpr zxdg_output_v1_listener kXdgOutput{XdgPosition, XdgSize, XdgDone, XdgName, XdgDescription};

  // ---- Seats
  static void Capabilities(void* data, wl_seat*, uint32_t caps) {
    auto* seat = static_cast<TWaylandApp::TSeat*>(data);
    seat->App->SeatCapabilities(*seat, caps);
  }
  static void SeatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener kSeat{Capabilities, SeatName};

  static void Keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { ::close(fd); }
  static void KeyEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    auto* seat = static_cast<TWaylandApp::TSeat*>(data);
    seat->Focus = surface;
    // The keys held when the surface got the keyboard were pressed for
    // something else: only the ones pressed from now on count.
    if (TWaylandWindow* w = seat->App->WindowOf(surface))
      seat->App->Guarded([w] {
        if (w->OnActivate) w->OnActivate();
      });
  }
  static void KeyLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    static_cast<TWaylandApp::TSeat*>(data)->Focus = nullptr;
  }
  static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto* seat = static_cast<TWaylandApp::TSeat*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    if (TWaylandWindow* w = seat->App->WindowOf(seat->Focus))
      seat->App->Guarded([w, key] {
        if (w->OnKeyDown) w->OnKeyDown(key, 0);
      });
  }
  static void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
  static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
  static constexpr wl_keyboard_listener kKeyboard{Keymap, KeyEnter, KeyLeave, Key, Modifiers, RepeatInfo};

  static void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                           wl_fixed_t y) {
    auto* seat = static_cast<TWaylandApp::TSeat*>(data);
    TWaylandWindow* w = seat->App->WindowOf(surface);
    if (w && !w->CursorVisible()) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    seat->App->PointerAt(surface, x, y, true);
  }
  static void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
  static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* seat = static_cast<TWaylandApp::TSeat*>(data);
    seat->App->PointerAt(seat->App->pointerSurface_, x, y, false);
  }
  static void Button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
  static void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, uint32_t) {}
  static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
  static void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
  static constexpr wl_pointer_listener kPointer{PointerEnter, PointerLeave, Motion,     Button,       Axis,
                                                Frame,        AxisSource,   AxisStop,   AxisDiscrete, AxisValue120};
};

TWaylandApp::TWaylandApp() {
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    throw Exception(std::string("cannot connect to the Wayland compositor ") + (name && *name ? name : "wayland-0") +
                    ": " + std::strerror(errno));
  }
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &TWaylandListeners::kRegistry, this);
  // The globals, then what the outputs and seats say of themselves.
  Roundtrip();
  Roundtrip();
}

TWaylandApp::~TWaylandApp() {
  seats_.clear();
  outputs_.clear();
  if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
  if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

std::vector<TWaylandOutput*> TWaylandApp::Outputs() const {
  std::vector<TWaylandOutput*> described;
  for (const auto& o : outputs_)
    if (o->Described) described.push_back(o.get());
  return described;
}

void TWaylandApp::Roundtrip() {
  if (wl_display_roundtrip(display_) < 0) terminated_ = true;
}

void TWaylandApp::Report(const std::exception& e) {
  if (OnException)
    OnException(e);
  else
    std::fprintf(stderr, "%s\n", e.what());
}

namespace {

template <class T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

void TWaylandApp::AddGlobal(uint32_t name, const char* interface, uint32_t version) {
  const std::string i = interface;
  if (i == wl_compositor_interface.name) {
    compositor_ = Bind<wl_compositor>(registry_, name, &wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(registry_, name, &wl_shm_interface, version, 1);
  } else if (i == zwlr_layer_shell_v1_interface.name) {
    layerShell_ = Bind<zwlr_layer_shell_v1>(registry_, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (i == zxdg_output_manager_v1_interface.name) {
    xdgOutputs_ = Bind<zxdg_output_manager_v1>(registry_, name, &zxdg_output_manager_v1_interface, version, 3);
    for (auto& o : outputs_) WatchXdgOutput(*o);
  } else if (i == wl_output_interface.name) {
    auto o = std::make_unique<TWaylandOutput>();
    o->Global = name;
    o->Output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 4);
    o->App = this;
    wl_output_add_listener(o->Output, &TWaylandListeners::kOutput, o.get());
    WatchXdgOutput(*o);
    outputs_.push_back(std::move(o));
  } else if (i == wl_seat_interface.name) {
    auto seat = std::make_unique<TSeat>();
    seat->App = this;
    seat->Global = name;
    seat->Seat = Bind<wl_seat>(registry_, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(seat->Seat, &TWaylandListeners::kSeat, seat.get());
    seats_.push_back(std::move(seat));
  }
}

void TWaylandApp::WatchXdgOutput(TWaylandOutput& o) {
  if (!xdgOutputs_ || o.XdgOutput) return;
  o.XdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o.Output);
  zxdg_output_v1_add_listener(o.XdgOutput, &TWaylandListeners::kXdgOutput, &o);
}

void TWaylandApp::RemoveGlobal(uint32_t name) {
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    TWaylandOutput& o = **it;
    if (o.Global != name) continue;
    if (o.Described && OnOutputRemoved) Guarded([&] { OnOutputRemoved(o); });
    outputs_.erase(it);
    return;
  }
  for (auto it = seats_.begin(); it != seats_.end(); ++it) {
    if ((*it)->Global != name) continue;
    if ((*it)->Pointer) pointerAt_.reset();
    seats_.erase(it);
    return;
  }
}

void TWaylandApp::OutputDone(TWaylandOutput& o) {
  const bool added = !o.Described;
  o.Described = true;
  if (added) {
    if (OnOutputAdded) Guarded([&] { OnOutputAdded(o); });
    return;
  }
  for (TWaylandWindow* w : windows_)
    if (&w->Output() == &o) Guarded([w] { w->OutputChanged(); });
}

void TWaylandApp::SeatCapabilities(TSeat& seat, uint32_t caps) {
  const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, pointer = caps & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !seat.Keyboard) {
    seat.Keyboard = wl_seat_get_keyboard(seat.Seat);
    wl_keyboard_add_listener(seat.Keyboard, &TWaylandListeners::kKeyboard, &seat);
  } else if (!keyboard && seat.Keyboard) {
    wl_keyboard_destroy(seat.Keyboard);
    seat.Keyboard = nullptr;
    seat.Focus = nullptr;
  }
  if (pointer && !seat.Pointer) {
    seat.Pointer = wl_seat_get_pointer(seat.Seat);
    wl_pointer_add_listener(seat.Pointer, &TWaylandListeners::kPointer, &seat);
  } else if (!pointer && seat.Pointer) {
    wl_pointer_destroy(seat.Pointer);
    seat.Pointer = nullptr;
  }
}

// The pointer is now at (x, y) on surface, told by an enter or a motion
// event. Any change from where it was last seen, on the same surface or
// onto another of ours, is a move of the window now under the pointer. Where
// it was before the first event nobody tells: a compositor that finds a new
// surface under a pointer that has not moved tells it in the same breath as
// it maps the surface, before the surface's first frame is done; an enter
// into a surface already shown came from a move.
void TWaylandApp::PointerAt(wl_surface* surface, int32_t x, int32_t y, bool enter) {
  const std::pair<int32_t, int32_t> at{x, y};
  TWaylandWindow* w = WindowOf(surface);
  const bool moved = pointerAt_ ? surface != pointerSurface_ || *pointerAt_ != at : enter && w && w->shown_;
  pointerSurface_ = surface;
  pointerAt_ = at;
  if (moved && w)
    Guarded([w, x, y] {
      if (w->OnMouseMove) w->OnMouseMove(0, wl_fixed_to_int(x), wl_fixed_to_int(y));
    });
}

void TWaylandApp::RemoveWindow(TWaylandWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  for (auto& seat : seats_)
    if (seat->Focus && WindowOf(seat->Focus) == nullptr) seat->Focus = nullptr;
}

TWaylandWindow* TWaylandApp::WindowOf(wl_surface* surface) const {
  if (!surface) return nullptr;
  for (TWaylandWindow* w : windows_)
    if (w->surface_ == surface) return w;
  return nullptr;
}

void TWaylandApp::FireTimers() {
  Guarded([] { TTimerList::Default().FireDue(); });
}

void TWaylandApp::PresentWindows() {
  // A copy: a window's presentation never adds or removes windows, but the
  // list must not be walked while a handler could.
  const std::vector<TWaylandWindow*> windows = windows_;
  for (TWaylandWindow* w : windows) w->Present();
}

void TWaylandApp::Dispatch() {
  if (wl_display_dispatch_pending(display_) < 0) terminated_ = true;
}

// Until events arrive from the compositor or the timeout (ms, -1 for none)
// runs out; reads what arrived. A broken connection ends the loop.
void TWaylandApp::Wait(int timeoutMs) {
  while (wl_display_prepare_read(display_) != 0) {
    Dispatch();
    if (terminated_) return;
    timeoutMs = 0;  // events were waiting: handle them before sleeping
  }
  pollfd p{wl_display_get_fd(display_), POLLIN, 0};
  if (wl_display_flush(display_) < 0 && errno == EAGAIN) p.events |= POLLOUT;
  const int n = ::poll(&p, 1, timeoutMs);
  if (n > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP))) {
    if (wl_display_read_events(display_) < 0) terminated_ = true;
  } else {
    wl_display_cancel_read(display_);
  }
}

void TWaylandApp::ProcessMessages() {
  wl_display_flush(display_);
  Wait(0);
  Dispatch();
  if (!terminated_) FireTimers();
  PresentWindows();
  wl_display_flush(display_);
}

// Each round: the events that are waiting (input first, so that a key never
// waits behind drawing), the timers that are due, then one frame per window
// of what they drew; then a wait for input, a frame callback or the next
// timer.
void TWaylandApp::Run() {
  while (!terminated_) {
    Dispatch();
    if (terminated_) break;
    FireTimers();
    if (terminated_) break;
    PresentWindows();
    TTimerList& timers = TTimerList::Default();
    const int64_t due = timers.NextDue();
    int timeout = -1;
    if (due >= 0) timeout = static_cast<int>(std::clamp<int64_t>(due - timers.Clock().NowMs(), 0, INT_MAX));
    Wait(timeout);
    if (wl_display_get_error(display_) != 0) terminated_ = true;
  }
  wl_display_flush(display_);
}

}  // namespace show
