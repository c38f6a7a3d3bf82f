#include "showsaver/effects/CcTransition.h"

#include "platform/SysUtils.h"

namespace show {

namespace {

// Every position and size is rounded (ties to even) from a value computed in
// 80-bit extended precision in the order the formula is written; L makes an
// integer (or an integer product, taken exactly) into such a value.
using Ext = long double;
inline Ext L(int64_t v) { return static_cast<Ext>(v); }
inline int32_t R(Ext v) { return static_cast<int32_t>(Round(v)); }

// What a step's rectangles are computed from: the picture's size and the
// random strips' used-flags.
struct TPlan {
  int32_t W, H;
  std::array<bool, 801>& Used;
};

// The most rectangles one step draws: a step of the blinds fills all 20 slats.
constexpr int kMaxRects = 20;

// Writes the rectangles of step i (1-based) to out and returns how many.
using TPlanStep = int (*)(TPlan& p, int32_t i, TRect* out);

// The bitmap as the canvas's brush pattern while one step draws (none for
// copies): the brush is a plain brush again afterwards, also when an
// exception ends the effect, and between two paced steps.
class TPatternScope {
 public:
  TPatternScope(TCanvas& canvas, TBitmap* bitmap) : canvas_(canvas) { canvas_.Brush.Bitmap = bitmap; }
  ~TPatternScope() { canvas_.Brush.Bitmap = nullptr; }
  TPatternScope(const TPatternScope&) = delete;
  TPatternScope& operator=(const TPatternScope&) = delete;

