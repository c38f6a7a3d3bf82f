/*
 * Makes a 32-bit DIB section selected into its own memory DC, and hands its pixel pointer and
 * stride to the portable code. The destructor selects the DC's previous object back before
 * deleting the bitmap, since GDI does not delete a bitmap still selected into a DC.
 */
#include "platform/win32/GdiSurface.h"

#include <new>

namespace show {

TDibSurface::TDibSurface(int32_t w, int32_t h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;  // B, G, R, 0 in memory: 0x00RRGGBB words
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  if (dc_) bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A missing DC or section both raise bad_alloc, with the DC freed first.
  if (!bitmap_) {
    if (dc_) DeleteDC(dc_);
    throw std::bad_alloc();
  }
  old_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);  // DIB sections start zeroed: black
  stride_ = w;                           // 32-bit rows need no padding
}

TDibSurface::~TDibSurface() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

std::unique_ptr<TNativeSurface> NewNativeSurface(int32_t w, int32_t h, uint32_t*& bits, int32_t& stride) {
  auto dib = std::make_unique<TDibSurface>(w, h);
  bits = dib->Bits();
  stride = dib->Stride();
  return dib;
}

TDibSurface* DibOf(const TSurface& surface) { return static_cast<TDibSurface*>(surface.Native); }

}  // namespace show
