#include "showsaver/engine/CbScreenSaver.h"

#include <algorithm>
#include <utility>

#include "platform/Cancel.h"
#include "platform/SysUtils.h"
#include "showsaver/effects/CcTransition.h"
#include "showsaver/engine/TitleScreen.h"
#include "showsaver/sound/CdSound.h"

namespace show {

TCbScreenSaver::TCbScreenSaver(TCanvas& ACanvas, const TRect& ABounds, const TSaverSettings& ASettings,
                               bool APreview, const TShowContext& AContext)
    : FCanvas(ACanvas), FSettings(ASettings), FPreview(APreview) {
  FStopping = false;
  FSlideIndex = 0;
  // Seconds to milliseconds in 32-bit arithmetic, as the record stores them.
  FIntervalMs = static_cast<int32_t>(static_cast<uint32_t>(FSettings.Interval) * 1000u);
  if (FIntervalMs == 0) FIntervalMs = 1;

  FTimer = std::make_unique<TTimer>(*AContext.Timers);
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this] { OnTimer(); };
  FFrameTimer = std::make_unique<TTimer>(*AContext.Timers);
  FFrameTimer->SetEnabled(false);
  FFrameTimer->SetInterval(kFrameMs);
  FFrameTimer->OnTimer = [this] { OnFrame(); };

  // The engine's bitmaps are made here, once, and serve every tick. The
  // title screen takes a screen's worth of memory only in a show that has
  // one: without it slot 0 is never chosen again after the first tick.
  FTitleBitmap = std::make_unique<TBitmap>();
  if (FSettings.ShowTitle) {
    FTitleBitmap->SetSize(AContext.ScreenSize.Width, AContext.ScreenSize.Height);
    RenderTitle(FSettings, *FTitleBitmap);
  }

  FFrameBitmap = std::make_unique<TBitmap>();
  FFrameBitmap->SetWidth(AContext.ScreenSize.Width);
  FFrameBitmap->SetHeight(AContext.ScreenSize.Height);

  FWindowBitmap = std::make_unique<TBitmap>();
  FWindowBitmap->SetWidth(ABounds.Right - ABounds.Left + 1);
  FWindowBitmap->SetHeight(ABounds.Bottom - ABounds.Top + 1);

  FTransition = TCcTransition::Create();
  FSound = std::make_unique<TCdSound>(*AContext.Sound);
}

TCbScreenSaver::~TCbScreenSaver() {
  // The timer goes first, so that no tick can follow; the sound player's
  // destruction stops a running sound. The runner was released by Stop.
  FCancelCompose = true;
  JoinComposer();
  FTimer.reset();
  FFrameTimer.reset();
  FTitleBitmap.reset();
  FFrameBitmap.reset();
  FWindowBitmap.reset();
  FSound.reset();
}

void TCbScreenSaver::Start() {
  FCanvas.Brush.Color = FSettings.BackColor;
  FCanvas.FillRect(FCanvas.ClipRect());
  if (!FPreview && FSettings.SoundOn) StartSound();
  FTimer->SetInterval(100);
  FTimer->SetEnabled(true);
}

void TCbScreenSaver::StartSound() {
  if (!FSettings.HasSound) return;
  std::string name;
  GetSoundFileName(name);
  if (!name.empty()) FSound->Play(name);
}

void TCbScreenSaver::Stop() {
  FStopping = true;
  // A composition under way gives up at its next check (the decoder and the
  // scaler look at the flag every few rows).
  FCancelCompose = true;
  JoinComposer();
  // A transition under way ends as an abort between two steps does.
  FTransition.reset();
}

void TScreenSaverStop::operator()(TCbScreenSaver* engine) const {
  engine->Stop();
  delete engine;
}

void TCbScreenSaver::OnTimer() {
  // An error anywhere in a tick halts the show on the last picture: the
  // timer stays disabled and nothing is reported.
  try {
    FTimer->SetEnabled(false);
    if (FStopping) return;
    FLastEffect = 0;
    if (FComposingAhead) {
      TakeComposedAhead();
      return;
    }
    // The slot is chosen here, on the loop's thread, so that the shared
    // generator's draws keep their order: the slot's, then the effect's,
    // then the effect's own. (Composed ahead, it is chosen when the
    // previous transition has made its last draw: the same order.)
    ChooseNextIndex();
    FShownIndex = FSlideIndex;
    if (FPacing.ComposeInBackground) {
      StartComposer(true);
      return;
    }
    ComposeFrame();
    RunTransition();
  } catch (const std::exception& e) {
    Halt(e.what());
  } catch (...) {
    Halt("unknown error");
  }
}

void TCbScreenSaver::Halt(const std::string& message) {
  FHaltMessage = message;
  FTransitionRunning = false;
  FFrameTimer->SetEnabled(false);
  if (OnHalt) OnHalt(SlotName(FSlideIndex) + ": " + message);
}

std::string TCbScreenSaver::SlotName(int32_t slot) const {
  return slot == 0 ? std::string("the title screen") : "slide " + std::to_string(slot);
}

void TCbScreenSaver::EndTick() {
  FFrameTimer->SetEnabled(false);
  FTimer->SetInterval(FIntervalMs);
  FTimer->SetEnabled(true);
  // The slide now stands on the window, which keeps its own pixels: the
  // engine's bitmaps are free for the next slot. Nothing looks for the
  // worker's end before the tick, so a standing slide costs no wake-ups.
  if (FPacing.ComposeInBackground && !FStopping) {
    ChooseNextIndex();
    FComposingAhead = true;
    StartComposer(false);
  }
}

