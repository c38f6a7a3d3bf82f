/*
 * Chooses the full-screen window system: a recognised forced value wins, otherwise the session and
 * layer-shell decide.
 */
#include "showsaver/host/ShowBackend.h"

#include "platform/SysUtils.h"

namespace show {

TShowBackend FullScreenBackend(const char* forced, bool waylandSession, const std::function<bool()>& hasLayerShell) {
  if (forced) {
    const std::string f = LowerCase(forced);
    if (f == "x11") return TShowBackend::X11;
    if (f == "wayland") return TShowBackend::Wayland;
  }
  // The && asks hasLayerShell only inside a Wayland session.
  return waylandSession && hasLayerShell() ? TShowBackend::Wayland : TShowBackend::X11;
}

}  // namespace show
