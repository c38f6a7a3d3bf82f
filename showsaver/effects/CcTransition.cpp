#include "showsaver/effects/CcTransition.h"

#include <array>

#include "platform/SysUtils.h"

namespace show {

namespace {

// Every position and size is rounded (ties to even) from a value computed in
// 80-bit extended precision in the order the formula is written; L makes an
// integer (or an integer product, taken exactly) into such a value.
using Ext = long double;
inline Ext L(int64_t v) { return static_cast<Ext>(v); }
inline int32_t R(Ext v) { return static_cast<int32_t>(Round(v)); }

// The bitmap as the canvas's brush pattern for the life of the object: the
// brush is a plain brush again afterwards, also when an exception ends the
// effect (no brush keeps pointing at a picture that may go away).
class TPatternScope {
 public:
  TPatternScope(TCanvas& canvas, TBitmap& bitmap) : canvas_(canvas) { canvas_.Brush.Bitmap = &bitmap; }
  ~TPatternScope() { canvas_.Brush.Bitmap = nullptr; }
  TPatternScope(const TPatternScope&) = delete;
  TPatternScope& operator=(const TPatternScope&) = delete;

 private:
  TCanvas& canvas_;
};

}  // namespace

void TCcTransition::Execute(TBitmap& bitmap, TCanvas& canvas, int32_t effect) {
  try {
    FBitmap = &bitmap;
    FCanvas = &canvas;
    FEffect = effect;
    FWidth = bitmap.Width();
    FHeight = bitmap.Height();
    if (effect >= 1 && effect <= 8) {
      DoSlide(effect);
      return;
    }
    if (effect < 9 || effect > 20) return;
    TPatternScope pattern(canvas, bitmap);
    if (effect <= 12)
      DoWipe(effect - 8);
    else if (effect == 13)
      DoZoomIn();
    else if (effect == 14)
      DoZoomOut();
    else if (effect == 15)
      DoWindowOpen();
    else if (effect == 16)
      DoWindowClose();
    else if (effect <= 18)
      DoRandomStrips(effect - 16);
    else
      DoBlinds(effect - 18);
  } catch (...) {
    // An effect that fails leaves what it has drawn; nothing is reported.
  }
}

void TCcTransition::Abort() {
  FAborted = true;
  delete this;
}

void TCcTransition::FinalFill() { FCanvas->FillRect(Rect(0, 0, FWidth, FHeight)); }

// 1 left, 2 right, 3 up, 4 down, 5 left-up, 6 left-down, 7 right-up,
// 8 right-down: the picture enters from the opposite edge or corner.
void TCcTransition::DoSlide(int32_t direction) {
  const int64_t w = FWidth, h = FHeight;
  const bool left = direction == 1 || direction == 5 || direction == 6;
  const bool right = direction == 2 || direction == 7 || direction == 8;
  const bool up = direction == 3 || direction == 5 || direction == 7;
  const bool down = direction == 4 || direction == 6 || direction == 8;
  for (int64_t i = 1; i <= 100; ++i) {
    int32_t x = 0, y = 0;
    if (left) x = R(L(w) - L(w * i) / 100);
    if (right) x = R(L(w * i) / 100 - L(w));
    if (up) y = R(L(h) - L(h * i) / 100);
    if (down) y = R(L(h * i) / 100 - L(h));
    if (FAborted) break;
    FCanvas->Draw(x, y, *FBitmap);
  }
}

// 1 from the right edge leftwards, 2 from the left edge rightwards, 3 from
// the bottom upwards, 4 from the top downwards.
void TCcTransition::DoWipe(int32_t direction) {
  const int64_t w = FWidth, h = FHeight;
  for (int64_t i = 1; i <= 100; ++i) {
    TRect r;
    switch (direction) {
      case 1: r = Rect(R(L(w) - L(w * i) / 100), 0, FWidth, FHeight); break;
      case 2: r = Rect(0, 0, R(L(w * i) / 100), FHeight); break;
      case 3: r = Rect(0, R(L(h) - L(h * i) / 100), FWidth, FHeight); break;
      default: r = Rect(0, 0, FWidth, R(L(h * i) / 100)); break;
    }
    if (FAborted) break;
    FCanvas->FillRect(r);
  }
}

void TCcTransition::DoZoomIn() {
  const int64_t cx = R(L(FWidth) / 2), cy = R(L(FHeight) / 2);
  for (int64_t i = 1; i <= 250; ++i) {
    const int64_t dx = R(L(cx * i) / 250), dy = R(L(cy * i) / 250);
    const TRect r = Rect(static_cast<int32_t>(cx - dx), static_cast<int32_t>(cy - dy), static_cast<int32_t>(cx + dx),
                         static_cast<int32_t>(cy + dy));
    if (FAborted) break;
    FCanvas->FillRect(r);
  }
}

void TCcTransition::DoZoomOut() {
  const int32_t w = FWidth, h = FHeight;
  for (int32_t i = 1; i <= 50; ++i) {
    const int32_t dx = R(L(w) / 2 * i / 50), dy = R(L(h) / 2 * i / 50);
    const TRect r1 = Rect(0, 0, dx, h), r2 = Rect(0, 0, w, dy), r3 = Rect(w - dx, 0, w, h),
                r4 = Rect(0, h - dy, w, h);
    if (FAborted) break;
    FCanvas->FillRect(r1);
    FCanvas->FillRect(r2);
    FCanvas->FillRect(r3);
    FCanvas->FillRect(r4);
  }
  FinalFill();
}

void TCcTransition::DoWindowOpen() {
  const int64_t cx = R(L(FWidth) / 2);
  for (int64_t i = 1; i <= 100; ++i) {
    const int64_t d = R(L(cx * i) / 100);
    const TRect r = Rect(static_cast<int32_t>(cx - d), 0, static_cast<int32_t>(cx + d), FHeight);
    if (FAborted) break;
    FCanvas->FillRect(r);
  }
}

void TCcTransition::DoWindowClose() {
  const int32_t w = FWidth, h = FHeight;
  for (int32_t i = 1; i <= 50; ++i) {
    const int32_t d = R(L(w) / 2 * i / 50);
    const TRect r1 = Rect(0, 0, d, h), r2 = Rect(w - d, 0, w, h);
    if (FAborted) break;
    FCanvas->FillRect(r1);
    FCanvas->FillRect(r2);
  }
  FinalFill();
}

// 1 horizontal strips, 2 vertical strips. The strips are numbered 1 to 800
// and taken in random order from the program's shared generator, drawing
// again while the number drawn is used already.
void TCcTransition::DoRandomStrips(int32_t direction) {
  std::array<bool, 801> used{};
  const int32_t w = FWidth, h = FHeight;
  for (int32_t n = 1; n <= 800; ++n) {
    int32_t k = Random(800) + 1;
    while (used[k]) k = Random(800) + 1;
    used[k] = true;
    TRect r;
    if (direction == 1) {
      const int32_t t = R(L(h) / 800 * k);
      r = Rect(0, t, w, t + R(L(h) / 800) + 1);
    } else {
      const int32_t l = R(L(w) / 800 * k);
      r = Rect(l, 0, l + R(L(w) / 800) + 1, h);
    }
    if (FAborted) break;
    FCanvas->FillRect(r);
  }
  FinalFill();
}

// 1 horizontal slats growing downwards, 2 vertical slats growing rightwards.
void TCcTransition::DoBlinds(int32_t direction) {
  const int32_t w = FWidth, h = FHeight;
  for (int32_t i = 1; i <= 20 && !FAborted; ++i) {
    const int32_t s = direction == 1 ? R(L(h) / 20 * i / 20) : R(L(w) / 20 * i / 20);
    for (int32_t j = 0; j <= 19; ++j) {
      TRect r;
      if (direction == 1) {
        const int32_t t = R(L(h) / 20 * j);
        r = Rect(0, t, w, t + s);
      } else {
        const int32_t l = R(L(w) / 20 * j);
        r = Rect(l, 0, l + s, h);
      }
      if (FAborted) break;
      FCanvas->FillRect(r);
    }
  }
  FinalFill();
}

}  // namespace show
