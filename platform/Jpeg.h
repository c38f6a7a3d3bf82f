// TJPEGImage: a JPEG picture that reads its header when loaded and decodes
// its pixels when first drawn, with libjpeg(-turbo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Graphics.h"

namespace show {

class TMemoryStream;
class TByteSource;

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  // Takes the bytes from the stream's position to its end (which may hold
  // more after the picture; the decoder stops at the end marker), reads the
  // header for width and height and moves the stream to its end. The bytes
  // are not copied: the stream must live, unchanged, as long as the image
  // holds them (until the next load or the image's end). With nothing left
  // in the stream the image becomes empty (0 x 0). Errors raise EJPEG,
  // "JPEG error #%d" with the library's message code, and leave the image
  // empty.
  void LoadFromStream(TMemoryStream& stream);
  // The same over bytes in memory, held on the same terms.
  void LoadFromMemory(const uint8_t* data, size_t size);
  // The same over size bytes of a source from position start, read when
  // needed (the header now, the rest when the pixels are decoded) through a
  // small buffer, so that a picture costs no more memory than its decode.
  // The image shares the source until the next load. Bytes that are gone
  // when read (a file that shrank) end the picture as the end of the data
  // does: the decoder sees an end marker.
  void LoadFromSource(std::shared_ptr<const TByteSource> source, uint64_t start, uint64_t size);

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }

  // Decodes on first use. For an area smaller than the picture the decoder
  // works at a reduced scale M/8 that still covers the area in both
  // directions (much less work for a large photograph fitted to a screen);
  // the decode is kept and reused until a larger one is asked for. The
  // pixels' memory stays with the image from one picture to the next and
  // grows only for a larger decode, so that a show of pictures of about one
  // size allocates it once.
  TPixelView PixelsFor(int32_t destWidth, int32_t destHeight) override;

  // Without a kept decode that serves, a picture drawn smaller than itself
  // is decoded at the scale PixelsFor would use and scaled as its rows
  // come (the same pixels, without the decode's memory); an enlargement is
  // left to the canvas. DrawOnto decodes only the rows and columns that
  // land on the surface.
  bool StretchOnto(const TSurface& surface, const TRect& dest) override;
  bool DrawOnto(const TSurface& surface, int32_t x, int32_t y) override;

  // Strict: a warning of the library (data cut short or damaged, which it
  // pads with grey and decodes on) fails the decode as an error does, with
  // the warning's code and text. Off by default: the saver shows what it
  // can of a damaged picture; the authoring tool refuses to store one.
  void SetStrict(bool strict) { strict_ = strict; }

  // The scale numerator (of 8) of the decode PixelsFor would use for the
  // area: the smallest of 1/8 to 8/8 that still covers it.
  int ScaleFor(int32_t destWidth, int32_t destHeight) const;

 private:
  void Clear();
  void Decode(int scaleNum);

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::shared_ptr<const TByteSource> source_;
  uint64_t sourceStart_ = 0;
  int32_t width_ = 0, height_ = 0;
  // The kept decode: 0x00RRGGBB rows, at scale decodedNum_ / 8 (0: none).
  // The block outlives the picture: the next picture, and the next load,
  // decode into it when it holds capacity_ pixels or more.
  std::unique_ptr<uint32_t[]> pixels_;
  size_t capacity_ = 0;
  int32_t decodedWidth_ = 0, decodedHeight_ = 0;
  int decodedNum_ = 0;
  bool strict_ = false;
};

}  // namespace show
