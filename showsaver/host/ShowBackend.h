// Which window system the full-screen show runs on under Linux. The other
// modes (settings, preview, the daemon mode) always run on X11, which
// Wayland desktops offer through XWayland.
#pragma once

#include <functional>

namespace show {

enum class TShowBackend { X11, Wayland };

// forced: SHOW_BACKEND's value (nullptr when unset): "x11" or "wayland",
// in any case, chooses that one; any other value counts as unset. Unforced,
// the show runs on Wayland when a Wayland session runs (WAYLAND_DISPLAY set)
// and its compositor offers layer-shell surfaces (hasLayerShell, asked only
// then), else on X11: a compositor without them (GNOME's, weston) cannot
// place a window on each output nor give one the keyboard for sure, which
// X11 through XWayland does as well as it can.
TShowBackend FullScreenBackend(const char* forced, bool waylandSession, const std::function<bool()>& hasLayerShell);

}  // namespace show
