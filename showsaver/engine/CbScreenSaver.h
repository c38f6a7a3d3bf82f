// TCbScreenSaver: the timer-driven slide show. Each tick picks the next slot
// (a slide, or the title screen), composes it off-screen at screen size,
// scales it to the window and brings it onto the window with one of the
// enabled transition effects. The engine knows nothing of files: pictures and
// the sound file's path come from two virtual operations.
//
// Pacing (SetPacing): by default a tick composes and draws the whole
// transition at once. A paced engine spreads the transition's steps evenly
// over a fixed duration, drawing on a frame timer the steps that are due,
// and may compose the next slot on a worker thread; either way nothing in
// the engine waits, and the event loop runs between two frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/Graphics.h"
#include "platform/Screen.h"
#include "platform/SoundBackend.h"
#include "platform/Timer.h"
#include "showsaver/effects/CcTransition.h"
#include "showsaver/showfiles/SaverSettings.h"

namespace show {

class TCdSound;
class TCbScreenSaver;

// Ends an engine's life the one way it may end: Stop, then the engine.
struct TScreenSaverStop {
  void operator()(TCbScreenSaver* engine) const;
};
// The one way to hold an engine. Releasing it (reset, or the owner's end)
// stops the engine, which ends all drawing, sound and timing, aborts and
// releases the transition runner, and then releases the engine.
template <class T = TCbScreenSaver>
using TScreenSaverPtr = std::unique_ptr<T, TScreenSaverStop>;

// A new engine of type T (TCbScreenSaver or one derived from it), owned.
template <class T, class... Args>
TScreenSaverPtr<T> MakeScreenSaver(Args&&... args) {
  return TScreenSaverPtr<T>(new T(std::forward<Args>(args)...));
}

// How the engine spreads its work over time.
struct TShowPacing {
  // How long a transition lasts, from its start to its last step; 0 draws
  // all its steps at once, in the tick.
  int32_t TransitionMs = 0;
  // Whether the next slot is composed (its picture decoded and scaled) on a
  // worker thread while the event loop goes on: as soon as the slot before
  // it stands, so that its tick finds it ready and starts the transition at
  // once. It is composed into the engine's own frame and window bitmaps, so
  // composing ahead takes no memory beyond what a tick takes.
  bool ComposeInBackground = false;
};

// What an engine takes from the program around it; unless given, the
// program-wide ones at the time the engine is made.
struct TShowContext {
  // The screen's size: the size the slots are composed at.
  TScreen ScreenSize = Screen();
  // Where the engine's timers go.
  TTimerList* Timers = &TTimerList::Default();
  // Where the show's sound plays.
  TSoundBackend* Sound = &DefaultSoundBackend();
};

// The frame timer's interval: steps due are drawn at most this often, about
// once per refresh of a 60 Hz display.
constexpr int32_t kFrameMs = 16;

class TCbScreenSaver {
 public:
  // Nothing is drawn on the canvas, and the timer stays disabled, until Start.
  // Made by MakeScreenSaver.
  TCbScreenSaver(TCanvas& ACanvas, const TRect& ABounds, const TSaverSettings& ASettings, bool APreview,
                 const TShowContext& AContext = TShowContext());
  TCbScreenSaver(const TCbScreenSaver&) = delete;
  TCbScreenSaver& operator=(const TCbScreenSaver&) = delete;

  // Paints the background, starts the sound (full screen only) and arms the
  // timer for the first tick 100 ms from now.
  void Start();

  // Before Start.
  void SetPacing(const TShowPacing& pacing) { FPacing = pacing; }
  const TShowPacing& Pacing() const { return FPacing; }
  // Whether a tick's work (composition or transition) is still going on.
  bool Busy() const { return (FComposing && !FComposingAhead) || FTransitionRunning; }
  // Whether the worker is still composing the next tick's slot ahead of it
  // (ComposeInBackground). Nothing waits for it but that tick.
  bool ComposingAhead() const { return FComposingAhead && !FComposeDone; }

  // The slot of the last tick (0 is the title screen), for tools that
  // follow the show; the one composed ahead for the next tick is not told.
  int32_t SlideIndex() const { return FShownIndex; }
  // The effect the last tick ran (0 when none ran).
  int32_t LastEffect() const { return FLastEffect; }
  // The message of the error that halted the show, empty while it runs.
  const std::string& HaltMessage() const { return FHaltMessage; }
  // Told, when an error halts the show, one line that names the slot (and
  // where its picture comes from) and the error: "SLOT: message". Set
  // before Start; unset, the halt goes unsaid.
  std::function<void(const std::string& line)> OnHalt;

 protected:
  // Only the owner ends an engine, through Stop.
  virtual ~TCbScreenSaver();

  // The picture of image Index (slide Index + 1). The supplier owns it. A null
  // answer means there is no picture at all: the slide shows the background.
  virtual TGraphic* GetImage(int32_t Index) = 0;
  // Sets name to the full path of the show's sound file (empty: none).
  virtual void GetSoundFileName(std::string& name) = 0;
  // The slot's name in a halt's line: "slide N", or "the title screen".
  virtual std::string SlotName(int32_t slot) const;

  // The screen-sized composition surface, for tools and tests that follow
  // the composition.
  TBitmap& FrameBitmap() { return *FFrameBitmap; }

 private:
  friend struct TScreenSaverStop;

  // Ends all drawing, sound and timing; a transition under way ends as an
  // abort between two steps does, and the runner is released.
  void Stop();

  void OnTimer();
  // The frame timer: a finished background composition starts its
  // transition; a running transition draws the steps that are due.
  void OnFrame();
  void ComposeFrame();
  void PrepareSlide();
  void ChooseNextIndex();
  void RunTransition();
  void AdvanceTransition();
  // The tick's work is done: the next tick comes FIntervalMs later.
  void EndTick();
  void Halt(const std::string& message);
  // Starts the worker; with poll, the frame timer looks for its end.
  void StartComposer(bool poll);
  // The tick's slot was composed ahead: its transition starts now, or when
  // the worker is done.
  void TakeComposedAhead();
  void JoinComposer();
  void StartSound();

  TCanvas& FCanvas;
  TSaverSettings FSettings;
  bool FPreview;
  std::unique_ptr<TTimer> FTimer;
  std::unique_ptr<TBitmap> FTitleBitmap;
  std::unique_ptr<TBitmap> FFrameBitmap;
  std::unique_ptr<TBitmap> FWindowBitmap;
  TCcTransitionPtr FTransition;
  std::unique_ptr<TCdSound> FSound;
  bool FStopping = false;
  int32_t FSlideIndex = 0;
  int32_t FShownIndex = 0;
  int32_t FIntervalMs = 0;
  int32_t FLastEffect = 0;
  std::string FHaltMessage;

  TShowPacing FPacing;
  std::unique_ptr<TTimer> FFrameTimer;
  bool FTransitionRunning = false;
  int64_t FTransitionStart = 0;
  // The background composition: running while FComposing; the worker sets
  // FComposeDone last, after FComposeError.
  bool FComposing = false;
  // The composition under way (or done) is the next tick's, made ahead: its
  // end waits for the tick, and so does its error.
  bool FComposingAhead = false;
  std::thread FComposer;
  std::atomic<bool> FComposeDone{false};
  std::atomic<bool> FCancelCompose{false};
  std::exception_ptr FComposeError;
};

}  // namespace show
