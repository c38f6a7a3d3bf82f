// The native surface of the cairo builds: a cairo RGB24 image surface over
// the pixels, through which text is drawn and enlargements are scaled.
#pragma once

#include "platform/Graphics.h"

typedef struct _cairo_surface cairo_surface_t;

namespace show {

class TCairoSurface final : public TNativeSurface {
 public:
  // Takes over the reference to surface (an RGB24 image surface).
  explicit TCairoSurface(cairo_surface_t* surface) : surface_(surface) {}
  ~TCairoSurface() override;
  TCairoSurface(const TCairoSurface&) = delete;
  TCairoSurface& operator=(const TCairoSurface&) = delete;

  cairo_surface_t* Cairo() const { return surface_; }

  void BeginDirect() override;
  void EndDirect(const TRect& rect) override;
  bool ScaleUp(const TPixelView& source, const TRect& dest) override;

 private:
  cairo_surface_t* surface_;
};

// A native surface over pixels that the caller owns (a window's image).
std::unique_ptr<TCairoSurface> CairoSurfaceOver(uint32_t* bits, int32_t width, int32_t height, int32_t stride);

// The cairo image surface of a surface, or nullptr when it has no native
// face. In cairo builds every native surface is a TCairoSurface.
cairo_surface_t* CairoOf(const TSurface& surface);

// Scales the whole source into dest with cairo's GOOD filter at every scale
// (needs a native face); kept for comparison in benchmarks and tests.
void StretchPixelsCairo(const TPixelView& source, const TSurface& surface, const TRect& dest);

}  // namespace show