 private:
  TCanvas& canvas_;
};

// ---- The steps of each family ------------------------------------------------

// Slides: X and Y say where the picture enters from along each axis: -1 the
// right (or bottom) edge, moving left (or up); +1 the left (or top) edge,
// moving right (or down); 0 it does not move that way. The rectangle is
// where the whole picture is copied.
template <int X, int Y>
int Slide(TPlan& p, int32_t step, TRect* out) {
  const int64_t w = p.W, h = p.H, i = step;
  int32_t x = 0, y = 0;
  if (X < 0) x = R(L(w) - L(w * i) / 100);
  if (X > 0) x = R(L(w * i) / 100 - L(w));
  if (Y < 0) y = R(L(h) - L(h * i) / 100);
  if (Y > 0) y = R(L(h * i) / 100 - L(h));
  out[0] = Bounds(x, y, p.W, p.H);
  return 1;
}

// Wipes: 1 from the right edge leftwards, 2 from the left edge rightwards,
// 3 from the bottom upwards, 4 from the top downwards.
template <int D>
int Wipe(TPlan& p, int32_t step, TRect* out) {
  const int64_t w = p.W, h = p.H, i = step;
  if (D == 1) out[0] = Rect(R(L(w) - L(w * i) / 100), 0, p.W, p.H);
  if (D == 2) out[0] = Rect(0, 0, R(L(w * i) / 100), p.H);
  if (D == 3) out[0] = Rect(0, R(L(h) - L(h * i) / 100), p.W, p.H);
  if (D == 4) out[0] = Rect(0, 0, p.W, R(L(h * i) / 100));
  return 1;
}

// The centre is rounded before it is scaled.
int ZoomIn(TPlan& p, int32_t step, TRect* out) {
  const int64_t cx = R(L(p.W) / 2), cy = R(L(p.H) / 2), i = step;
  const int64_t dx = R(L(cx * i) / 250), dy = R(L(cy * i) / 250);
  out[0] = Rect(static_cast<int32_t>(cx - dx), static_cast<int32_t>(cy - dy), static_cast<int32_t>(cx + dx),
                static_cast<int32_t>(cy + dy));
  return 1;
}

// Left, top, right and bottom bands; the half-width is not rounded first.
int ZoomOut(TPlan& p, int32_t i, TRect* out) {
  const int32_t w = p.W, h = p.H;
  const int32_t dx = R(L(w) / 2 * i / 50), dy = R(L(h) / 2 * i / 50);
  out[0] = Rect(0, 0, dx, h);
  out[1] = Rect(0, 0, w, dy);
  out[2] = Rect(w - dx, 0, w, h);
  out[3] = Rect(0, h - dy, w, h);
  return 4;
}

int WindowOpen(TPlan& p, int32_t step, TRect* out) {
  const int64_t cx = R(L(p.W) / 2), i = step;
  const int64_t d = R(L(cx * i) / 100);
  out[0] = Rect(static_cast<int32_t>(cx - d), 0, static_cast<int32_t>(cx + d), p.H);
  return 1;
}

int WindowClose(TPlan& p, int32_t i, TRect* out) {
  const int32_t w = p.W, h = p.H;
  const int32_t d = R(L(w) / 2 * i / 50);
  out[0] = Rect(0, 0, d, h);
  out[1] = Rect(w - d, 0, w, h);
  return 2;
}

// Random strips, 1 horizontal, 2 vertical. The strips are numbered 1 to 800
// and taken in random order from the program's shared generator, drawing
// again while the number drawn is used already; the draws come before the
// abort test, so a step that sees the flag has drawn its number.
template <int D>
int RandomStrip(TPlan& p, int32_t, TRect* out) {
  int32_t k = Random(800) + 1;
  while (p.Used[k]) k = Random(800) + 1;
  p.Used[k] = true;
  if (D == 1) {
    const int32_t t = R(L(p.H) / 800 * k);
    out[0] = Rect(0, t, p.W, t + R(L(p.H) / 800) + 1);
  } else {
    const int32_t l = R(L(p.W) / 800 * k);
    out[0] = Rect(l, 0, l + R(L(p.W) / 800) + 1, p.H);
  }
  return 1;
}

// Blinds, 1 horizontal slats growing downwards, 2 vertical slats growing
// rightwards: step i fills the 20 slats with the common thickness s.
template <int D>
int Blinds(TPlan& p, int32_t i, TRect* out) {
  const int32_t w = p.W, h = p.H;
  const int32_t s = D == 1 ? R(L(h) / 20 * i / 20) : R(L(w) / 20 * i / 20);
  for (int32_t j = 0; j <= 19; ++j) {
    if (D == 1) {
      const int32_t t = R(L(h) / 20 * j);
      out[j] = Rect(0, t, w, t + s);
    } else {
      const int32_t l = R(L(w) / 20 * j);
      out[j] = Rect(l, 0, l + s, h);
    }
  }
  return 20;
}

}  // namespace

// ---- The table ---------------------------------------------------------------

// One effect: its steps and how they draw. Every step first computes its
// rectangles and then tests the abort flag, once per step or (AbortEachFill)
// before each of its fills; a set flag ends the loop, and the final fill of
// Rect(0, 0, w, h) follows for the effects that have one.
struct TEffectRow {
  int32_t Steps;
  bool Pattern;        // fills with the picture as the brush pattern; else copies
  bool AbortEachFill;  // the flag is tested before every fill of a step
  bool FinalFill;
  TPlanStep Plan;
};

namespace {

constexpr TEffectRow kEffects[20] = {
    {100, false, false, false, Slide<-1, 0>},   // 1 Slide Left
    {100, false, false, false, Slide<+1, 0>},   // 2 Slide Right
    {100, false, false, false, Slide<0, -1>},   // 3 Slide Up
    {100, false, false, false, Slide<0, +1>},   // 4 Slide Down
    {100, false, false, false, Slide<-1, -1>},  // 5 Bias Left Up
    {100, false, false, false, Slide<-1, +1>},  // 6 Bias Left Down
    {100, false, false, false, Slide<+1, -1>},  // 7 Bias Right Up
    {100, false, false, false, Slide<+1, +1>},  // 8 Bias Right Down
    {100, true, false, false, Wipe<1>},         // 9 Wipe Left
    {100, true, false, false, Wipe<2>},         // 10 Wipe Right
    {100, true, false, false, Wipe<3>},         // 11 Wipe Up
    {100, true, false, false, Wipe<4>},         // 12 Wipe Down
    {250, true, false, false, ZoomIn},          // 13 Zoom In
    {50, true, false, true, ZoomOut},           // 14 Zoom Out
    {100, true, false, false, WindowOpen},      // 15 Window Open
    {50, true, false, true, WindowClose},       // 16 Window Close
    {800, true, false, true, RandomStrip<1>},   // 17 Random Horiz
    {800, true, false, true, RandomStrip<2>},   // 18 Random Verti
    {20, true, true, true, Blinds<1>},          // 19 Blind Horiz
    {20, true, true, true, Blinds<2>},          // 20 Blind Verti
};

}  // namespace

// ---- The runner --------------------------------------------------------------

void TCcTransition::Execute(TBitmap& bitmap, TCanvas& canvas, int32_t effect) {
  if (!Begin(bitmap, canvas, effect)) return;
  while (Running()) Step();
}

bool TCcTransition::Begin(TBitmap& bitmap, TCanvas& canvas, int32_t effect) {
  FBitmap = &bitmap;
  FCanvas = &canvas;
  FWidth = bitmap.Width();
  FHeight = bitmap.Height();
  FStep = 0;
  FUsed.fill(false);
  FRow = effect >= 1 && effect <= 20 ? &kEffects[effect - 1] : nullptr;
  return FRow != nullptr;
}

int32_t TCcTransition::StepCount() const { return FRow ? FRow->Steps : 0; }

void TCcTransition::Step() {
  if (!FRow) return;
  const TEffectRow& row = *FRow;
  try {
    TPatternScope pattern(*FCanvas, row.Pattern ? FBitmap : nullptr);
    TRect rects[kMaxRects];
    TPlan plan{FWidth, FHeight, FUsed};
    const int n = row.Plan(plan, ++FStep, rects);
    bool aborted = !row.AbortEachFill && FAborted;
    for (int k = 0; k < n && !aborted; ++k) {
      if (row.AbortEachFill && FAborted) {
        aborted = true;
        break;
      }
      if (row.Pattern)
        FCanvas->FillRect(rects[k]);
      else
        FCanvas->Draw(rects[k].Left, rects[k].Top, *FBitmap);
    }
    if (aborted || FStep >= row.Steps) Finish();
  } catch (...) {
    // An effect that fails leaves what it has drawn; nothing is reported.
    FRow = nullptr;
  }
}

void TCcTransition::Finish() {
  if (FRow->FinalFill) FCanvas->FillRect(Rect(0, 0, FWidth, FHeight));
  FRow = nullptr;
}

void TCcTransition::Abort() {
  FAborted = true;
  Step();
}

TCcTransitionPtr TCcTransition::Create() { return TCcTransitionPtr(new TCcTransition); }

void TCcTransitionAbort::operator()(TCcTransition* runner) const {
  runner->Abort();
  delete runner;
}

}  // namespace show
