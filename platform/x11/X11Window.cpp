#include "platform/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/cairo/CairoSurface.h"
#include "platform/x11/X11App.h"
#include "platform/x11/X11Errors.h"
#include "platform/x11/X11Properties.h"

namespace show {

// ---- Backing image -----------------------------------------------------------

// The window's pixels in the program's memory, in the layout the canvas
// draws (0x00RRGGBB words), seen by cairo as an RGB24 image surface.
//
// A frame goes to the window in one request, so that no other client (a
// screenshot, a compositor) ever sees part of one:
// - With MIT-SHM the canvas draws into the shared segment itself, and a
//   frame puts its changed part with XShmPutImage, which reports its
//   completion. The server reads the segment after the call returns, so
//   nothing is drawn while a put is in flight: the window waits for the
//   server before a drawing operation starts (Free).
// - Without it the canvas draws into the XImage's own memory; XPutImage
//   copies the pixels into the request at once (several requests for a
//   large image), so they go to a pixmap of the window's size first and
//   reach the window with one XCopyArea.
class TX11BackingImage {
 public:
  TX11BackingImage(Display* d, unsigned long window, Visual* visual, int depth, int32_t width, int32_t height,
                   bool tryShm)
      : display_(d) {
    if (tryShm && XShmQueryExtension(d)) MakeShared(visual, depth, width, height);
    if (!image_) MakePlain(visual, depth, width, height);
    if (image_->bits_per_pixel != 32 || image_->byte_order != LSBFirst || image_->red_mask != 0xFF0000 ||
        image_->green_mask != 0x00FF00 || image_->blue_mask != 0x0000FF) {
      Release();
      throw Exception("the display's colour format is not supported: a 24-bit true-colour visual is needed");
    }
    std::memset(image_->data, 0, static_cast<size_t>(image_->bytes_per_line) * height);
    if (shared_)
      completionType_ = XShmGetEventBase(d) + ShmCompletion;
    else
      pixmap_ = XCreatePixmap(d, window, width, height, depth);
    surface_.Bits = reinterpret_cast<uint32_t*>(image_->data);
    surface_.Width = width;
    surface_.Height = height;
    surface_.Stride = image_->bytes_per_line / 4;
    native_ = CairoSurfaceOver(surface_.Bits, width, height, surface_.Stride);
    surface_.Native = native_.get();
  }
  ~TX11BackingImage() { Release(); }
  TX11BackingImage(const TX11BackingImage&) = delete;
  TX11BackingImage& operator=(const TX11BackingImage&) = delete;

  const TSurface& Surface() const { return surface_; }
  bool Shared() const { return shared_; }

  // Whether a put still waits for the server's completion event.
  bool InFlight() const { return inFlight_; }
  // Whether event is the completion of the put in flight (one of an earlier
  // put, already waited for, is not).
  bool IsCompletion(const XEvent& event) const {
    if (!inFlight_ || event.type != completionType_) return false;
    const auto& c = reinterpret_cast<const XShmCompletionEvent&>(event);
    return c.drawable == window_ && c.serial >= putSerial_;
  }
  void Completed() { inFlight_ = false; }

  // Returns once the server no longer reads the pixels: at once when no put
  // is in flight, else after its completion. A put that failed (the window
  // went meanwhile) has none: the server answering a later request is as
  // good, since it handles requests in order.
  void Free() {
    if (!inFlight_) return;
    XEvent e;
    if (!XCheckIfEvent(display_, &e, &TX11BackingImage::Matches, reinterpret_cast<XPointer>(this))) {
      XSync(display_, False);
      // Taken off the queue, so that the loop does not count it for a later put.
      XCheckIfEvent(display_, &e, &TX11BackingImage::Matches, reinterpret_cast<XPointer>(this));
    }
    inFlight_ = false;
  }

  // Brings rect of the drawn pixels onto the window in one request. With
  // shared memory it must not be called while a put is in flight.
  void Put(unsigned long window, GC gc, const TRect& r) {
    if (shared_) {
      window_ = window;
      putSerial_ = NextRequest(display_);
      XShmPutImage(display_, window, gc, image_, r.Left, r.Top, r.Left, r.Top, r.Width(), r.Height(), True);
      inFlight_ = true;
    } else {
      XPutImage(display_, pixmap_, gc, image_, r.Left, r.Top, r.Left, r.Top, r.Width(), r.Height());
      XCopyArea(display_, pixmap_, window, gc, r.Left, r.Top, r.Width(), r.Height(), r.Left, r.Top);
    }
  }

