// The transition runner: brings a prepared picture onto a drawing surface in
// a series of drawing steps, by one of twenty effects (numbers 1 to 20).
//
// Effects 1 to 8 copy the whole picture to a moving place; effects 9 to 20
// fill growing or random rectangles with the picture as the brush pattern,
// which uncovers the picture in place. The old picture is never read.
//
// Each effect is a row of one table (CcTransition.cpp): its number of steps,
// how it draws, and a function that gives the rectangles of step i. One
// runner walks every row. Execute draws all steps at once; Begin and Step
// let a caller spread the same steps over time (the engine's paced
// transitions) without changing a single drawing operation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/Graphics.h"
#include "showsaver/showfiles/EffectNames.h"  // EffectNames[k - 1] names effect k

namespace show {

struct TEffectRow;
class TCcTransition;

// Ends a runner's life: Abort, then its memory.
struct TCcTransitionAbort {
  void operator()(TCcTransition* runner) const;
};
// The one way to hold a runner. Releasing it (reset, or the owner's end)
// aborts the runner: an effect still running ends as an abort between two
// steps does (the step that sees the flag draws nothing, the final fill
// follows), and the runner is freed. Not to be released from inside Execute
// or Step.
using TCcTransitionPtr = std::unique_ptr<TCcTransition, TCcTransitionAbort>;

class TCcTransition {
 public:
  // A new runner; nothing can free it but its owner.
  static TCcTransitionPtr Create();
  TCcTransition(const TCcTransition&) = delete;
  TCcTransition& operator=(const TCcTransition&) = delete;

  // Draws effect number `effect` of `bitmap` onto `canvas`, all of it, and
  // returns. A number outside 1..20 draws nothing. Never raises: an
  // exception ends the effect where it is.
  void Execute(TBitmap& bitmap, TCanvas& canvas, int32_t effect);

  // Prepares effect `effect` to be drawn step by step; nothing is drawn yet.
  // Returns whether there is anything to draw (false for a number outside
  // 1..20). The bitmap and the canvas must outlive the effect.
  bool Begin(TBitmap& bitmap, TCanvas& canvas, int32_t effect);
  // Steps of the effect begun last (its loop; the final fill goes with the
  // last step), 0 when none.
  int32_t StepCount() const;
  // Steps drawn so far.
  int32_t StepsDone() const { return FStep; }
  // Whether the effect begun last still has steps to draw.
  bool Running() const { return FRow != nullptr; }
  // Draws the next step; after the last one (or one that saw the abort
  // flag) the final fill of the effects that have one. Never raises: an
  // exception ends the effect where it is.
  void Step();

 protected:
  TCcTransition() = default;
  // Only the owner frees a runner, after Abort.
  virtual ~TCcTransition() = default;

 private:
  friend struct TCcTransitionAbort;
  // Lets tests raise the abort flag between two drawing steps (from a
  // canvas observer), which releasing the runner cannot do.
  friend class TCcTransitionTestAccess;

  // Sets the abort flag; an effect still running draws its aborted step.
  void Abort();

  // Ends the effect: the final fill when its row has one.
  void Finish();

  const TEffectRow* FRow = nullptr;  // the running effect's row
  TBitmap* FBitmap = nullptr;
  TCanvas* FCanvas = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStep = 0;
  bool FAborted = false;
  // The random strips' used-flags, numbered 1 to 800.
  std::array<bool, 801> FUsed{};
};

}  // namespace show
