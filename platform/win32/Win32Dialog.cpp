/*
 * Builds Win32 dialogs whose layout is given at 96 dots per inch and scaled to the screen by
 * DialogScaled, with cached Arial fonts. Panels are a window class of their own: they paint a
 * coloured, edged background and pass their controls' notifications and colour requests up to the
 * dialog, where TControlColors answers them from brushes it owns. RunDialogLoop routes messages
 * through the system's dialog navigation and, after each one, moves the default-button frame to
 * the focused push button. TOkCancelDialog turns OK and Cancel clicks and the close box into
 * OkClick and CancelClick, and ends the loop when its window is destroyed.
 */
#include "platform/win32/Win32Dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <utility>

namespace show {

namespace {

constexpr wchar_t kPanelClass[] = L"ShowPanel";

// The panel's brush and font, kept in its window's extra bytes.
constexpr int kPanelBrush = 0;
// The font's slot follows the brush's, so the class needs two pointer-sized slots of extra bytes.
constexpr int kPanelFont = sizeof(LONG_PTR);

LRESULT CALLBACK PanelProc(::HWND panel, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      // Controls send these to their direct parent, the panel; passing them on lets the dialog's
      // handler treat controls inside a panel as its own and colour them.
      return SendMessageW(GetParent(panel), msg, wParam, lParam);
    case WM_SETFONT:
      // The default procedure keeps no font, so the panel stores the one it is given for drawing
      // its caption.
      SetWindowLongPtrW(panel, kPanelFont, static_cast<LONG_PTR>(wParam));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(panel, kPanelFont);
    case WM_ERASEBKGND:
      return 1;  // all painted in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(panel, &ps);
      RECT r;
      GetClientRect(panel, &r);
      FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetWindowLongPtrW(panel, kPanelBrush)));
      DrawEdge(dc, &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
      const int n = GetWindowTextLengthW(panel);
      if (n > 0) {
        std::wstring caption(static_cast<size_t>(n) + 1, L'\0');
        GetWindowTextW(panel, caption.data(), n + 1);
        caption.resize(static_cast<size_t>(n));
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(panel, kPanelFont)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // "&&" shows as one ampersand.
        DrawTextW(dc, caption.c_str(), n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
      }
      EndPaint(panel, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(panel, msg, wParam, lParam);
      InvalidateRect(panel, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(panel, nullptr, TRUE);
      return 0;
    case WM_NCDESTROY:
      // The brush was made for this panel in CreatePanel and goes with it; the font belongs to the
      // caller and is left alone.
      DeleteObject(reinterpret_cast<HBRUSH>(GetWindowLongPtrW(panel, kPanelBrush)));
      break;
  }
  return DefWindowProcW(panel, msg, wParam, lParam);
}

// The dots per inch of the screen the dialogs open on, as the system says
// to a program aware of it (its manifest says so): 96 at 100 % scaling.
// GetDpiForSystem (Windows 10) is looked up, so that older systems answer
// through the screen's device context.
int DialogDpi() {
  // Worked out once, on the first call, and kept for the program's life.
  static const int dpi = [] {
    using TGetDpiForSystem = UINT(WINAPI*)();
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
      if (auto get = reinterpret_cast<TGetDpiForSystem>(
              reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem"))))
        if (const UINT d = get(); d > 0) return static_cast<int>(d);
    HDC screen = GetDC(nullptr);
    const int d = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return d > 0 ? d : 96;
  }();
  return dpi;
}

// A control made at physical pixels.
::HWND MakeControl(::HWND parent, const wchar_t* className, const std::string& text, DWORD style, int x, int y,
                   int w, int h, int id, HFONT font, DWORD exStyle) {
  ::HWND control = CreateWindowExW(exStyle, className, Wide1252(text).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                 nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

}  // namespace

// At 144 dpi, 100 becomes 100 * 144 / 96 = 150; MulDiv rounds the quotient.
int DialogScaled(int pixels) { return MulDiv(pixels, DialogDpi(), 96); }

COLORREF ColorRefOf(TColor color) {
  const uint32_t c = static_cast<uint32_t>(color);
  // With the top bit set, the low byte is a system colour index: 0x8000000F asks GetSysColor for
  // index 15.
  if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
  return c & 0x00FFFFFFu;  // $00BBGGRR, as COLORREF
}

HFONT ArialFont(int emPixels, bool bold) {
  // One font for each size and weight, made once and never deleted here, so windows that use these
  // fonts must not delete them either.
  static std::map<std::pair<int, bool>, HFONT> fonts;
  const auto key = std::make_pair(emPixels, bold);
  if (const auto it = fonts.find(key); it != fonts.end()) return it->second;
  LOGFONTW lf{};
  lf.lfHeight = -DialogScaled(emPixels);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"Arial", LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  // When no font can be made, the stock GUI font stands in and is cached like any other.
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, font);
  return font;
}

::HWND CreateDialogFrame(const wchar_t* className, WNDPROC wndProc, const std::string& caption, int clientWidth,
                       int clientHeight, ::HWND owner, void* param) {
  RegisterWindowClass(className, wndProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // A dialog frame with a close box, no minimise or maximise box, fixed size.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT r{0, 0, DialogScaled(clientWidth), DialogScaled(clientHeight)};
  // The scaled client size grows by the frame and caption, so the client area keeps the size asked
  // for.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  return CreateWindowExW(exStyle, className, Wide1252(caption).c_str(), style, x, y, w, h, owner, nullptr,
                         GetModuleHandleW(nullptr), param);
}

::HWND CreatePanel(::HWND parent, int x, int y, int w, int h, const std::string& caption, TColor color, HFONT font) {
  RegisterWindowClass(kPanelClass, PanelProc, nullptr, 2 * sizeof(LONG_PTR));
  // Tab moves into the panel's controls.
  ::HWND panel = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, Wide1252(caption).c_str(),
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, DialogScaled(x), DialogScaled(y),
                               DialogScaled(w), DialogScaled(h), parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  // Each panel gets a brush of its own, deleted again in WM_NCDESTROY.
  SetWindowLongPtrW(panel, kPanelBrush, reinterpret_cast<LONG_PTR>(CreateSolidBrush(ColorRefOf(color))));
  SendMessageW(panel, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return panel;
}

::HWND CreateControl(::HWND parent, const wchar_t* className, const std::string& text, DWORD style, int x, int y,
                   int w, int h, int id, HFONT font, DWORD exStyle) {
  return MakeControl(parent, className, text, style, DialogScaled(x), DialogScaled(y), DialogScaled(w),
                     DialogScaled(h), id, font, exStyle);
}

::HWND CreateLabel(::HWND parent, const std::string& text, int x, int y, int w, int h, HFONT font) {
  const std::wstring wide = Wide1252(text);
  HDC dc = GetDC(parent);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(parent, dc);
  // Width and height grow to at least the text's measured extent, so a label does not clip its
  // text when the font is larger than the layout allowed for; -1 gives the static no id.
  return MakeControl(parent, L"STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, DialogScaled(x), DialogScaled(y),
                     std::max<int>(DialogScaled(w), size.cx), std::max<int>(DialogScaled(h), size.cy), -1, font, 0);
}

TControlColors::~TControlColors() {
  for (auto& entry : back_) DeleteObject(entry.second);
}

void TControlColors::SetBackground(::HWND control, TColor color) {
  // Setting a colour again deletes the old brush, so each control holds at most one.
  if (const auto it = back_.find(control); it != back_.end()) DeleteObject(it->second);
  back_[control] = CreateSolidBrush(ColorRefOf(color));
}

// A brush of the control's own comes first, else the brush of a panel it sits on; with neither and
// no text colour the answer is false and the message goes to the default procedure.
bool TControlColors::Answer(::HWND control, HDC dc, LRESULT* brush) const {
  HBRUSH back = nullptr;
  if (const auto it = back_.find(control); it != back_.end()) {
    back = it->second;
  } else {
    wchar_t cls[32] = {};
    ::HWND parent = GetParent(control);
    GetClassNameW(parent, cls, 32);
    if (lstrcmpW(cls, kPanelClass) == 0) back = reinterpret_cast<HBRUSH>(GetWindowLongPtrW(parent, kPanelBrush));
  }
  const auto text = text_.find(control);
  if (!back && text == text_.end()) return false;
  if (text != text_.end()) SetTextColor(dc, text->second);
  if (back) {
    LOGBRUSH lb{};
    // The brush's own colour becomes the text background, so the cells behind the characters match
    // the fill.
    GetObjectW(back, sizeof lb, &lb);
    SetBkColor(dc, lb.lbColor);
  } else {
    back = GetSysColorBrush(COLOR_BTNFACE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  }
  *brush = reinterpret_cast<LRESULT>(back);
  return true;
}

namespace {

// The focused control when it is a push button of the dialog, else null.
::HWND FocusedPushButton(::HWND dialog) {
  ::HWND focus = GetFocus();
  if (!focus || !IsChild(dialog, focus)) return nullptr;
  // WM_GETDLGCODE tells push buttons apart from other controls without looking at their class.
  const LRESULT code = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? focus : nullptr;
}

// Gives the default frame to the button that Enter presses, and takes it
// from the others.
void ShowDefaultButton(::HWND dialog) {
  // With no focused push button, the target is the control with id IDOK.
  const ::HWND target = GetDlgItem(dialog, LOWORD(DefaultButtonId(dialog)));
  for (::HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LRESULT code = SendMessageW(child, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    const bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
    // The style is sent only when a button's state is wrong, so unchanged buttons are not redrawn
    // after every message.
    if (isDefault != (child == target))
      SendMessageW(child, BM_SETSTYLE, child == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

}  // namespace

LRESULT DefaultButtonId(::HWND dialog) {
  const ::HWND button = FocusedPushButton(dialog);
  const int id = button ? GetDlgCtrlID(button) : IDOK;
  return MAKELRESULT(id, DC_HASDEFID);
}

void ShowDialog(::HWND dialog, ::HWND focus) {
  ShowWindow(dialog, SW_SHOWNORMAL);
  UpdateWindow(dialog);
  SetForegroundWindow(dialog);
  if (!focus) focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (focus) SetFocus(focus);
}

int RunDialogLoop(::HWND dialog) {
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on failure; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A handler may already have destroyed the dialog; then every message is dispatched plainly.
    if (!IsWindow(dialog) || !IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Focus may have moved with this message, so the default frame follows it each time.
    if (IsWindow(dialog)) ShowDefaultButton(dialog);
  }
  return static_cast<int>(msg.wParam);
}

::HWND TOkCancelDialog::CreateFrame(const wchar_t* className, const std::string& caption, int clientWidth,
                                   int clientHeight) {
  return CreateDialogFrame(className, ObjectWndProc<TOkCancelDialog, &TOkCancelDialog::form_, &TOkCancelDialog::Handle>,
                           caption, clientWidth, clientHeight, nullptr, this);
}

void TOkCancelDialog::SetBusy(bool busy) {
  busy_ = busy;
  EnableWindow(form_, !busy);
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(busy ? IDC_WAIT : IDC_ARROW)));
}

LRESULT TOkCancelDialog::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // Only clicks are taken here; any other WM_COMMAND goes to the default procedure.
      if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) OkClick();
        if (LOWORD(wParam) == IDCANCEL) CancelClick();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      LRESULT brush;
      if (colors_.Answer(reinterpret_cast<::HWND>(lParam), reinterpret_cast<HDC>(wParam), &brush)) return brush;
      break;
    }
    case DM_GETDEFID:
      // IsDialogMessageW asks with DM_GETDEFID which button Enter presses; the answer follows
      // focus like the frame does.
      return DefaultButtonId(form_);
    case WM_SETCURSOR:
      // Without this, the default procedure would set the class cursor on every mouse move, and
      // the wait cursor set in SetBusy would vanish.
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_CLOSE:  // the close box, Alt+F4
      // Returning 0 keeps the default procedure from destroying the window.
      CancelClick();
      return 0;
    case WM_DESTROY:
      // Posts WM_QUIT, which ends RunDialogLoop with 0.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(form_, msg, wParam, lParam);
}

}  // namespace show
