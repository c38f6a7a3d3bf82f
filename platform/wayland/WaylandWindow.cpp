#include "platform/wayland/WaylandWindow.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/cairo/CairoSurface.h"
#include "platform/wayland/LayerShell.h"
#include "platform/wayland/WaylandApp.h"

namespace show {

namespace {

TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

}  // namespace

// ---- Buffers -----------------------------------------------------------------

// The window's pixels: two buffers in one shared-memory pool that the
// compositor reads frames from (XRGB8888: the canvas's 0x00RRGGBB words),
// the canvas drawing into one of them.
//
// The compositor reads a committed buffer until it releases it, so nothing
// is drawn into a buffer it holds: before a drawing operation (Writable) the
// canvas moves to a buffer the compositor does not hold, waiting for a
// release when it holds both. Each buffer remembers the part drawn into the
// other since it was last brought up to date, so that a move copies only
// what changed. The releases come on a queue of their own, so that waiting
// for one runs no other event's handler in the middle of a drawing.
class TWaylandBuffers {
 public:
  TWaylandBuffers(wl_display* display, wl_shm* shm, int32_t width, int32_t height)
      : display_(display), width_(width), height_(height) {
    const size_t frame = static_cast<size_t>(width) * height * 4;
    size_ = frame * 2;
    const int fd = memfd_create("showsaver-frames", MFD_CLOEXEC);
    if (fd < 0) throw Exception(std::string("cannot make the window's buffers: ") + std::strerror(errno));
    if (ftruncate(fd, static_cast<off_t>(size_)) != 0) {
      const int e = errno;
      ::close(fd);
      throw Exception(std::string("cannot make the window's buffers: ") + std::strerror(e));
    }
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      const int e = errno;
      ::close(fd);
      throw Exception(std::string("cannot map the window's buffers: ") + std::strerror(e));
    }
    memory_ = static_cast<uint32_t*>(memory);
    queue_ = wl_display_create_queue(display);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size_));
    for (int i = 0; i < 2; ++i) {
      TBuffer& b = buffers_[i];
      b.Pixels = memory_ + static_cast<size_t>(i) * width * height;
      b.Buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * frame), width, height, width * 4,
                                           WL_SHM_FORMAT_XRGB8888);
      wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(b.Buffer), queue_);
      wl_buffer_add_listener(b.Buffer, &kBufferListener, &b);
      b.Surface.Bits = b.Pixels;
      b.Surface.Width = width;
      b.Surface.Height = height;
      b.Surface.Stride = width;
      b.Native = CairoSurfaceOver(b.Pixels, width, height, width);
      b.Surface.Native = b.Native.get();
    }
    // The buffers keep the pool's memory; the pool itself is no longer needed.
    wl_shm_pool_destroy(pool);
    ::close(fd);
  }
  ~TWaylandBuffers() {
    for (TBuffer& b : buffers_) {
      b.Native.reset();
      if (b.Buffer) wl_buffer_destroy(b.Buffer);
    }
    wl_event_queue_destroy(queue_);
    munmap(memory_, size_);
  }
  TWaylandBuffers(const TWaylandBuffers&) = delete;
  TWaylandBuffers& operator=(const TWaylandBuffers&) = delete;

  // The surface the canvas draws into now.
  const TSurface& Surface() const { return buffers_[current_].Surface; }

  // Makes the canvas's buffer one the compositor does not hold, waiting for
  // a release when it holds both; true when the canvas moved to the other
  // buffer (Surface changed).
  bool Writable() {
    wl_display_dispatch_queue_pending(display_, queue_);
    if (!buffers_[current_].Busy) return false;
    TBuffer& next = buffers_[1 - current_];
    while (next.Busy) {
      // A compositor that went away releases nothing: its buffers are free.
      if (wl_display_dispatch_queue(display_, queue_) < 0) next.Busy = false;
    }
    const TBuffer& from = buffers_[current_];
    const TRect& r = next.Stale;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * width_ + r.Left;
      std::memcpy(next.Pixels + at, from.Pixels + at, static_cast<size_t>(r.Width()) * 4);
    }
    next.Stale = {};
    current_ = 1 - current_;
    return true;
  }

  // The part drawn since the last frame grows by r (inside the surface).
  void Drawn(const TRect& r) {
    damage_ = Union(damage_, r);
    TBuffer& other = buffers_[1 - current_];
    other.Stale = Union(other.Stale, r);
  }
  bool Damaged() const { return !damage_.IsEmpty(); }
  // The whole surface changes with the next frame.
  void DamageAll() { damage_ = Bounds(0, 0, width_, height_); }

  // The canvas's buffer as the next frame, now held by the compositor, and
  // the part that changed since the frame before; nullptr when the
  // compositor still holds it (nothing was drawn since it was committed)
  // and the other buffer too.
  wl_buffer* NextFrame(TRect& damage) {
    wl_display_dispatch_queue_pending(display_, queue_);
    if (buffers_[current_].Busy) {
      if (buffers_[1 - current_].Busy) return nullptr;
      Writable();
      moved_ = true;
    }
    TBuffer& b = buffers_[current_];
    b.Busy = true;
    damage = damage_;
    damage_ = {};
    return b.Buffer;
  }
  // Whether NextFrame moved the canvas to the other buffer (once).
  bool Moved() { return std::exchange(moved_, false); }

 private:
  struct TBuffer {
    wl_buffer* Buffer = nullptr;
    uint32_t* Pixels = nullptr;
    bool Busy = false;
    TRect Stale;  // drawn into the other buffer since this one was brought up to date
    TSurface Surface;
    std::unique_ptr<TCairoSurface> Native;
  };
  static void Release(void* data, wl_buffer*) { static_cast<TBuffer*>(data)->Busy = false; }
  static constexpr wl_buffer_listener kBufferListener{Release};

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  int32_t width_, height_;
  size_t size_ = 0;
  uint32_t* memory_ = nullptr;
  TBuffer buffers_[2];
  int current_ = 0;
  bool moved_ = false;
  TRect damage_;
};

