// The native surface of the Windows build: a 32-bit top-down DIB section
// selected into a memory device context, so that GDI draws text on the same
// pixels the portable code fills, copies and scales.
#pragma once

#include <windows.h>
// windows.h names TextOut as a macro for its wide form; TCanvas has its own.
#undef TextOut

#include "platform/Graphics.h"

namespace show {

class TDibSurface final : public TNativeSurface {
 public:
  // A DIB section of w x h pixels, all black; raises std::bad_alloc when
  // GDI has no room for it.
  TDibSurface(int32_t w, int32_t h);
  ~TDibSurface() override;
  TDibSurface(const TDibSurface&) = delete;
  TDibSurface& operator=(const TDibSurface&) = delete;

  uint32_t* Bits() const { return bits_; }
  int32_t Stride() const { return stride_; }
  // The memory device context the section is selected into.
  HDC DC() const { return dc_; }

  // GDI may batch its drawing: finish it before the pixels are touched.
  void BeginDirect() override { GdiFlush(); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t stride_ = 0;
};

// The DIB section of a surface, or nullptr when it has none. In the Windows
// build every native surface is a TDibSurface.
TDibSurface* DibOf(const TSurface& surface);

}  // namespace show
