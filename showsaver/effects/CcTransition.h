// The transition runner: brings a prepared picture onto a drawing surface in
// a series of drawing steps, by one of twenty effects (numbers 1 to 20).
//
// Effects 1 to 8 copy the whole picture to a moving place; effects 9 to 20
// fill growing or random rectangles with the picture as the brush pattern,
// which uncovers the picture in place. Every step draws at once: there is
// no waiting between steps, and the old picture is never read.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "showsaver/showfiles/EffectNames.h"  // EffectNames[k - 1] names effect k

namespace show {

class TCcTransition {
 public:
  TCcTransition() = default;
  virtual ~TCcTransition() = default;
  TCcTransition(const TCcTransition&) = delete;
  TCcTransition& operator=(const TCcTransition&) = delete;

  // Draws effect number `effect` of `bitmap` onto `canvas`, all of it, and
  // returns. A number outside 1..20 draws nothing. Never raises: an
  // exception ends the effect where it is.
  void Execute(TBitmap& bitmap, TCanvas& canvas, int32_t effect);

  // Sets the abort flag and releases the runner, which must have been made
  // with new. The caller's pointer is invalid afterwards. Not to be called
  // while Execute runs.
  void Abort();

 private:
  // Lets tests raise the abort flag between two drawing steps (from a
  // canvas observer), which Abort cannot do since it releases the runner.
  friend class TCcTransitionTestAccess;

  void DoSlide(int32_t direction);
  void DoWipe(int32_t direction);
  void DoZoomIn();
  void DoZoomOut();
  void DoWindowOpen();
  void DoWindowClose();
  void DoRandomStrips(int32_t direction);
  void DoBlinds(int32_t direction);
  // Fills Rect(0, 0, w, h): the end of effects 14 and 16 to 20.
  void FinalFill();

  TBitmap* FBitmap = nullptr;
  TCanvas* FCanvas = nullptr;
  int32_t FEffect = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FAborted = false;
};

}  // namespace show