// ---- Surface events ----------------------------------------------------------

struct TWaylandSurfaceListeners {
  static void Configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
    static_cast<TWaylandWindow*>(data)->Configure(serial, width, height);
  }
  static void Closed(void* data, zwlr_layer_surface_v1*) { static_cast<TWaylandWindow*>(data)->Closed(); }
  static constexpr zwlr_layer_surface_v1_listener kLayer{Configure, Closed};

  static void FrameDone(void* data, wl_callback*, uint32_t) { static_cast<TWaylandWindow*>(data)->FrameDone(); }
  static constexpr wl_callback_listener kFrame{FrameDone};
};

// ---- Window ------------------------------------------------------------------

TWaylandWindow::TWaylandWindow(TWaylandApp& app, TWaylandOutput& output, const TRect& bounds)
    : app_(app), output_(output), bounds_(bounds) {
  if (!app.LayerShell()) throw Exception("the Wayland compositor offers no layer-shell surfaces");
  surface_ = wl_compositor_create_surface(app.Compositor());
  layer_ = zwlr_layer_shell_v1_get_layer_surface(app.LayerShell(), surface_, output.Output,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "showsaver");
  zwlr_layer_surface_v1_add_listener(layer_, &TWaylandSurfaceListeners::kLayer, this);
  // The whole output, over the zones panels keep for themselves.
  zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(layer_, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);  // exclusive
  app_.AddWindow(this);
  MakeBuffers(bounds.Width(), bounds.Height());
  canvas_.SetObserver(this);
}

TWaylandWindow::~TWaylandWindow() {
  canvas_.SetObserver(nullptr);
  app_.RemoveWindow(this);
  if (frameCallback_) wl_callback_destroy(frameCallback_);
  buffers_.reset();
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (surface_) wl_surface_destroy(surface_);
  wl_display_flush(app_.Display());
}

void TWaylandWindow::MakeBuffers(int32_t width, int32_t height) {
  buffers_.reset();
  canvas_.SetSurface({});
  if (width <= 0 || height <= 0) return;
  buffers_ = std::make_unique<TWaylandBuffers>(app_.Display(), app_.Shm(), width, height);
  canvas_.SetSurface(buffers_->Surface());
  if (color_ != clBlack) {
    canvas_.Brush.Color = color_;
    canvas_.FillRect(canvas_.ClipRect());
  }
  buffers_->DamageAll();
}

