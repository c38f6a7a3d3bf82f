// A window of the saver on X11 with a canvas over it.
//
// The canvas draws into a backing image of the window's size (MIT-SHM shared
// memory when the server offers it, else an image in the program's memory
// sent with XPutImage). Drawing only marks the part it changed; the loop
// brings the changed part onto the window as one frame after each round of
// events and timers (Present), once the server has taken the frame before:
// so the window shows whole drawing steps only, never a half-drawn one, and
// a transition reaches it at the pace its steps are drawn. With shared memory
// the server reads the frame out of the image the canvas draws into, so a
// drawing operation first waits until the server took the last frame.
// Exposed parts of the window are put back from the backing image with the
// next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Graphics.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace show {

class TX11App;
class TX11BackingImage;

enum class TX11WindowKind {
  // A top-level window over the whole display: borderless and above the
  // others (full-screen and above states under a window manager, override-
  // redirect where none runs); key and pointer-motion input.
  FullScreen,
  // A child of another program's window; no input is selected.
  Child,
  // Another program's window, drawn into as it is: an idle daemon's window
  // or the desktop's root. Only exposure and structure events are selected;
  // the window's attributes, position and life stay its owner's, so Show,
  // Close, SetBounds and SetColor never change the window itself.
  Foreign,
};

class TX11Window : private TCanvasObserver {
 public:
  // Creates the window (not yet mapped) inside parent, the root window for
  // FullScreen. useShm false forces the plain XPutImage path. When the parent
  // names no window, the window is born destroyed: Destroyed() is true.
  // For Foreign, parent is the window itself and bounds are taken from it.
  TX11Window(TX11App& app, unsigned long parent, const TRect& bounds, TX11WindowKind kind, bool useShm = true);
  ~TX11Window() override;
  TX11Window(const TX11Window&) = delete;
  TX11Window& operator=(const TX11Window&) = delete;

  unsigned long Id() const { return id_; }
  bool Destroyed() const { return destroyed_; }
  // Whether the backing image lives in shared memory.
  bool UsesShm() const;

  // Maps the window (and raises it, for FullScreen).
  void Show();
  // Hides the window and ends the application's loop: the window is the
  // program's main window.
  void Close();

  // Position in the parent and size; a new size gives a new backing image,
  // filled with the window colour.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return bounds_; }
  // BoundsRect counted on the root window: where the window's top-left
  // corner lies on the root, whatever its parents; at the origin when the
  // window is gone.
  TRect RootBounds() const;
  // The background the server paints before anything is drawn.
  void SetColor(TColor color);
  // An invisible cursor over the window, or the parent's cursor again.
  void SetCursorVisible(bool visible);

  TCanvas& Canvas() { return canvas_; }

  // Puts what was drawn since the last frame onto the window, unless the
  // server has not yet taken the last frame (then the next call does). The
  // loop calls it; the request is not flushed here.
  void Present();
  // Whether the last frame still waits for the server's completion event.
  bool FrameInFlight() const;
  // Frames put onto the window so far, for measurements.
  int64_t FramesPresented() const { return frames_; }

  // Events, each called on the loop's thread. Activate comes when the window
  // is mapped and when it receives the input focus.
  std::function<void()> OnActivate;
  std::function<void(unsigned keycode, unsigned state)> OnKeyDown;
  // The pointer moved over the window: a motion event at the position the
  // pointer had before (as XWayland sends when a window appears under it)
  // is no move and does not come here.
  std::function<void(unsigned state, int x, int y)> OnMouseMove;
  // The window manager asks the window to close (WM_DELETE_WINDOW).
  std::function<void()> OnCloseRequest;
  // The window was destroyed from outside, as when its host window goes.
  std::function<void()> OnDestroy;
  // The window's size changed from outside (a Foreign window resized by its
  // owner); the latest size of a burst of changes.
  std::function<void(int32_t width, int32_t height)> OnResize;

 private:
  friend class TX11App;
  void HandleEvent(XEvent& event);
  void Drawing() override;
  void Drawn(TDrawKind kind, const TRect& rect) override;
  void Invalidate(const TRect& rect);
  void MakeImage(int32_t width, int32_t height);
  bool Adopt(unsigned long window);
  void Resized(XEvent& event);

  TX11App& app_;
  Display* display_;
  unsigned long id_ = 0;
  TX11WindowKind kind_;
  bool useShm_;
  bool destroyed_ = false;
  bool mapped_ = false;
  // The pointer's last position on the root window, from its motion events
  // and, before the first, from where it was when the window was mapped.
  std::optional<std::pair<int, int>> pointer_;
  TRect bounds_;
  void* gc_ = nullptr;
  unsigned long invisibleCursor_ = 0;
  TColor color_ = clBlack;
  TRect dirty_;  // drawn since the last frame
  int64_t frames_ = 0;
  std::unique_ptr<TX11BackingImage> image_;
  TCanvas canvas_;
};

// The root window of the display's default screen.
unsigned long DefaultRoot(Display* display);

// The window's rectangle in its parent, or nothing when the id names no
// window.
std::optional<TRect> WindowBounds(Display* display, unsigned long window);

// The monitors of the display's default screen, the primary one first, each
// clipped to the screen and each rectangle once (mirrored outputs are one
// monitor): RandR's monitors where the server has them, else its lit CRTCs
// (the primary output's first), else the whole screen. Never empty.
std::vector<TRect> Monitors(Display* display);

// The primary monitor's rectangle on the display's default screen:
// Monitors(display).front().
TRect DisplayBounds(Display* display);

}  // namespace show
