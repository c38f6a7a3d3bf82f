// The controls the dialogs are built from, on FLTK: the dialog window with
// its keyboard interface, bevelled panels, labels, push buttons that can be
// the default (Enter) or cancel (Esc) button, check boxes, radio buttons, and
// the up-down with its buddy text box.
//
// FLTK places every child in window coordinates; a dialog's builder adds
// each parent's origin to the positions it is given.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Widget.H>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/Colors.h"
#include "platform/SysUtils.h"

namespace show {

// The FLTK colour of a TColor (system colours through the platform table).
Fl_Color FlColor(TColor color);

// The dialog font: Arial, bold, resolved by fontconfig through FLTK's Xft
// naming ("BArial": the B asks for the bold weight). Registered on first use.
Fl_Font DialogFont();
constexpr int kDialogFontSize = 12;  // pixels

// Gives the widget's label the dialog font.
void UseDialogFont(Fl_Widget* widget);

// The dialogs' face colour (clBtnFace) as FLTK's background, for the windows
// made afterwards, message boxes included.
void UseDialogBackground();

// Shows the dialog, the program's main window, and runs FLTK's loop until it
// closes. An error that escapes an event handler goes to report, and the loop
// goes on.
void RunDialog(Fl_Window& dialog, const std::function<void(const std::exception&)>& report);

// Draws the panel frame: a lowered outer bevel (shadow on top and left,
// highlight on bottom and right) around a raised inner bevel (the reverse),
// one pixel each, and fills the rest with fill.
void DrawPanelBevels(int x, int y, int w, int h, Fl_Color fill);

// A dialog window with the keyboard interface dialog users expect:
// - Enter presses the focused push button, and from every other control the
//   default button (TPushButton::Default);
// - Esc presses the cancel button (TPushButton::Cancel), or closes the window
//   (its callback) when it has none;
// - Tab and Shift+Tab move the focus to the next and previous control in
//   creation order, stopping once at a group of radio buttons (on its checked
//   button);
// - the arrow keys move the check within a group of radio buttons (the radio
//   buttons of one parent) and the focus with it;
// - Space toggles the focused check box or presses the focused button.
class TDialogWindow : public Fl_Double_Window {
 public:
  TDialogWindow(int w, int h, const char* caption = nullptr) : Fl_Double_Window(w, h, caption) {}
  int handle(int event) override;

 private:
  bool MoveFocus(int direction);
  bool MoveInRadioGroup(int direction);
};

// A panel: bevelled frame, colour, and a caption centred in it. '&&' in the
// caption shows one ampersand. Keys pass through to the dialog.
class TPanel : public Fl_Group {
 public:
  TPanel(int x, int y, int w, int h, const char* caption = nullptr);
  void draw() override;
  int handle(int event) override;
};

// A static text at the top left of its bounds, on its parent's colour. It
// takes no focus.
class TLabel : public Fl_Box {
 public:
  TLabel(int x, int y, int w, int h, const char* caption);
};

// A push button. The default button draws a dark frame; the dialog presses
// it on Enter, and the cancel button on Esc. Enter or space press the focused
// button.
class TPushButton : public Fl_Button {
 public:
  TPushButton(int x, int y, int w, int h, const char* caption);
  bool Default = false;
  bool Cancel = false;
  int handle(int event) override;
  void draw() override;
};

// A check box: the mouse or Space toggle it; the dialog's keys pass through.
class TCheckBox : public Fl_Check_Button {
 public:
  TCheckBox(int x, int y, int w, int h, const char* caption = nullptr);
  int handle(int event) override;
};

// A radio button; the radio buttons of one parent form a group, of which one
// is checked.
class TRadioButton : public Fl_Round_Button {
 public:
  TRadioButton(int x, int y, int w, int h, const char* caption = nullptr);
  int handle(int event) override;
};

class TUpDown;

// The text box an up-down is bound to: the Up and Down keys step the up-down.
class TBuddyEdit : public Fl_Input {
 public:
  TBuddyEdit(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
  TUpDown* UpDown = nullptr;
  int handle(int event) override;
};

// A numeric spin control bound to a buddy text box, which always shows the
// position after the up-down changes it. The arrows step the position by one
// within Min to Max and stop at the ends (no wrap). Text typed into the buddy
// becomes the position when it is read (Position(), an arrow) and is a whole
// number from Min to Max; any other text leaves the last valid position.
class TUpDown : public Fl_Widget {
 public:
  TUpDown(int x, int y, int w, int h);
  ~TUpDown() override;

  int Min = 1;
  int Max = 60;

  void SetBuddy(TBuddyEdit* buddy);
  // The position, after taking the buddy's text when it is valid.
  int Position();
  // Clamps to Min..Max and writes the buddy's text.
  void SetPosition(int value);
  // Position() + delta, stopped at the ends.
  void Step(int delta);

  void draw() override;
  int handle(int event) override;

 private:
  static void Repeat(void* self);
  TBuddyEdit* buddy_ = nullptr;
  int position_ = 0;
  int pressed_ = 0;  // +1 upper arrow held, -1 lower arrow, 0 none
};

}  // namespace show
