// The kinds of control the settings dialog is built from, on FLTK: bevelled
// panels, labels, the up-down with its buddy text box, and push buttons that
// can be the default (Enter) or cancel (Esc) button.
//
// FLTK places every child in window coordinates; the dialog's builder adds
// each parent's origin to the positions it is given.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>

#include <cstdint>
#include <string>

#include "platform/Graphics.h"

namespace show {

// The FLTK colour of a TColor (system colours through the platform table).
Fl_Color FlColor(TColor color);

// The dialog font: Arial, bold, resolved by fontconfig through FLTK's Xft
// naming ("BArial": the B asks for the bold weight). Registered on first use.
Fl_Font DialogFont();
constexpr int kDialogFontSize = 12;  // pixels

// Draws the panel frame: a lowered outer bevel (shadow on top and left,
// highlight on bottom and right) around a raised inner bevel (the reverse),
// one pixel each, and fills the rest with fill.
void DrawPanelBevels(int x, int y, int w, int h, Fl_Color fill);

// A panel: bevelled frame, colour, and a caption centred in it. '&&' in the
// caption shows one ampersand.
class TPanel : public Fl_Group {
 public:
  TPanel(int x, int y, int w, int h, const char* caption = nullptr);
  void draw() override;
};

// A static text at the top left of its bounds, on its parent's colour.
class TLabel : public Fl_Box {
 public:
  TLabel(int x, int y, int w, int h, const char* caption);
};

// A push button. The default button is pressed by Enter anywhere in its
// window (unless a focused button takes Enter itself) and draws a dark
// frame; the cancel button is pressed by Esc. Enter or space press the
// focused button.
class TPushButton : public Fl_Button {
 public:
  TPushButton(int x, int y, int w, int h, const char* caption);
  bool Default = false;
  bool Cancel = false;
  int handle(int event) override;
  void draw() override;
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

// The whole number a text holds (blanks around it allowed, decimal digits
// only, no sign), or false.
bool ParseWholeNumber(const char* text, int32_t& value);

}  // namespace show
