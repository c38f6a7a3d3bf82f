// The uninstall confirmation as data: the form's caption and size and every
// control with its kind, parent, place, caption, colour and font size, in
// creation order. The FLTK form (uMain) and the Windows form (Win32Main) both
// build their controls by walking this one table.
#pragma once

#include <span>

#include "platform/Colors.h"

namespace show {

// The form's caption and client size without the line that says which copy
// goes; with it the form and the buttons reach kWhichCopyHeight lower.
constexpr char kConfirmCaption[] = "Orvik";
constexpr int kConfirmWidth = 252;
constexpr int kConfirmHeight = 123;
constexpr int kWhichCopyHeight = 18;

enum class TConfirmKind {
  ckPanel,       // bevelled, in kPanelColor, without a caption; holds the labels marked InPanel
  ckLabel,       // a static text from its top left corner; takes no focus
  ckWhichCopy,   // the label that says which copy goes: its text comes with the show, and only
                 // for a show installed both for the user and for everyone
  ckOKButton,    // the push button that Enter presses; it starts with the focus
  ckCancelButton,  // the push button that Esc and the close box press
};

struct TConfirmControl {
  TConfirmKind Kind;
  bool InPanel;                  // in the panel, else on the form
  int Left, Top, Width, Height;  // within its parent
  const char* Caption;           // '&' marks a button's access key; nullptr for ckWhichCopy
  TColor Color;                  // a label's text colour
  int FontSize;                  // in pixels, bold Arial on Windows
  bool BelowWhichCopy;           // moves down kWhichCopyHeight when the which-copy line shows
};

// The panel with the program's name, the question, the which-copy line and
// OK and Cancel, in creation order, which is also the tab order.
std::span<const TConfirmControl> ConfirmControls();

// The control's top within its parent, with or without the which-copy line.
inline int ConfirmTop(const TConfirmControl& c, bool whichCopy) {
  return c.Top + (whichCopy && c.BelowWhichCopy ? kWhichCopyHeight : 0);
}

}  // namespace show