void TCbScreenSaver::TakeComposedAhead() {
  FShownIndex = FSlideIndex;
  FComposingAhead = false;
  if (!FComposeDone) {
    // Not ready yet (a slow decode, a short interval): the frame timer
    // starts the transition when it is.
    FFrameTimer->SetEnabled(true);
    return;
  }
  JoinComposer();
  if (FComposeError) std::rethrow_exception(std::exchange(FComposeError, nullptr));
  RunTransition();
}

// The worker touches only the engine's bitmaps and the picture source, which
// nothing else uses until it is done: the loop's thread waits for
// FComposeDone before it draws from them again, and Stop joins the worker
// before anything goes.
void TCbScreenSaver::StartComposer(bool poll) {
  FComposeDone = false;
  FComposeError = nullptr;
  FComposing = true;
  FComposer = std::thread([this] {
    try {
      TCancelScope cancel(FCancelCompose);
      ComposeFrame();
    } catch (...) {
      FComposeError = std::current_exception();
    }
    FComposeDone = true;
  });
  if (poll) FFrameTimer->SetEnabled(true);
}

void TCbScreenSaver::JoinComposer() {
  if (FComposer.joinable()) FComposer.join();
  FComposing = false;
}

void TCbScreenSaver::OnFrame() {
  try {
    if (FStopping) return;
    if (FComposing) {
      if (!FComposeDone) return;
      JoinComposer();
      if (FComposeError) std::rethrow_exception(std::exchange(FComposeError, nullptr));
      RunTransition();
      return;
    }
    if (FTransitionRunning) AdvanceTransition();
  } catch (const std::exception& e) {
    Halt(e.what());
  } catch (...) {
    Halt("unknown error");
  }
}

void TCbScreenSaver::ComposeFrame() {
  PrepareSlide();
  FWindowBitmap->Canvas().StretchDraw(FWindowBitmap->Canvas().ClipRect(), *FFrameBitmap);
}

void TCbScreenSaver::PrepareSlide() {
  TCanvas& frame = FFrameBitmap->Canvas();
  if (FSlideIndex == 0) {
    frame.Draw(0, 0, *FTitleBitmap);
    return;
  }
  frame.Brush.Color = FSettings.BackColor;
  frame.FillRect(frame.ClipRect());
  if (TGraphic* graphic = GetImage(FSlideIndex - 1)) {
    const int32_t fw = FFrameBitmap->Width(), fh = FFrameBitmap->Height();
    const int32_t gw = graphic->Width(), gh = graphic->Height();
    if (FSettings.FitToScreen) {
      const double rs = FloatDiv(fw, fh);
      const double ri = FloatDiv(gw, gh);  // a picture of no height halts the show here
      TRect r;
      if (rs >= ri) {
        const int32_t width = static_cast<int32_t>(Round(static_cast<long double>(fh) * ri));
        r = Bounds(Div(fw - width, 2), 0, width, fh);
      } else {
        const int32_t height = static_cast<int32_t>(Round(static_cast<long double>(fw) / ri));
        r = Bounds(0, Div(fh - height, 2), fw, height);
      }
      frame.StretchDraw(r, *graphic);
    } else {
      frame.Draw(Div(fw - gw, 2), Div(fh - gh, 2), *graphic);
    }
  }
  DrawCaption(FSettings.Captions[FSlideIndex - 1], *FFrameBitmap);
}

void TCbScreenSaver::ChooseNextIndex() {
  const int32_t count = FSettings.ImageCount;
  if (FSettings.Sequential) {
    ++FSlideIndex;
    if (FSlideIndex > count) FSlideIndex = FSettings.ShowTitle ? 0 : 1;
    return;
  }
  // The draw needs a slot other than the current one; with none, the show
  // keeps the one slot there is (or, with no slot at all, the first slide, as
  // the ordered show does).
  const int32_t candidates = count + (FSettings.ShowTitle ? 1 : 0);
  const bool currentIsCandidate = FSlideIndex >= 1 || FSettings.ShowTitle;
  if (candidates - (currentIsCandidate ? 1 : 0) <= 0) {
    if (candidates == 0) FSlideIndex = 1;
    return;
  }
  int32_t r;
  do {
    r = Random(count + 1);
  } while (r == FSlideIndex || (!FSettings.ShowTitle && r == 0));
  FSlideIndex = r;
}

void TCbScreenSaver::RunTransition() {
  const bool anyEnabled = std::any_of(std::begin(FSettings.Effects), std::end(FSettings.Effects),
                                      [](uint8_t e) { return e != 0; });
  if (!anyEnabled) {
    // A show without an enabled effect brings its pictures in by a plain copy.
    FLastEffect = 0;
    FCanvas.Draw(0, 0, *FWindowBitmap);
    EndTick();
    return;
  }
  int32_t e;
  do {
    e = Random(20);
  } while (!FSettings.Effects[e]);
  FLastEffect = e + 1;
  if (FPacing.TransitionMs <= 0) {
    FTransition->Execute(*FWindowBitmap, FCanvas, e + 1);
    EndTick();
    return;
  }
  FTransition->Begin(*FWindowBitmap, FCanvas, e + 1);
  FTransitionRunning = true;
  FTransitionStart = FFrameTimer->NowMs();
  FFrameTimer->SetEnabled(true);
}

// Step k of n is due at k / n of the duration, so the steps spread evenly
// and the last one (with the final fill) comes exactly at its end; a late
// frame catches up with every step that fell due meanwhile.
void TCbScreenSaver::AdvanceTransition() {
  const int64_t elapsed = FFrameTimer->NowMs() - FTransitionStart;
  const int64_t n = FTransition->StepCount();
  const int64_t due = elapsed >= FPacing.TransitionMs ? n : n * elapsed / FPacing.TransitionMs;
  while (FTransition->Running() && FTransition->StepsDone() < due) FTransition->Step();
  if (FTransition->Running()) return;
  FTransitionRunning = false;
  EndTick();
}

}  // namespace show
