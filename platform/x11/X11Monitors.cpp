// The monitors of the screen, from RandR.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/X11Window.h"

namespace show {

namespace {

// Adds r, clipped to the screen, unless it is empty or already there.
void AddMonitor(std::vector<TRect>& monitors, const TRect& r, const TRect& screen) {
  const TRect clipped = Intersect(r, screen);
  // A monitor wholly off the screen, such as one at x 1920 on a screen 1920 wide, clips to empty
  // and is skipped.
  if (clipped.IsEmpty()) return;
  // Mirrored outputs that cover the same area count once.
  if (std::find(monitors.begin(), monitors.end(), clipped) != monitors.end()) return;
  monitors.push_back(clipped);
}

// RandR 1.5 monitors: what the server's users set up (xrandr --setmonitor)
// or one per lit output. Primary first.
std::vector<TRect> RandRMonitors(Display* display, Window root, const TRect& screen) {
  std::vector<TRect> result;
  int major = 0, minor = 0;
  // XRRGetMonitors needs RandR 1.5; the empty result makes Monitors fall back to CrtcMonitors.
  if (!XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) return result;
  int n = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &n);
  if (!info) return result;
  // Pass 0 takes only the primary and pass 1 the rest, so info [A, B primary] gives [B, A].
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i)
      if ((pass == 0) == (info[i].primary != 0))
        AddMonitor(result, Bounds(info[i].x, info[i].y, info[i].width, info[i].height), screen);
  XRRFreeMonitors(info);
  return result;
}

// Lit CRTCs, the primary output's first.
std::vector<TRect> CrtcMonitors(Display* display, Window root, const TRect& screen) {
  std::vector<TRect> result;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
  if (!res) return result;
  auto addCrtc = [&](RRCrtc crtc) {
    // Crtc 0 is an output with no CRTC.
    XRRCrtcInfo* info = crtc ? XRRGetCrtcInfo(display, res, crtc) : nullptr;
    if (!info) return;
    // Mode 0 is a CRTC that is switched off.
    if (info->mode != 0)
      AddMonitor(result, Bounds(info->x, info->y, static_cast<int32_t>(info->width),
                                static_cast<int32_t>(info->height)), screen);
    XRRFreeCrtcInfo(info);
  };
  // The primary's CRTC comes first; the loop below meets it again and AddMonitor drops the
  // duplicate.
  if (const RROutput primary = XRRGetOutputPrimary(display, root)) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, res, primary)) {
      addCrtc(output->crtc);
      XRRFreeOutputInfo(output);
    }
  }
  for (int i = 0; i < res->ncrtc; ++i) addCrtc(res->crtcs[i]);
  XRRFreeScreenResources(res);
  return result;
}

}  // namespace

std::vector<TRect> Monitors(Display* display) {
  const int s = DefaultScreen(display);
  const TRect screen = Bounds(0, 0, DisplayWidth(display, s), DisplayHeight(display, s));
  const Window root = RootWindow(display, s);
  std::vector<TRect> monitors;
  int eventBase = 0, errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase)) {
    monitors = RandRMonitors(display, root, screen);
    if (monitors.empty()) monitors = CrtcMonitors(display, root, screen);
  }
  // With no RandR, or every rect empty, the whole screen is the one monitor, so front() below
  // always has an element.
  if (monitors.empty()) monitors.push_back(screen);
  return monitors;
}

// The primary monitor when RandR names one, else the first one found.
TRect DisplayBounds(Display* display) { return Monitors(display).front(); }

}  // namespace show
