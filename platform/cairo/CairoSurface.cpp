/*
 * Wraps a cairo RGB24 image surface as the native surface and uses cairo to paint a whole source
 * picture scaled into a destination rectangle. Direct writes to the pixels go between BeginDirect,
 * which flushes cairo's pending drawing, and EndDirect, which tells cairo the rectangle changed
 * under it.
 */
#include "platform/cairo/CairoSurface.h"

#include <cairo.h>

#include <new>

namespace show {

TCairoSurface::~TCairoSurface() { cairo_surface_destroy(surface_); }

void TCairoSurface::BeginDirect() { cairo_surface_flush(surface_); }

void TCairoSurface::EndDirect(const TRect& r) {
  cairo_surface_mark_dirty_rectangle(surface_, r.Left, r.Top, r.Width(), r.Height());
}

namespace {

void Scale(const TPixelView& source, cairo_surface_t* target, const TRect& dest) {
  // Stride is kept in pixels, so it is multiplied by 4 to give cairo its byte stride.
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(source.Bits)), CAIRO_FORMAT_RGB24, source.Width,
      source.Height, source.Stride * 4);
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_clip(cr);
  cairo_translate(cr, dest.Left, dest.Top);
  // Maps the source's (0,0)-(W,H) onto dest: a 100x50 source in a 300x100 dest scales by 3 across
  // and 2 down.
  cairo_scale(cr, static_cast<double>(dest.Width()) / source.Width,
              static_cast<double>(dest.Height()) / source.Height);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // PAD repeats the edge pixels for samples that fall outside the source, so the borders of dest
  // do not fade; SOURCE replaces the pixels instead of blending with them.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  cairo_surface_flush(target);
}

}  // namespace

bool TCairoSurface::ScaleUp(const TPixelView& source, const TRect& dest) {
  Scale(source, surface_, dest);
  return true;
}

std::unique_ptr<TNativeSurface> NewNativeSurface(int32_t w, int32_t h, uint32_t*& bits, int32_t& stride) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw std::bad_alloc();
  }
  cairo_surface_flush(surface);
  bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  // Flushed before the pixels are handed out; cairo's stride in bytes becomes a stride in pixels.
  stride = cairo_image_surface_get_stride(surface) / 4;
  return std::make_unique<TCairoSurface>(surface);
}

std::unique_ptr<TCairoSurface> CairoSurfaceOver(uint32_t* bits, int32_t width, int32_t height, int32_t stride) {
  return std::make_unique<TCairoSurface>(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24, width, height, stride * 4));
}

cairo_surface_t* CairoOf(const TSurface& surface) {
  return surface.Native ? static_cast<TCairoSurface*>(surface.Native)->Cairo() : nullptr;
}

void StretchPixelsCairo(const TPixelView& source, const TSurface& surface, const TRect& dest) {
  cairo_surface_t* target = CairoOf(surface);
  // Missing pixels, an empty source, no native face or an empty dest leave the surface untouched.
  if (!source.Bits || source.Width <= 0 || source.Height <= 0 || !target || dest.IsEmpty()) return;
  Scale(source, target, dest);
}

}  // namespace show
