/*
 * Carries each saver window's messages to its TWin32Window and keeps the window's picture. The
 * window procedure finds the object from the pointer given to CreateWindowExW and hands it every
 * message it then gets, leaving the rest to the system. Canvas drawing reports rectangles through
 * Drawn, which grows one dirty rectangle; Present invalidates that rectangle, and WM_PAINT copies
 * it from the DIB section at once. A new size makes a new surface and marks it all dirty. Free
 * functions give the monitors, the DPI mode and a window's client size.
 */
#include "platform/win32/Win32Window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/win32/GdiSurface.h"
#include "platform/win32/Win32App.h"
#include "platform/win32/Win32WindowClass.h"

namespace show {

namespace {

const wchar_t kClassName[] = L"ShowSaverWindow";

HWND H(uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before WM_NCCREATE and once the destructor has zeroed GWLP_USERDATA; those messages go
  // straight to DefWindowProcW.
  if (auto* window = static_cast<TWin32Window*>(WindowObject(hwnd, message, lParam))) {
    // No exception may unwind through the system's frames.
    try {
      intptr_t result = 0;
      // A false from Handle leaves the message to DefWindowProcW below.
      if (window->Handle(message, wParam, lParam, result)) return result;
    } catch (const std::exception& e) {
      // A thrown message is reported to the current app, if there is one, and counts as handled
      // with 0 instead of reaching the default procedure.
      if (TWin32App* app = TWin32App::Current()) app->Report(e);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Bits: 1 Shift, 2 Alt, 4 Ctrl; GetKeyState is negative while the key is down, so Ctrl+Shift gives
// 5.
unsigned ShiftState() {
  unsigned shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_MENU) < 0) shift |= 2;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 4;
  return shift;
}

}  // namespace

TWin32Window::TWin32Window(TWin32App& app, uintptr_t parent, const TRect& bounds, TWin32WindowKind kind)
    : app_(app), kind_(kind), bounds_(bounds) {
  // Harmless on every window: a class registered before stays as it is.
  RegisterWindowClass(kClassName, WindowProc);
  canvas_.SetObserver(this);
  MakeSurface(bounds.Width(), bounds.Height());
  DWORD style = WS_CLIPCHILDREN, exStyle = 0;
  if (kind != TWin32WindowKind::Child) {
    style |= WS_POPUP;
    exStyle |= WS_EX_TOPMOST;
    // The show's own window stays a plain one: a window kept out of the
    // task bar is one that window managers do not give the keyboard when it
    // appears (openbox, for Wine's windows), and the show covers the task
    // bar anyway. The covers never take the keyboard.
    if (app.SkipTaskbar && kind != TWin32WindowKind::FullScreen) exStyle |= WS_EX_TOOLWINDOW;
  } else {
    style |= WS_CHILD;
    // A child whose parent is gone is never created: handle_ stays 0 and it is not added to the
    // app.
    if (!IsWindow(H(parent))) {
      destroyed_ = true;
      return;
    }
  }
  // Passing this lets WindowProc find the object from WM_NCCREATE on; a size below 1 becomes 1.
  const HWND hwnd = CreateWindowExW(exStyle, kClassName, L"", style, bounds.Left, bounds.Top,
                                    std::max(1, bounds.Width()), std::max(1, bounds.Height()),
                                    kind == TWin32WindowKind::Child ? H(parent) : nullptr, nullptr,
                                    GetModuleHandleW(nullptr), this);
  if (!hwnd) {
    destroyed_ = true;
    return;
  }
  handle_ = reinterpret_cast<uintptr_t>(hwnd);
  app_.AddWindow(this);
}

TWin32Window::~TWin32Window() {
  app_.RemoveWindow(this);
  // The callbacks are emptied first, so nothing the owner set runs while the window goes.
  OnActivate = nullptr;
  OnKeyDown = nullptr;
  OnMouseMove = nullptr;
  OnCloseRequest = nullptr;
  OnDestroy = nullptr;
  if (handle_ && !destroyed_) {
    // Zeroing GWLP_USERDATA before DestroyWindow sends the messages of the window's end to
    // DefWindowProcW, not to this object being destroyed. After WM_DESTROY, destroyed_ is already
    // true and nothing is destroyed twice.
    SetWindowLongPtrW(H(handle_), GWLP_USERDATA, 0);
    DestroyWindow(H(handle_));
  }
}

void TWin32Window::MakeSurface(int32_t width, int32_t height) {
  surface_.reset();
  // A Cover or an empty size has no surface; Paint then fills with the colour.
  if (width > 0 && height > 0 && kind_ != TWin32WindowKind::Cover) {
    surface_ = std::make_unique<TDibSurface>(width, height);
    canvas_.SetSurface(TSurface{surface_->Bits(), width, height, surface_->Stride(), surface_.get()});
    const uint32_t pixel = ColorToPixel(color_);
    if (pixel != 0) std::fill_n(surface_->Bits(), static_cast<size_t>(width) * height, pixel);
  } else {
    canvas_.SetSurface(TSurface{});
  }
  // The whole new surface is dirty, so the next Present repaints all of it; negative sizes give an
  // empty rectangle.
  dirty_ = Rect(0, 0, std::max(width, 0), std::max(height, 0));
}

void TWin32Window::Show() {
  if (destroyed_) return;
  POINT p;
  // Only set when no move has set it, so the WM_MOUSEMOVE sent when the window appears under a
  // still pointer matches it and is dropped.
  if (!pointer_ && GetCursorPos(&p)) pointer_ = {p.x, p.y};
  // SW_SHOWNA leaves the activation with the show's window.
  ShowWindow(H(handle_), kind_ == TWin32WindowKind::Cover ? SW_SHOWNA : SW_SHOW);
  if (kind_ == TWin32WindowKind::FullScreen) {
    SetForegroundWindow(H(handle_));
    SetFocus(H(handle_));
  }
  UpdateWindow(H(handle_));
}

void TWin32Window::Close() {
  if (!destroyed_) ShowWindow(H(handle_), SW_HIDE);
  app_.Terminate();
}

void TWin32Window::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const TRect old = bounds_;
  bounds_ = Bounds(left, top, width, height);
  // A pure move keeps the surface and its picture.
  if (width != old.Width() || height != old.Height()) MakeSurface(width, height);
  if (!destroyed_) MoveWindow(H(handle_), left, top, std::max(1, width), std::max(1, height), TRUE);
}

void TWin32Window::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  if (!destroyed_) {
    POINT p;
    GetCursorPos(&p);
    // Changed now only when the pointer is over this window; elsewhere WM_SETCURSOR decides when
    // it arrives.
    if (WindowFromPoint(p) == H(handle_)) SetCursor(visible ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
  }
}

void TWin32Window::Drawn(TDrawKind, const TRect& rect) {
  const TRect r = Intersect(rect, canvas_.ClipRect());
  if (r.IsEmpty()) return;
  // The bounding box of both: dirty (0,0,10,10) and r (20,5,30,15) give (0,0,30,15).
  dirty_ = dirty_.IsEmpty() ? r
                            : TRect{std::min(dirty_.Left, r.Left), std::min(dirty_.Top, r.Top),
                                    std::max(dirty_.Right, r.Right), std::max(dirty_.Bottom, r.Bottom)};
}

// The changed part is painted at once, through WM_PAINT as every repaint.
void TWin32Window::Present() {
  if (destroyed_ || !surface_ || dirty_.IsEmpty()) return;
  RECT r{dirty_.Left, dirty_.Top, dirty_.Right, dirty_.Bottom};
  // RDW_UPDATENOW sends WM_PAINT before returning, so the frame is on the screen when dirty_ is
  // cleared.
  RedrawWindow(H(handle_), &r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  dirty_ = {};
}

void TWin32Window::Paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(H(handle_), &ps);
  const RECT& r = ps.rcPaint;
  if (surface_) {
    // GDI drawing still batched on the surface must be done before its bits are copied.
    GdiFlush();
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, surface_->DC(), r.left, r.top, SRCCOPY);
  } else {
    // A cover, or a window of no size yet: its colour.
    const uint32_t pixel = ColorToPixel(color_);
    // The pixel is read as 0xRRGGBB: 0x102030 gives RGB(0x10, 0x20, 0x30).
    const HBRUSH brush = CreateSolidBrush(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  EndPaint(H(handle_), &ps);
}

bool TWin32Window::Handle(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  result = 0;
  switch (message) {
    case WM_ERASEBKGND:
      // Reporting the background as erased stops the system painting it between frames; Paint
      // covers the whole update area either way.
      result = 1;  // the DIB section covers the whole window
      return true;
    case WM_PAINT:
      Paint();
      return true;
    case WM_ACTIVATE:
      // Returns false so the system still does its own activation work.
      if (LOWORD(wParam) != WA_INACTIVE && OnActivate) OnActivate();
      return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The preview reads no keys; they go to the system.
      if (kind_ == TWin32WindowKind::Child || !OnKeyDown) return false;
      OnKeyDown(static_cast<unsigned>(wParam), ShiftState());
      return true;
    case WM_MOUSEMOVE: {
      if (kind_ == TWin32WindowKind::Child || !OnMouseMove) return false;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(H(handle_), &p);
      // Compared in screen coordinates; the callback still gets client coordinates.
      if (pointer_ == std::pair<int, int>{p.x, p.y}) return true;
      pointer_ = {p.x, p.y};
      OnMouseMove(static_cast<unsigned>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return true;
    }
    case WM_SETCURSOR:
      // Hidden only over the client area; the system handles other hit areas.
      if (cursorVisible_ || LOWORD(lParam) != HTCLIENT) return false;
      SetCursor(nullptr);
      result = TRUE;
      return true;
    case WM_CLOSE:
      if (!OnCloseRequest) return false;
      OnCloseRequest();
      return true;
    case WM_DESTROY:
      // Set before the callback, so code run from it sees the window as gone.
      destroyed_ = true;
      if (OnDestroy) OnDestroy();
      return true;
    default:
      return false;
  }
}

TRect PrimaryMonitorBounds() { return Bounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

namespace {

// EnumDisplayMonitors' callback: adds the monitor, the primary at the front.
// Nothing may throw through the system's frames: a failure ends the walk.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& monitors = *reinterpret_cast<std::vector<std::pair<TRect, bool>>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose information cannot be read is skipped; the walk goes on.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  try {
    monitors.emplace_back(TRect{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
  } catch (const std::exception&) {
    // FALSE ends the enumeration, as on a failed allocation.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::vector<TRect> Monitors() {
  std::vector<std::pair<TRect, bool>> found;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  const auto primary = std::find_if(found.begin(), found.end(), [](const auto& m) { return m.second; });
  // Found {B, A} with A primary gives {A, B}; with none primary, or none found,
  // PrimaryMonitorBounds comes first followed by all found.
  std::vector<TRect> monitors{primary != found.end() ? primary->first : PrimaryMonitorBounds()};
  for (auto m = found.begin(); m != found.end(); ++m)
    if (m != primary) monitors.push_back(m->first);
  return monitors;
}

// Looked up by name: user32 has the call from Windows 10 1703 on, and the
// program runs on older systems too.
void UseMonitorPixels() {
  using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  // user32 is already loaded in a program with windows, so no LoadLibrary is needed.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto set = user32 ? reinterpret_cast<TSetContext>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                          : nullptr;
  // Fails when the manifest has decided already: it then asks the same.
  if (set) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

std::optional<TRect> ClientBounds(uintptr_t window) {
  const ::HWND w = reinterpret_cast<::HWND>(window);
  RECT client;
  // A number naming no window gives nullopt.
  if (!IsWindow(w) || !GetClientRect(w, &client)) return std::nullopt;
  // GetClientRect's left and top are 0, so the size is right and bottom.
  return Bounds(0, 0, client.right - client.left, client.bottom - client.top);
}

}  // namespace show