 private:
  void MakeShared(Visual* visual, int depth, int32_t width, int32_t height) {
    XImage* image = XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &shm_, width, height);
    if (!image) return;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      XDestroyImage(image);
      return;
    }
    shm_.shmaddr = image->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      image->data = nullptr;
      XDestroyImage(image);
      return;
    }
    shm_.readOnly = False;
    bool attached;
    {
      // A server on another machine refuses the segment.
      TX11ErrorTrap trap(display_);
      attached = XShmAttach(display_, &shm_) && !trap.Failed();
    }
    // Marked for removal now, so the segment goes with the process whatever
    // happens; both sides keep it while attached.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!attached) {
      shmdt(shm_.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      return;
    }
    image_ = image;
    shared_ = true;
  }

  void MakePlain(Visual* visual, int depth, int32_t width, int32_t height) {
    image_ = XCreateImage(display_, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image_) throw Exception("cannot create the window's image");
    plain_.assign(static_cast<size_t>(image_->bytes_per_line / 4) * height, 0);
    image_->data = reinterpret_cast<char*>(plain_.data());
  }

  void Release() {
    surface_ = {};
    native_.reset();
    if (pixmap_) XFreePixmap(display_, pixmap_);
    pixmap_ = 0;
    if (!image_) return;
    if (shared_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);  // the server lets go before the memory does
      shmdt(shm_.shmaddr);
    }
    image_->data = nullptr;  // not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  static Bool Matches(Display*, XEvent* event, XPointer self) {
    return reinterpret_cast<const TX11BackingImage*>(self)->IsCompletion(*event);
  }

  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shared_ = false;
  std::vector<uint32_t> plain_;
  Pixmap pixmap_ = 0;  // the window's next frame, without shared memory
  int completionType_ = 0;
  bool inFlight_ = false;
  unsigned long window_ = 0;     // where the put in flight went
  unsigned long putSerial_ = 0;  // its request's number
  TSurface surface_;
  std::unique_ptr<TCairoSurface> native_;
};

// ---- Helpers -----------------------------------------------------------------

namespace {

Atom AtomOf(Display* d, const char* name) { return XInternAtom(d, name, False); }

}  // namespace

// ---- Window ------------------------------------------------------------------

