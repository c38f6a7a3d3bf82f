#include "showsaver/host/CaSaverForms.h"

#include "platform/SysUtils.h"
#include "showsaver/engine/CaScreenSaverMain.h"
#include "showsaver/host/ErrorBox.h"
#include "showsaver/host/ErrorText.h"
#include "showsaver/host/TransitionPacing.h"

namespace show {

TScreenSaverPtr<> NewScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview) {
  auto engine = MakeScreenSaver<TCaScreenSaverMain>(ACanvas, ABounds, APreview);
  engine->SetPacing(SaverPacing());
  return engine;
}

TCaSaverForm::TCaSaverForm(TSaverFormWindow& window, TScreenSaverFactory factory, const TSaverFormContext& context)
    : FWindow(window), FFactory(std::move(factory)), FContext(context) {
  FormCreate();
}

TCaSaverForm::~TCaSaverForm() {
  FormDestroy();
  // Closed by a close or destroy message in full-screen mode: the window did
  // not stop the engine, and the program ends now. Stopping it here releases
  // the sound and the files in order instead of leaving them to the exit.
  StopSaver();
}

void TCaSaverForm::FormCreate() {
  FWindow.SetColor(clBlack);
  if (FContext.Mode == smRun) {
    FWindow.ShowCursor(false);
    FDismissed = false;
    FMouseMoves = 0;
    FWindow.SetBounds(0, 0, FContext.ScreenSize.Width, FContext.ScreenSize.Height);
  }
  // In preview mode the entry sequence sets bounds and parent afterwards.
}

void TCaSaverForm::FormActivate() { StartSaver(); }

void TCaSaverForm::StartSaver() {
  if (FScreenSaver) return;
  const TRect rect = FWindow.BoundsRect();
  const bool preview = FContext.Mode == smPreview;
  // Stored only once the construction has returned: a failed one leaves the
  // form without an engine, and the next activation tries again.
  FScreenSaver = FFactory(FWindow.Canvas(), rect, preview);
  if (FContext.ErrorLog) FScreenSaver->OnHalt = FContext.ErrorLog;
  FScreenSaver->Start();
}

void TCaSaverForm::ReportError(const std::exception& e) {
  if (FDismissed) return;
  if (!FErrorShown && FContext.ErrorLog) FContext.ErrorLog(ErrorLine(e));
  FErrorShown = true;
  DrawErrorBox(FWindow.Canvas(), ApplicationTitle(), ErrorReportText(e.what()), ErrorFileLine(e));
}

void TCaSaverForm::StopSaver() {
  FScreenSaver.reset();
}

void TCaSaverForm::Dismiss() {
  if (FDismissed) return;
  FDismissed = true;
  StopSaver();
  FWindow.Close();
}

void TCaSaverForm::FormKeyDown(uint16_t, uint32_t) {
  // Every key, with any modifier, held down or not.
  if (FContext.Mode == smRun) Dismiss();
}

void TCaSaverForm::FormMouseMove(uint32_t, int32_t, int32_t) {
  if (FContext.Mode == smRun) {
    ++FMouseMoves;
    if (FMouseMoves > 3) Dismiss();
  }
}

void TCaSaverForm::FormResize(int32_t width, int32_t height) {
  if (FDismissed || width <= 0 || height <= 0) return;
  const TRect r = FWindow.BoundsRect();
  if (r.Width() == width && r.Height() == height) return;
  const bool running = FScreenSaver != nullptr;
  StopSaver();
  FWindow.SetBounds(r.Left, r.Top, width, height);
  if (running) StartSaver();
}

void TCaSaverForm::WndProc(uint32_t message) {
  if (message == WM_DESTROY || message == WM_CLOSE) FWindow.Close();
}

void TCaSaverForm::FormDestroy() {
  if (FContext.Mode == smRun)
    FWindow.ShowCursor(true);
  else
    StopSaver();
}

}  // namespace show
