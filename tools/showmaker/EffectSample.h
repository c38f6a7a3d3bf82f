// A small live example of one transition effect: the effect brings a second
// picture over a first, again and again with a short pause, drawn by the
// saver's own transition runner and paced by a timer of the window's loop.
// It plays only while it is visible.
#pragma once

#include "platform/Graphics.h"
#include "showsaver/effects/CcTransition.h"
#include "tools/showpack/ShowImages.h"

#include <FL/Fl_Widget.H>

namespace show::maker {

class TEffectSample : public Fl_Widget {
 public:
  TEffectSample(int x, int y, int w, int h, const char* label = nullptr);
  ~TEffectSample() override;

  // The effect shown, 1 to 20 (EffectNames); any other number shows the
  // first picture still.
  void SetEffect(int effect);
  int Effect() const { return effect_; }
  // The two pictures, each scaled to cover the example and centred. Empty
  // pictures bring back the drawn samples.
  void SetPictures(const pack::TRgbImage& first, const pack::TRgbImage& second);

  // What is on the example now, the two pictures at its size, and where
  // the loop is.
  enum class TPhase { Before, Running, After };
  const TBitmap& Frame() const { return frame_; }
  const TBitmap& First() const { return first_; }
  const TBitmap& Second() const { return second_; }
  TPhase Phase() const { return phase_; }
  // Whether the timer runs.
  bool Playing() const { return playing_; }

  // One frame on: a few steps of the effect, or the end of a pause. The
  // timer calls it; so may a test.
  void Tick();

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  static void TickCb(void* sample);
  void Layout();   // the pictures at the example's size
  void Restart();  // the first picture, then the pause before the effect
  void Play();     // arms the timer when visible
  void Pause();

  int effect_ = 1;
  pack::TRgbImage pictureA_, pictureB_;  // as given; empty: drawn
  TBitmap frame_, first_, second_;
  TCcTransitionPtr runner_;
  TPhase phase_ = TPhase::Before;
  int waitFrames_ = 0;     // frames left in a pause
  int frameNumber_ = 0;    // of the effect's frames
  bool playing_ = false;
};

// The bitmap's pixels drawn in the current FLTK window at (x, y).
void DrawFrame(const TBitmap& frame, int x, int y);

// The drawn sample pictures, width x height: an evening sky over hills, and
// a lake under a blue sky.
pack::TRgbImage SampleEvening(int32_t width, int32_t height);
pack::TRgbImage SampleLake(int32_t width, int32_t height);

}  // namespace show::maker
