#include "showsaver/host/X11SaverForm.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/fltk/FltkDisplay.h"
#include "platform/x11/X11App.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11Window.h"
#include "showsaver/engine/CaScreenSaverMain.h"
#include "showsaver/host/HackRules.h"

namespace show {

namespace {

// The form's bounds are counted from the top-left corner of the monitor it
// covers (origin): the full-screen window sits on the primary monitor,
// wherever that lies on the X screen.
class TX11FormWindow : public TSaverFormWindow {
 public:
  TX11FormWindow(TX11Window& window, int32_t originX = 0, int32_t originY = 0)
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
  TX11Window& window_;
  int32_t originX_, originY_;
};

// The form's handlers on the window's events. Close requests of the window
// manager and the window's destruction go through the form's WndProc, as
// WM_CLOSE and WM_DESTROY.
void Connect(TX11Window& window, TCaSaverForm& form) {
  window.OnActivate = [&form] { form.FormActivate(); };
  window.OnKeyDown = [&form](unsigned keycode, unsigned state) {
    form.FormKeyDown(static_cast<uint16_t>(keycode), state);
  };
  window.OnMouseMove = [&form](unsigned state, int x, int y) { form.FormMouseMove(state, x, y); };
  window.OnCloseRequest = [&form] { form.WndProc(WM_CLOSE); };
  window.OnDestroy = [&form] { form.WndProc(WM_DESTROY); };
}

// The primary monitor: its size is the screen's size for the show.
TRect SetScreenFromDisplay(Display* display) {
  const TRect r = DisplayBounds(display);
  Screen().Width = r.Width();
  Screen().Height = r.Height();
  return r;
}

// A black window without a cursor over every monitor but the primary one
// (except those that lie inside it), bound to the same handlers as the
// show's window: the same key or mouse move ends the show on any of them.
std::vector<std::unique_ptr<TX11Window>> CoverOtherMonitors(TX11App& app, Display* display, TCaSaverForm& form) {
  std::vector<std::unique_ptr<TX11Window>> covers;
  const std::vector<TRect> monitors = Monitors(display);
  for (size_t i = 1; i < monitors.size(); ++i) {
    if (Intersect(monitors[i], monitors[0]) == monitors[i]) continue;
    auto cover = std::make_unique<TX11Window>(app, DefaultRoot(display), monitors[i], TX11WindowKind::FullScreen);
    cover->SetCursorVisible(false);
    cover->OnKeyDown = [&form](unsigned keycode, unsigned state) {
      form.FormKeyDown(static_cast<uint16_t>(keycode), state);
    };
    cover->OnMouseMove = [&form](unsigned state, int x, int y) { form.FormMouseMove(state, x, y); };
    cover->OnCloseRequest = [&form] { form.WndProc(WM_CLOSE); };
    cover->OnDestroy = [&form] { form.WndProc(WM_DESTROY); };
    cover->Show();
    covers.push_back(std::move(cover));
  }
  return covers;
}

// The window's rules from where it lies among the monitors; the show's
// screen size set from them.
THackRules ApplyHackRules(Display* display, const TX11Window& window) {
  const THackRules rules = HackRules(window.RootBounds(), Monitors(display));
  Screen().Width = rules.ScreenWidth;
  Screen().Height = rules.ScreenHeight;
  return rules;
}

}  // namespace

void RunX11Hack(Display* display, TWindowId window, const TErrorLog& log) {
  TX11App app(display);
  app.OnException = [&log](const std::exception& e) { log(ErrorLine(e)); };
  app.EndOnSignals();
  TX11Window target(app, window ? window : VirtualRoot(display), {}, TX11WindowKind::Foreign);
  if (target.Destroyed()) return;
  THackRules rules = ApplyHackRules(display, target);
  TX11FormWindow formWindow(target);
  TSaverFormContext context;
  context.ErrorLog = log;
  TCaSaverForm form(
      formWindow,
      [&rules](TCanvas& canvas, const TRect& bounds, bool) -> TScreenSaverPtr<> {
        return MakeScreenSaver<TCaScreenSaverMain>(canvas, bounds, rules.Preview, !rules.Sound);
      },
      context);
  Connect(target, form);
  // The show starts below, at once; the window selects no input, which
  // stays the daemon's.
  target.OnActivate = nullptr;
  target.OnResize = [&](int32_t width, int32_t height) {
    form.StopSaver();
    target.SetBounds(0, 0, width, height);
    rules = ApplyHackRules(display, target);
    form.StartSaver();
  };
  // Not caught, as in the preview: an engine that cannot start ends it.
  form.StartSaver();
  app.Run();
}

void RunX11FullScreen(Display* display, bool skipTaskbar, const TErrorLog& log, TScreenSaverFactory factory) {
  const TRect monitor = SetScreenFromDisplay(display);
  TX11App app(display);
  app.SkipTaskbar = skipTaskbar;
  TX11Window window(app, DefaultRoot(display), monitor, TX11WindowKind::FullScreen);
  TX11FormWindow formWindow(window, monitor.Left, monitor.Top);
  TSaverFormContext context;
  context.ErrorLog = log;
  {
    TCaSaverForm form(formWindow, std::move(factory), context);
    app.OnException = [&form](const std::exception& e) { form.ReportError(e); };
    Connect(window, form);
    // Mapped before the show's window, so that the show's comes out on top
    // and takes the input focus last.
    const auto covers = CoverOtherMonitors(app, display, form);
    window.Show();
    app.Run();
    app.OnException = nullptr;
  }  // FormDestroy while the window still exists
}

void RunX11Preview(Display* display, TWindowId host, const TErrorReport& report, TScreenSaverFactory factory) {
  const std::optional<TRect> hostBounds = WindowBounds(display, host);
  if (!hostBounds) return;
  const int32_t width = hostBounds->Width(), height = hostBounds->Height();
  SetScreenFromDisplay(display);
  // The error report's boxes use the saver's connection.
  ShareDisplayWithFltk(display);
  TX11App app(display);
  app.OnException = report;
  // Created in the host at once: X has no separate reparenting step to make
  // a window a child.
  TX11Window window(app, host, Bounds(0, 0, width, height), TX11WindowKind::Child);
  if (window.Destroyed()) return;  // the host went away meanwhile
  TX11FormWindow formWindow(window);
  TCaSaverForm form(formWindow, std::move(factory));
  Connect(window, form);
  formWindow.SetBounds(0, 0, width, height);
  window.Show();
  // Not caught: an engine that cannot start ends the preview.
  form.StartSaver();
  app.Run();
}

}  // namespace show
