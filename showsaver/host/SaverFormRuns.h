// The saver window's sequences on any window system: the form bound to a
// window of the system's (TX11Window and TWin32Window have the same event
// members) and run by its application's loop. Each system's host finds the
// screen, makes the application and the window; what the form does on them
// is written once, here.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "showsaver/host/CaSaverForms.h"

namespace show {

// The form's window over a window of the system. Its bounds are counted from
// origin, the top-left corner of the monitor the window covers: a full-screen
// window sits on the primary monitor, wherever that lies on the screen.
template <class TWindow>
class TFormWindowOf : public TSaverFormWindow {
 public:
  explicit TFormWindowOf(TWindow& window, int32_t originX = 0, int32_t originY = 0)
      : window_(window), originX_(originX), originY_(originY) {}
  void SetColor(TColor color) override { window_.SetColor(color); }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    window_.SetBounds(originX_ + left, originY_ + top, width, height);
  }
  TRect BoundsRect() const override {
    const TRect r = window_.BoundsRect();
    return Bounds(r.Left - originX_, r.Top - originY_, r.Width(), r.Height());
  }
  TCanvas& Canvas() override { return window_.Canvas(); }
  void Close() override { window_.Close(); }
  void ShowCursor(bool show) override { window_.SetCursorVisible(show); }

 private:
  TWindow& window_;
  int32_t originX_, originY_;
};

// The input that ends the show, from a window to the form: keys, mouse
// moves, and the close requests and destruction that the form's WndProc
// takes as WM_CLOSE and WM_DESTROY.
template <class TWindow>
void ConnectInput(TWindow& window, TCaSaverForm& form) {
  window.OnKeyDown = [&form](unsigned key, unsigned shift) { form.FormKeyDown(static_cast<uint16_t>(key), shift); };
  window.OnMouseMove = [&form](unsigned shift, int x, int y) { form.FormMouseMove(shift, x, y); };
  window.OnCloseRequest = [&form] { form.WndProc(WM_CLOSE); };
  window.OnDestroy = [&form] { form.WndProc(WM_DESTROY); };
}

// The input and the activation that starts the show.
template <class TWindow>
void Connect(TWindow& window, TCaSaverForm& form) {
  window.OnActivate = [&form] { form.FormActivate(); };
  ConnectInput(window, form);
}

// The full-screen show on window until the loop ends. Errors that escape a
// handler are drawn on the window (TCaSaverForm::ReportError) and go to log
// with the show's halts. beforeShow(form) runs once the form exists, before
// the window is shown (windows over the other monitors, shown first, so that
// the show's window comes out on top and takes the input focus last); what
// it returns lives until the loop ends.
template <class TApp, class TWindow, class F>
void RunFullScreenForm(TApp& app, TWindow& window, TSaverFormWindow& formWindow, TScreenSaverFactory factory,
                       const TErrorLog& log, F&& beforeShow) {
  TSaverFormContext context;
  context.ErrorLog = log;
  TCaSaverForm form(formWindow, std::move(factory), context);
  app.OnException = [&form](const std::exception& e) { form.ReportError(e); };
  Connect(window, form);
  if constexpr (requires { window.OnResize; })
    window.OnResize = [&form](int32_t width, int32_t height) { form.FormResize(width, height); };
  [[maybe_unused]] const auto kept = beforeShow(form);
  window.Show();
  app.Run();
  app.OnException = nullptr;
}  // FormDestroy while the window still exists

// The preview in a child window of width x height: shown and started at
// once, run until the loop ends. Not caught: an engine that cannot start
// ends the preview.
template <class TApp, class TWindow>
void RunPreviewForm(TApp& app, TWindow& window, int32_t width, int32_t height, TScreenSaverFactory factory) {
  TFormWindowOf<TWindow> formWindow(window);
  TCaSaverForm form(formWindow, std::move(factory));
  Connect(window, form);
  formWindow.SetBounds(0, 0, width, height);
  window.Show();
  form.StartSaver();
  app.Run();
}

}  // namespace show
