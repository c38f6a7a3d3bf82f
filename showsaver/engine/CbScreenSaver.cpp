#include "showsaver/engine/CbScreenSaver.h"

#include <algorithm>

#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "showsaver/effects/CcTransition.h"
#include "showsaver/engine/TitleScreen.h"
#include "showsaver/sound/CdSound.h"

namespace show {

TCbScreenSaver::TCbScreenSaver(TCanvas& ACanvas, const TRect& ABounds, const TSaverSettings& ASettings,
                               bool APreview)
    : FCanvas(ACanvas), FSettings(ASettings), FPreview(APreview) {
  FStopping = false;
  FSlideIndex = 0;
  // Seconds to milliseconds in 32-bit arithmetic, as the record stores them.
  FIntervalMs = static_cast<int32_t>(static_cast<uint32_t>(FSettings.Interval) * 1000u);
  if (FIntervalMs == 0) FIntervalMs = 1;

  FTimer = std::make_unique<TTimer>();
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this] { OnTimer(); };

  FTitleBitmap = std::make_unique<TBitmap>();
  FTitleBitmap->SetWidth(Screen().Width);
  FTitleBitmap->SetHeight(Screen().Height);
  if (FSettings.ShowTitle) RenderTitle(FSettings, *FTitleBitmap);

  FFrameBitmap = std::make_unique<TBitmap>();
  FFrameBitmap->SetWidth(Screen().Width);
  FFrameBitmap->SetHeight(Screen().Height);

  FWindowBitmap = std::make_unique<TBitmap>();
  FWindowBitmap->SetWidth(ABounds.Right - ABounds.Left + 1);
  FWindowBitmap->SetHeight(ABounds.Bottom - ABounds.Top + 1);

  FTransition = new TCcTransition();
  FSound = std::make_unique<TCdSound>();
}

TCbScreenSaver::~TCbScreenSaver() {
  // The timer goes first, so that no tick can follow; the sound player's
  // destruction stops a running sound. The runner was released by Stop.
  FTimer.reset();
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
  if (FTransition) FTransition->Abort();
  FTransition = nullptr;
  delete this;
}

void TCbScreenSaver::OnTimer() {
  // An error anywhere in a tick halts the show on the last picture: the
  // timer stays disabled and nothing is reported.
  try {
    FTimer->SetEnabled(false);
    if (FStopping) return;
    FLastEffect = 0;
    ComposeFrame();
    RunTransition();
    FTimer->SetInterval(FIntervalMs);
    FTimer->SetEnabled(true);
  } catch (const std::exception& e) {
    FHaltMessage = e.what();
  } catch (...) {
    FHaltMessage = "unknown error";
  }
}

void TCbScreenSaver::ComposeFrame() {
  PrepareSlide();
  FWindowBitmap->Canvas().StretchDraw(FWindowBitmap->Canvas().ClipRect(), *FFrameBitmap);
}

void TCbScreenSaver::PrepareSlide() {
  ChooseNextIndex();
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
    return;
  }
  int32_t e;
  do {
    e = Random(20);
  } while (!FSettings.Effects[e]);
  FLastEffect = e + 1;
  FTransition->Execute(*FWindowBitmap, FCanvas, e + 1);
}

}  // namespace show
