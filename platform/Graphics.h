// Drawing surfaces of the platform layer: the common face of pictures
// (TGraphic), off-screen bitmaps (TBitmap) and the canvas that draws on a
// surface (TCanvas), over the colours, rectangles and fonts of Colors.h,
// Geometry.h and Fonts.h.
//
// Pixels are 32-bit words 0x00RRGGBB, rows top to bottom: the layout of a
// cairo RGB24 image surface and of a 32-bit top-down DIB section, so that the
// window system's own drawing (text, some scaling) can work on them too.
// Fills, copies and our scaling filter are portable and write the pixels
// directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/Geometry.h"

namespace show {

// ---- Pictures --------------------------------------------------------------

// A read-only view of pixels, 0x00RRGGBB, stride in pixels.
struct TPixelView {
  const uint32_t* Bits = nullptr;
  int32_t Width = 0, Height = 0;
  int32_t Stride = 0;
  uint32_t At(int32_t x, int32_t y) const { return Bits[static_cast<ptrdiff_t>(y) * Stride + x]; }
};

class TCanvas;
struct TSurface;

// The window system's own drawing surface over a surface's pixels (a cairo
// image surface, a DIB section), through which text is drawn. Direct writes
// to the pixels lie between BeginDirect and EndDirect, so that neither side
// undoes the other's work.
class TNativeSurface {
 public:
  virtual ~TNativeSurface() = default;
  // Finishes the native drawing still pending, before the pixels are read
  // or written directly.
  virtual void BeginDirect() {}
  // The rectangle's pixels were written directly.
  virtual void EndDirect(const TRect&) {}
  // Scales the whole source into dest (clipped to the surface) when the
  // native surface has the faster filter for an enlargement; false leaves
  // it to the portable filter.
  virtual bool ScaleUp(const TPixelView&, const TRect&) { return false; }
};

// A native surface with new pixels of w x h (both above 0), all black: sets
// bits and stride (in pixels). Raises std::bad_alloc when there is no room.
std::unique_ptr<TNativeSurface> NewNativeSurface(int32_t w, int32_t h, uint32_t*& bits, int32_t& stride);

// The common face of the pictures a show draws: a bitmap or a JPEG image.
class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // The picture's pixels for drawing into an area of destWidth x destHeight
  // pixels. A graphic may answer with a reduced copy that is still at least
  // that large in both directions (a JPEG decoded at a smaller scale); the
  // canvas scales the rest of the way. Asking with the graphic's own size
  // (or larger) gives the full picture. The view lives until the graphic
  // changes.
  virtual TPixelView PixelsFor(int32_t destWidth, int32_t destHeight) = 0;
  // Draws the picture onto the surface without keeping its pixels, when the
  // graphic can do that with less memory than PixelsFor takes (a large JPEG
  // decoded row by row); false leaves the drawing to the canvas. StretchOnto
  // scales it into dest as the canvas's filter would; DrawOnto copies it at
  // its own size with its top-left corner at (x, y). Both clip to the
  // surface and write its pixels directly.
  virtual bool StretchOnto(const TSurface&, const TRect&) { return false; }
  virtual bool DrawOnto(const TSurface&, int32_t, int32_t) { return false; }
};

