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
#include "showsaver/host/SaverFormRuns.h"

namespace show {

namespace {

using TX11FormWindow = TFormWindowOf<TX11Window>;

// The primary monitor: its size is the screen's size for the show.
TRect SetScreenFromDisplay(Display* display) {
  const TRect r = DisplayBounds(display);
  Screen().Width = r.Width();
  Screen().Height = r.Height();
  return r;
}

// A black window without a cursor over every monitor but the primary one
// (as FullScreenLayout places them), bound to the same handlers as the
// show's window: the same key or mouse move ends the show on any of them.
std::vector<std::unique_ptr<TX11Window>> CoverOtherMonitors(TX11App& app, Display* display, TCaSaverForm& form) {
  std::vector<std::unique_ptr<TX11Window>> covers;
  for (const TRect& monitor : FullScreenLayout(Monitors(display)).Covers) {
    auto cover = std::make_unique<TX11Window>(app, DefaultRoot(display), monitor, TX11WindowKind::FullScreen);
    cover->SetCursorVisible(false);
    ConnectInput(*cover, form);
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

void RunX11FullScreen(Display* display, bool skipTaskbar, bool holdsInput, const TErrorLog& log,
                      TScreenSaverFactory factory) {
  const TRect monitor = SetScreenFromDisplay(display);
  TX11App app(display);
  app.SkipTaskbar = skipTaskbar;
  TX11Window window(app, DefaultRoot(display), monitor, TX11WindowKind::FullScreen);
  // Input ends this show also when another program holds the keyboard, and
  // wherever the server reports it.
  if (!app.TakeInput(window, holdsInput))
    log("the keyboard is held by another program and the X server cannot share it (XInput 2.1); only this "
        "show's own windows end it");
  TX11FormWindow formWindow(window, monitor.Left, monitor.Top);
  RunFullScreenForm(app, window, formWindow, std::move(factory), log,
                    [&](TCaSaverForm& form) { return CoverOtherMonitors(app, display, form); });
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
  RunPreviewForm(app, window, width, height, std::move(factory));
}

}  // namespace show
