#include "platform/Stretch.h"

#include <cairo.h>

namespace show {

void StretchPixels(const TPixelView& source, const TSurface& surface, const TRect& dest) {
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(source.Bits)), CAIRO_FORMAT_RGB24, source.Width,
      source.Height, source.Stride * 4);
  cairo_t* cr = cairo_create(surface.Cairo);
  cairo_rectangle(cr, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_clip(cr);
  cairo_translate(cr, dest.Left, dest.Top);
  cairo_scale(cr, static_cast<double>(dest.Width()) / source.Width,
              static_cast<double>(dest.Height()) / source.Height);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  cairo_surface_flush(surface.Cairo);
}

}  // namespace show