// An off-screen picture of 32-bit pixels with a canvas of its own. New
// bitmaps are 0 x 0; growing keeps the common part and fills the rest black.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void SetWidth(int32_t w) { SetSize(w, height_); }
  void SetHeight(int32_t h) { SetSize(width_, h); }
  void SetSize(int32_t w, int32_t h);
  TPixelView PixelsFor(int32_t, int32_t) override { return View(); }

  TCanvas& Canvas() { return *canvas_; }

  // Direct pixel access, for decoders and tests.
  TPixelView View() const { return {bits_, width_, height_, stride_}; }
  uint32_t* ScanLine(int32_t y) { return bits_ + static_cast<ptrdiff_t>(y) * stride_; }
  uint32_t Pixel(int32_t x, int32_t y) const { return bits_[static_cast<ptrdiff_t>(y) * stride_ + x]; }
  int32_t Stride() const { return stride_; }

  // Reads one complete BMP file from the stream's position (see Bmp.cpp).
  // At the very end of the data the bitmap becomes 0 x 0.
  void LoadFromStream(class TMemoryStream& stream);

  // How many bytes from the start of a BMP file LoadFromStream may read,
  // told from the file's first bytes (head, size of them). Everything the
  // headers name lies within the first HeadBytes; only the pixels may lie
  // further. A run-length picture that does not state its size is allowed
  // two bytes a pixel and more, far more than any encoder writes. When the
  // head cannot tell (not a BMP, cut short), the answer is size: those bytes
  // are all the reader would get anyway.
  // When bfOffBits lies beyond the headers' room, the bytes from
  // *gapStart to *gapEnd (the bfOffBits) are never read; both 0 otherwise.
  static constexpr size_t HeadBytes = 64 * 1024;
  static uint64_t BytesNeeded(const uint8_t* head, size_t size, uint64_t* gapStart = nullptr,
                              uint64_t* gapEnd = nullptr);

 private:
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  uint32_t* bits_ = nullptr;
  std::unique_ptr<TNativeSurface> native_;
  std::unique_ptr<TCanvas> canvas_;
};

// ---- Canvas ----------------------------------------------------------------

// What a drawing operation was, for targets that follow a canvas's work.
enum class TDrawKind { Fill, PatternFill, Copy, Stretch, Text };

// Told about every drawing operation after it reached the pixels: the window
// target brings that part onto the screen, a recording target in the tests
// keeps the list. Rect is the rectangle the caller asked for, not clipped.
class TCanvasObserver {
 public:
  virtual ~TCanvasObserver() = default;
  // Before an operation writes the pixels: a target whose pixels someone
  // else may still be reading (a window server taking the last frame) waits
  // here until they are free.
  virtual void Drawing() {}
  virtual void Drawn(TDrawKind kind, const TRect& rect) = 0;
};

// The pixels a canvas draws on: a bitmap's or a window's backing image.
struct TSurface {
  uint32_t* Bits = nullptr;
  int32_t Width = 0, Height = 0, Stride = 0;
  TNativeSurface* Native = nullptr;  // the same pixels, for the window system's drawing
};

struct TBrush {
  TColor Color = clWhite;
  // When set, fills paint this bitmap as a pattern anchored at the surface's
  // origin: pixel (x, y) takes the bitmap's pixel (x mod w, y mod h).
  TBitmap* Bitmap = nullptr;
};

class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(const TSurface& surface) : surface_(surface) {}

  void SetSurface(const TSurface& surface) { surface_ = surface; }
  const TSurface& Surface() const { return surface_; }
  void SetObserver(TCanvasObserver* observer) { observer_ = observer; }

  TBrush Brush;
  TFont Font;

  // The whole surface.
  TRect ClipRect() const { return {0, 0, surface_.Width, surface_.Height}; }

  // Fills with the brush colour, or with the brush's pattern when it has one.
  void FillRect(const TRect& rect);
  // The graphic at its own size with its top-left corner at (x, y); parts
  // outside the surface are cut off.
  void Draw(int32_t x, int32_t y, TGraphic& graphic);
  // The graphic scaled into rect (right and bottom exclusive).
  void StretchDraw(const TRect& rect, TGraphic& graphic);

  // Text in Windows-1252: the box of text width x text height is filled with
  // the brush colour, then the characters are drawn anti-aliased over it.
  void TextOut(int32_t x, int32_t y, const std::string& text);
  int32_t TextWidth(const std::string& text);
  // The height of one line of the font, whatever the text holds.
  int32_t TextHeight(const std::string& text);

 private:
  void Prepare() {
    if (observer_) observer_->Drawing();
  }
  void Notify(TDrawKind kind, const TRect& rect) {
    if (observer_) observer_->Drawn(kind, rect);
  }
  TSurface surface_;
  TCanvasObserver* observer_ = nullptr;
};

}  // namespace show