TX11Window::TX11Window(TX11App& app, unsigned long parent, const TRect& bounds, TX11WindowKind kind, bool useShm)
    : app_(app), display_(app.Dpy()), kind_(kind), useShm_(useShm), bounds_(bounds) {
  Display* d = display_;
  if (kind == TX11WindowKind::Foreign) {
    if (!Adopt(parent)) return;
    gc_ = XCreateGC(d, id_, 0, nullptr);
    MakeImage(bounds_.Width(), bounds_.Height());
    canvas_.SetObserver(this);
    return;
  }
  const bool fullScreen = kind == TX11WindowKind::FullScreen;
  const bool wm = fullScreen && WindowManagerRuns(d);

  XSetWindowAttributes a{};
  a.background_pixel = 0;  // black
  a.border_pixel = 0;
  a.override_redirect = fullScreen && !wm;
  a.event_mask = StructureNotifyMask | ExposureMask | FocusChangeMask;
  if (fullScreen) a.event_mask |= KeyPressMask | PointerMotionMask;
  const unsigned long mask = CWBackPixel | CWBorderPixel | CWOverrideRedirect | CWEventMask;
  {
    TX11ErrorTrap trap(d);
    id_ = XCreateWindow(d, parent, bounds.Left, bounds.Top, std::max(1, bounds.Width()), std::max(1, bounds.Height()),
                        0, CopyFromParent, InputOutput, CopyFromParent, mask, &a);
    if (trap.Failed()) {
      // The parent is gone or never was.
      destroyed_ = true;
      id_ = 0;
      return;
    }
  }
  app_.AddWindow(id_, this);

  XClassHint hint{const_cast<char*>("showsaver"), const_cast<char*>("showsaver")};
  XSetClassHint(d, id_, &hint);
  if (fullScreen) {
    Atom protocols[] = {AtomOf(d, "WM_DELETE_WINDOW")};
    XSetWMProtocols(d, id_, protocols, 1);
    std::vector<Atom> states{AtomOf(d, "_NET_WM_STATE_FULLSCREEN"), AtomOf(d, "_NET_WM_STATE_ABOVE")};
    if (app_.SkipTaskbar) states.push_back(AtomOf(d, "_NET_WM_STATE_SKIP_TASKBAR"));
    XChangeProperty(d, id_, AtomOf(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    // No frame and no title bar: flags = decorations, decorations = none.
    long motif[5] = {2, 0, 0, 0, 0};
    const Atom motifAtom = AtomOf(d, "_MOTIF_WM_HINTS");
    XChangeProperty(d, id_, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
  }
  gc_ = XCreateGC(d, id_, 0, nullptr);
  MakeImage(bounds.Width(), bounds.Height());
  canvas_.SetObserver(this);
}

// Takes another program's window as it is: its size, and only the events
// that tell of exposure, size and destruction (each client selects its own).
bool TX11Window::Adopt(unsigned long window) {
  TX11ErrorTrap trap(display_);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(display_, window, &wa) || trap.Failed()) {
    destroyed_ = true;
    return false;
  }
  XSelectInput(display_, window, StructureNotifyMask | ExposureMask);
  if (trap.Failed()) {
    destroyed_ = true;
    return false;
  }
  id_ = window;
  bounds_ = Bounds(0, 0, wa.width, wa.height);
  mapped_ = wa.map_state == IsViewable;
  app_.AddWindow(id_, this);
  return true;
}

TX11Window::~TX11Window() {
  canvas_.SetObserver(nullptr);
  image_.reset();
  if (gc_) XFreeGC(display_, static_cast<GC>(gc_));
  if (invisibleCursor_) XFreeCursor(display_, invisibleCursor_);
  if (id_) {
    app_.RemoveWindow(id_);
    if (kind_ == TX11WindowKind::Foreign) {
      if (!destroyed_) XSelectInput(display_, id_, NoEventMask);
    } else if (!destroyed_) {
      XDestroyWindow(display_, id_);
    }
  }
  XFlush(display_);
}

bool TX11Window::UsesShm() const { return image_ && image_->Shared(); }

void TX11Window::MakeImage(int32_t width, int32_t height) {
  image_.reset();
  canvas_.SetSurface({});
  if (width <= 0 || height <= 0) return;
  XWindowAttributes wa;
  XGetWindowAttributes(display_, id_, &wa);
  image_ = std::make_unique<TX11BackingImage>(display_, id_, wa.visual, wa.depth, width, height, useShm_);
  dirty_ = {};
  canvas_.SetSurface(image_->Surface());
  if (color_ != clBlack) {
    canvas_.Brush.Color = color_;
    canvas_.FillRect(canvas_.ClipRect());
  }
}

void TX11Window::Show() {
  if (destroyed_ || kind_ == TX11WindowKind::Foreign) return;
  if (kind_ == TX11WindowKind::FullScreen)
    XMapRaised(display_, id_);
  else
    XMapWindow(display_, id_);
  XFlush(display_);
}

void TX11Window::Close() {
  if (!destroyed_ && mapped_ && kind_ != TX11WindowKind::Foreign) XUnmapWindow(display_, id_);
  mapped_ = false;
  XFlush(display_);
  app_.Terminate();
}

void TX11Window::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const TRect old = bounds_;
  bounds_ = Bounds(left, top, width, height);
  if (destroyed_) return;
  if (kind_ != TX11WindowKind::Foreign)
    XMoveResizeWindow(display_, id_, left, top, std::max(1, width), std::max(1, height));
  if (width != old.Width() || height != old.Height()) MakeImage(width, height);
}

void TX11Window::SetColor(TColor color) {
  color_ = color;
  if (destroyed_ || kind_ == TX11WindowKind::Foreign) return;
  XSetWindowBackground(display_, id_, ColorToPixel(color));
}

void TX11Window::SetCursorVisible(bool visible) {
  if (destroyed_) return;
  if (visible) {
    XUndefineCursor(display_, id_);
  } else {
    if (!invisibleCursor_) {
      static const char empty[1] = {0};
      const Pixmap p = XCreateBitmapFromData(display_, id_, empty, 1, 1);
      XColor black{};
      invisibleCursor_ = XCreatePixmapCursor(display_, p, p, &black, &black, 0, 0);
      XFreePixmap(display_, p);
    }
    XDefineCursor(display_, id_, invisibleCursor_);
  }
  XFlush(display_);
}

// The part of the window drawn since the last frame grows by rect.
void TX11Window::Invalidate(const TRect& rect) {
  const TRect r = Intersect(rect, canvas_.ClipRect());
  if (r.IsEmpty()) return;
  if (dirty_.IsEmpty())
    dirty_ = r;
  else
    dirty_ = Rect(std::min(dirty_.Left, r.Left), std::min(dirty_.Top, r.Top), std::max(dirty_.Right, r.Right),
                  std::max(dirty_.Bottom, r.Bottom));
}

bool TX11Window::FrameInFlight() const { return image_ && image_->InFlight(); }

void TX11Window::Present() {
  if (destroyed_ || !image_ || dirty_.IsEmpty() || image_->InFlight()) return;
  image_->Put(id_, static_cast<GC>(gc_), dirty_);
  dirty_ = {};
  ++frames_;
}

// The server may still read the pixels of the last frame: they are drawn
// over only once it took them.
void TX11Window::Drawing() {
  if (image_) image_->Free();
}

void TX11Window::Drawn(TDrawKind, const TRect& rect) { Invalidate(rect); }

void TX11Window::HandleEvent(XEvent& e) {
  switch (e.type) {
    case Expose:
      Invalidate(Bounds(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
      break;
    case MapNotify:
      mapped_ = true;
      if (!pointer_) {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned mask;
        if (XQueryPointer(display_, id_, &root, &child, &rootX, &rootY, &x, &y, &mask)) pointer_ = {rootX, rootY};
      }
      if (kind_ == TX11WindowKind::FullScreen) {
        // Without a window manager nobody else gives the window the focus.
        XSetInputFocus(display_, id_, RevertToPointerRoot, CurrentTime);
      }
      if (OnActivate) OnActivate();
      break;
    case UnmapNotify:
      mapped_ = false;
      break;
    case FocusIn:
      if (OnActivate) OnActivate();
      break;
    case KeyPress:
      if (OnKeyDown) OnKeyDown(e.xkey.keycode, e.xkey.state);
      break;
    case MotionNotify: {
      const std::pair<int, int> at{e.xmotion.x_root, e.xmotion.y_root};
      if (pointer_ == at) break;
      pointer_ = at;
      if (OnMouseMove) OnMouseMove(e.xmotion.state, e.xmotion.x, e.xmotion.y);
      break;
    }
    case ClientMessage:
      if (e.xclient.message_type == AtomOf(display_, "WM_PROTOCOLS") && e.xclient.format == 32 &&
          static_cast<Atom>(e.xclient.data.l[0]) == AtomOf(display_, "WM_DELETE_WINDOW") && OnCloseRequest)
        OnCloseRequest();
      break;
    case ConfigureNotify:
      if (e.xconfigure.window == id_) Resized(e);
      break;
    case DestroyNotify:
      if (e.xdestroywindow.window == id_) {
        destroyed_ = true;
        mapped_ = false;
        if (OnDestroy) OnDestroy();
      }
      break;
    default:
      if (image_ && image_->IsCompletion(e)) image_->Completed();
      break;
  }
}

// A resize reaches OnResize once per burst: the last of the size changes
// already queued counts.
void TX11Window::Resized(XEvent& e) {
  while (XCheckTypedWindowEvent(display_, id_, ConfigureNotify, &e)) {
  }
  const int32_t width = e.xconfigure.width, height = e.xconfigure.height;
  if (width == bounds_.Width() && height == bounds_.Height()) return;
  if (OnResize) OnResize(width, height);
}

// ---- Geometry ----------------------------------------------------------------

TRect TX11Window::RootBounds() const {
  int x = 0, y = 0;
  Window child;
  if (!destroyed_) {
    TX11ErrorTrap trap(display_);
    XTranslateCoordinates(display_, id_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    if (trap.Failed()) x = y = 0;
  }
  return Bounds(x, y, bounds_.Width(), bounds_.Height());
}

unsigned long DefaultRoot(Display* display) { return DefaultRootWindow(display); }

std::optional<TRect> WindowBounds(Display* display, unsigned long window) {
  TX11ErrorTrap trap(display);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(display, window, &wa) || trap.Failed()) return std::nullopt;
  return Bounds(wa.x, wa.y, wa.width, wa.height);
}

}  // namespace show
