// Building blocks of the programs' dialogs on Windows: the dialog window
// itself (a fixed-size frame with a close box, centred on the screen), panels
// with a bevel, a colour and a centred caption, standard controls made with
// CreateWindowEx, per-control colours, and the message loop that gives the
// dialog keyboard (Tab, Enter for IDOK, Esc for IDCANCEL). Texts are
// Windows-1252 and shown through the W functions.
#pragma once

#include <windows.h>
// The system header's MessageBox macro would rename the program's own
// TMessageBoxes::MessageBox; the W function is called by its name.
#undef MessageBox

#include <map>
#include <string>

#include "platform/Colors.h"
#include "platform/win32/Text1252.h"
#include "platform/win32/Win32WindowClass.h"

namespace show {


// Sizes and positions of the dialogs' controls and fonts are given in
// pixels at 100 % (96 dots per inch); the functions below scale them to the
// screen's dots per inch, so that a dialog keeps its look on a scaled screen
// instead of being stretched and blurred by the system.
int DialogScaled(int pixels);

// A colour as the system draws it; system colours (clBtnFace and the like)
// are looked up.
COLORREF ColorRefOf(TColor color);

// Arial at the given pixel height (as a negative LOGFONT height: the em),
// bold or not, in the ANSI character set; made once, kept for the program's
// life.
HFONT ArialFont(int emPixels, bool bold);

// A top-level dialog window of a class registered once with wndProc (as a
// rule ObjectWndProc over the dialog's object, passed as param), the given
// client size, centred on the primary screen, not yet shown. The owner may
// be null.
::HWND CreateDialogFrame(const wchar_t* className, WNDPROC wndProc, const std::string& caption, int clientWidth,
                       int clientHeight, ::HWND owner, void* param);

// A panel: raised inner and lowered outer bevel, filled with color, its
// caption centred in the font. It passes commands, notifications, scrolls
// and colour questions of its controls on to its parent.
::HWND CreatePanel(::HWND parent, int x, int y, int w, int h, const std::string& caption, TColor color, HFONT font);

// A standard control (L"BUTTON", L"STATIC", L"EDIT", L"COMBOBOX" or
// UPDOWN_CLASSW) as a visible child with the font.
::HWND CreateControl(::HWND parent, const wchar_t* className, const std::string& text, DWORD style, int x, int y,
                   int w, int h, int id, HFONT font, DWORD exStyle = 0);

// A label: its text drawn on one line from the top left corner, without
// '&' marks. The label is at least as wide and as high as its text in the
// font, so that a face with wider letters than the one it was laid out for
// still shows the whole text.
::HWND CreateLabel(::HWND parent, const std::string& text, int x, int y, int w, int h, HFONT font);

// The colours of a dialog's controls: text and background of single
// controls; controls on a panel take the panel's colour as their background.
class TControlColors {
 public:
  ~TControlColors();
  void SetText(::HWND control, TColor color) { text_[control] = ColorRefOf(color); }
  void SetBackground(::HWND control, TColor color);
  // The answer to WM_CTLCOLORSTATIC, WM_CTLCOLORBTN and WM_CTLCOLOREDIT;
  // false when the control keeps the system's colours.
  bool Answer(::HWND control, HDC dc, LRESULT* brush) const;

 private:
  std::map<::HWND, COLORREF> text_;
  std::map<::HWND, HBRUSH> back_;
};

// The dialog's default button as DM_GETDEFID answers it: the focused push
// button, else the one with IDOK (MAKELRESULT(id, DC_HASDEFID)). A dialog's
// window procedure returns it for DM_GETDEFID, so that Enter presses it.
LRESULT DefaultButtonId(::HWND dialog);

// Shows the dialog, brings it to the front and gives focus to the control
// (a null control: the first tab stop).
void ShowDialog(::HWND dialog, ::HWND focus);

// A dialog with OK and Cancel, as the programs' own dialogs are: the
// messages they all answer alike are answered here, and a dialog class
// derives from it, makes its controls in the frame and says what OK and
// Cancel do. Enter presses OK (IDOK) or the focused button; Esc, the close
// box and Alt+F4 press Cancel (IDCANCEL); controls take their colours from
// Colors(); while busy the pointer is the hourglass and the dialog takes no
// input; the dialog's end ends the message loop.
class TOkCancelDialog {
 public:
  virtual ~TOkCancelDialog() = default;
  TOkCancelDialog(const TOkCancelDialog&) = delete;
  TOkCancelDialog& operator=(const TOkCancelDialog&) = delete;

  ::HWND Form() const { return form_; }

 protected:
  TOkCancelDialog() = default;
  // The dialog's window (CreateDialogFrame over this object); null when it
  // cannot be made.
  ::HWND CreateFrame(const wchar_t* className, const std::string& caption, int clientWidth, int clientHeight);
  virtual void OkClick() = 0;
  virtual void CancelClick() = 0;
  void SetBusy(bool busy);
  bool Busy() const { return busy_; }
  TControlColors& Colors() { return colors_; }

 private:
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

  ::HWND form_ = nullptr;
  bool busy_ = false;
  TControlColors colors_;
};

// Runs the message loop until WM_QUIT; messages for dialog go through
// IsDialogMessage first, and the default button's frame follows the focus
// (the focused push button, else OK). Returns the quit code.
int RunDialogLoop(::HWND dialog);

}  // namespace show
