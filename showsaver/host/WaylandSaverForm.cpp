/*
 * Runs the full-screen show natively on a Wayland compositor. WaylandForFullScreen settles the
 * backend, connecting at most once to ask about layer-shell and handing that connection on.
 * RunWaylandFullScreen then picks the show's output, sizes the screen from it and runs the form,
 * whose cover factory builds a TWaylandCovers. That object owns the other outputs' covers and
 * holds the app's output callbacks while it lives.
 */
#include "showsaver/host/WaylandSaverForm.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/wayland/WaylandApp.h"
#include "platform/wayland/WaylandWindow.h"
#include "showsaver/host/ErrorText.h"
#include "showsaver/host/SaverFormRuns.h"
#include "showsaver/host/ShowBackend.h"

namespace show {

namespace {

using TWaylandFormWindow = TFormWindowOf<TWaylandWindow>;

// The output SHOW_OUTPUT names, else the first; a name that matches none is
// said in the log with the names there are.
TWaylandOutput* ShowOutput(const TWaylandApp& app, const TErrorLog& log) {
  const std::vector<TWaylandOutput*> outputs = app.Outputs();
  if (outputs.empty()) return nullptr;
  // Only a nonempty SHOW_OUTPUT is matched; unset or empty silently takes the first output.
  if (const char* name = std::getenv("SHOW_OUTPUT"); name && *name) {
    std::string names;
    for (TWaylandOutput* o : outputs) {
      if (o->Name == name) return o;
      // Two outputs, DP-1 and an unnamed one, are listed as "DP-1, (unnamed)".
      names += (names.empty() ? "" : ", ") + (o->Name.empty() ? std::string("(unnamed)") : o->Name);
    }
    log("SHOW_OUTPUT=" + std::string(name) + " names no output; the outputs are " + names +
        "; the show is on " + (outputs.front()->Name.empty() ? std::string("the first") : outputs.front()->Name));
  }
  return outputs.front();
}

// The black covers of the outputs other than the show's, following the
// outputs as they come and go. The show's output going ends the show, as a
// destroyed window does on X11.
class TWaylandCovers {
 public:
  TWaylandCovers(TWaylandApp& app, TWaylandOutput& show, TCaSaverForm& form) : app_(app), show_(show), form_(form) {
    for (TWaylandOutput* o : app.Outputs())
      if (o != &show) Add(*o);
    // Both callbacks capture this, which is why the destructor clears them.
    app.OnOutputAdded = [this](TWaylandOutput& o) { Add(o); };
    app.OnOutputRemoved = [this](TWaylandOutput& o) { Remove(o); };
  }
  ~TWaylandCovers() {
    app_.OnOutputAdded = nullptr;
    app_.OnOutputRemoved = nullptr;
  }
  TWaylandCovers(const TWaylandCovers&) = delete;
  TWaylandCovers& operator=(const TWaylandCovers&) = delete;

 private:
  void Add(TWaylandOutput& o) {
    auto cover = std::make_unique<TWaylandWindow>(app_, o, Bounds(0, 0, o.Width(), o.Height()));
    cover->SetCursorVisible(false);
    ConnectInput(*cover, form_);
    // A cover that its compositor closes stays until its output goes.
    cover->OnDestroy = nullptr;
    cover->Show();
    covers_.push_back(std::move(cover));
  }
  void Remove(TWaylandOutput& o) {
    if (&o == &show_) {
      // Losing the show's output ends the show as a destroy message would; no cover is removed.
      form_.WndProc(WM_DESTROY);
      return;
    }
    // Only the cover on the removed output is dropped, freed with its unique_ptr.
    std::erase_if(covers_, [&o](const std::unique_ptr<TWaylandWindow>& c) { return &c->Output() == &o; });
  }

  TWaylandApp& app_;
  TWaylandOutput& show_;
  TCaSaverForm& form_;
  std::vector<std::unique_ptr<TWaylandWindow>> covers_;
};

}  // namespace

std::unique_ptr<TWaylandApp> WaylandForFullScreen() {
  const char* session = std::getenv("WAYLAND_DISPLAY");
  std::unique_ptr<TWaylandApp> app;
  // Connects only when FullScreenBackend asks; a failed connection counts as no layer-shell, so
  // X11 is chosen.
  const auto hasLayerShell = [&app] {
    try {
      app = std::make_unique<TWaylandApp>();
      return app->HasLayerShell();
    } catch (const std::exception&) {
      return false;
    }
  };
  if (FullScreenBackend(std::getenv("SHOW_BACKEND"), session && *session, hasLayerShell) != TShowBackend::Wayland)
    return nullptr;
  // A forced Wayland never asks, so the connection is made here, and a failure to connect
  // propagates.
  if (!app) app = std::make_unique<TWaylandApp>();
  return app;
}

void RunWaylandFullScreen(TWaylandApp& app, const TErrorLog& log, TScreenSaverFactory factory) {
  // Under a forced SHOW_BACKEND=wayland, a compositor without layer-shell reaches here.
  if (!app.HasLayerShell())
    throw Exception("the Wayland compositor offers no layer-shell surfaces: unset SHOW_BACKEND to show on X11");
  TWaylandOutput* output = ShowOutput(app, log);
  if (!output) throw Exception("the Wayland compositor has no output to show on");
  // The show composes at the chosen output's size, not the whole desktop's.
  Screen().Width = output->Width();
  Screen().Height = output->Height();
  TWaylandWindow window(app, *output, Bounds(0, 0, output->Width(), output->Height()));
  TWaylandFormWindow formWindow(window);
  RunFullScreenForm(app, window, formWindow, std::move(factory), log, [&](TCaSaverForm& form) {
    return std::make_unique<TWaylandCovers>(app, *output, form);
  });
}

void TWaylandSaverWindows::RunFullScreenWindow() { RunWaylandFullScreen(app_, LogToStderr); }

}  // namespace show
