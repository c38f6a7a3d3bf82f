// A window of the saver on Wayland: a layer-shell surface on the overlay
// layer of one output, over panels and every other window, anchored to the
// output's four edges, with the keyboard to itself. It has the same members
// as TX11Window, so that the saver's form runs on it unchanged.
//
// The canvas draws into shared-memory buffers at the output's physical
// pixels (its surface size times its scale), always into one the compositor
// does not hold. Drawing only marks the part it changed; after each round of
// events and timers the loop commits the canvas's buffer as one frame, once
// the compositor has asked for the next frame (its frame callback): so the
// output shows whole drawing steps only, and a transition reaches it at the
// pace its steps are drawn, never faster than the output refreshes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Graphics.h"

struct wl_surface;
struct wl_callback;
struct zwlr_layer_surface_v1;

namespace show {

class TWaylandApp;
struct TWaylandOutput;
class TWaylandBuffers;

class TWaylandWindow : private TCanvasObserver {
 public:
  // The surface on output (not yet shown). bounds: where the show lies and
  // its size in pixels until the compositor configures the surface.
  TWaylandWindow(TWaylandApp& app, TWaylandOutput& output, const TRect& bounds);
  ~TWaylandWindow() override;
  TWaylandWindow(const TWaylandWindow&) = delete;
  TWaylandWindow& operator=(const TWaylandWindow&) = delete;

  TWaylandOutput& Output() const { return output_; }
  // Whether the compositor closed the surface (its output went).
  bool Destroyed() const { return closed_; }
  // Whether the compositor has configured the surface: it shows from now.
  bool Configured() const { return configured_; }

  // Gives the surface its role and asks the compositor for its size; the
  // first configuration brings OnActivate.
  void Show();
  // Takes the surface off the output and ends the application's loop: the
  // window is the program's main window.
  void Close();

  // The size in pixels: a new size gives new buffers, filled with the
  // window colour. The position is kept for BoundsRect only: the surface
  // always covers its output.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return bounds_; }
  void SetColor(TColor color);
  // No cursor over the surface, or whatever the compositor shows.
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  TCanvas& Canvas() { return canvas_; }

  // Commits what was drawn since the last frame, unless the compositor has
  // not yet asked for the next frame (then a later call does).
  void Present();
  bool FrameInFlight() const { return frameCallback_ != nullptr; }
  int64_t FramesPresented() const { return frames_; }

  // Events, each called on the loop's thread. Activate comes when the
  // surface is first configured and when it receives the keyboard.
  std::function<void()> OnActivate;
  std::function<void(unsigned keycode, unsigned state)> OnKeyDown;
  // The pointer moved over the surface (surface units).
  std::function<void(unsigned state, int x, int y)> OnMouseMove;
  // Never called: a layer surface has no close button. Kept for the form.
  std::function<void()> OnCloseRequest;
  // The compositor closed the surface, as when its output goes.
  std::function<void()> OnDestroy;
  // The compositor gave the surface another size, or its output another
  // scale: the new size in pixels.
  std::function<void(int32_t width, int32_t height)> OnResize;

 private:
  friend class TWaylandApp;
  friend struct TWaylandSurfaceListeners;
  void Configure(uint32_t serial, uint32_t width, uint32_t height);
  void Closed();
  void FrameDone();
  void OutputChanged();
  void Drawing() override;
  void Drawn(TDrawKind kind, const TRect& rect) override;
  void Invalidate(const TRect& rect);
  void MakeBuffers(int32_t width, int32_t height);
  void Resized();

  TWaylandApp& app_;
  TWaylandOutput& output_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  wl_callback* frameCallback_ = nullptr;
  bool configured_ = false;
  bool shown_ = false;  // the compositor has shown a frame
  bool closed_ = false;
  bool cursorVisible_ = true;
  // The surface's size in surface units, from the last configuration.
  int32_t logicalWidth_ = 0, logicalHeight_ = 0;
  int32_t scale_ = 1;  // the buffer scale of the frames committed
  TRect bounds_;
  TColor color_ = clBlack;
  int64_t frames_ = 0;
  std::unique_ptr<TWaylandBuffers> buffers_;
  TCanvas canvas_;
};

}  // namespace show