void TWaylandWindow::Show() {
  if (closed_) return;
  // The first commit carries no buffer: the compositor answers it with the
  // surface's size.
  wl_surface_commit(surface_);
  wl_display_flush(app_.Display());
}

void TWaylandWindow::Close() {
  if (!closed_ && configured_) {
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
  }
  configured_ = false;
  wl_display_flush(app_.Display());
  app_.Terminate();
}

void TWaylandWindow::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const TRect old = bounds_;
  bounds_ = Bounds(left, top, width, height);
  if (width != old.Width() || height != old.Height()) MakeBuffers(width, height);
}

void TWaylandWindow::SetColor(TColor color) {
  color_ = color;
  if (!buffers_) return;
  canvas_.Brush.Color = color;
  canvas_.FillRect(canvas_.ClipRect());
}

// The compositor may hold the buffer the canvas draws into: the canvas moves
// to one it does not.
void TWaylandWindow::Drawing() {
  if (buffers_ && buffers_->Writable()) canvas_.SetSurface(buffers_->Surface());
}

void TWaylandWindow::Drawn(TDrawKind, const TRect& rect) { Invalidate(rect); }

void TWaylandWindow::Invalidate(const TRect& rect) {
  const TRect r = Intersect(rect, canvas_.ClipRect());
  if (!r.IsEmpty() && buffers_) buffers_->Drawn(r);
}

// The compositor's size for the surface, in surface units, to be
// acknowledged before the next commit.
void TWaylandWindow::Configure(uint32_t serial, uint32_t width, uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(layer_, serial);
  const bool first = !configured_;
  configured_ = true;
  if (width > 0 && height > 0) {
    logicalWidth_ = static_cast<int32_t>(width);
    logicalHeight_ = static_cast<int32_t>(height);
  }
  Resized();
  if (buffers_) buffers_->DamageAll();
  if (first && OnActivate) app_.Guarded([this] { OnActivate(); });
}

// The pixels the surface covers now: its size times its output's scale. A
// size of its own that differs goes to OnResize (the form lays the show out
// again and sets the bounds), else the buffers follow it here.
void TWaylandWindow::Resized() {
  if (logicalWidth_ <= 0 || logicalHeight_ <= 0) return;
  scale_ = output_.Scale;
  const int32_t width = logicalWidth_ * scale_, height = logicalHeight_ * scale_;
  if (width == bounds_.Width() && height == bounds_.Height()) return;
  if (OnResize) app_.Guarded([&] { OnResize(width, height); });
  if (width != bounds_.Width() || height != bounds_.Height()) SetBounds(bounds_.Left, bounds_.Top, width, height);
}

void TWaylandWindow::OutputChanged() {
  Resized();
  if (buffers_) buffers_->DamageAll();
}

void TWaylandWindow::Closed() {
  closed_ = true;
  configured_ = false;
  if (OnDestroy) app_.Guarded([this] { OnDestroy(); });
}

void TWaylandWindow::FrameDone() {
  shown_ = true;
  if (frameCallback_) wl_callback_destroy(frameCallback_);
  frameCallback_ = nullptr;
}

void TWaylandWindow::Present() {
  if (!configured_ || closed_ || frameCallback_ || !buffers_ || !buffers_->Damaged()) return;
  TRect damage;
  wl_buffer* buffer = buffers_->NextFrame(damage);
  if (!buffer) return;  // both held: the next release lets the frame go
  if (buffers_->Moved()) canvas_.SetSurface(buffers_->Surface());
  // A buffer that the scale does not divide (the compositor's size not yet
  // taken) is shown pixel for pixel.
  const int32_t scale = bounds_.Width() % scale_ || bounds_.Height() % scale_ ? 1 : scale_;
  wl_surface_set_buffer_scale(surface_, scale);
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage_buffer(surface_, damage.Left, damage.Top, damage.Width(), damage.Height());
  frameCallback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frameCallback_, &TWaylandSurfaceListeners::kFrame, this);
  wl_surface_commit(surface_);
  ++frames_;
}

}  // namespace show
