// The uninstaller's confirmation dialog (FLTK).
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

class Fl_Box;

namespace show {

// The title of the program, shown on its task-bar entry and as the caption
// of error messages.
extern const char* const AppTitle;

// A panel with a lowered outer and a raised inner bevel of one pixel each.
class TPanel : public Fl_Group {
 public:
  TPanel(int x, int y, int w, int h);

 protected:
  void draw() override;
};

// A push button; the default button wears a dark frame.
class TButton : public Fl_Button {
 public:
  TButton(int x, int y, int w, int h, const char* caption, bool isDefault);

 protected:
  void draw() override;

 private:
  bool default_;
};

class TfrmMain : public Fl_Double_Window {
 public:
  TfrmMain();

  TPanel* Panel40;
  Fl_Box* Label1;
  Fl_Box* Label2;
  Fl_Box* Label3;
  Fl_Box* Label4;
  TButton* btnOK;
  TButton* btnCancel;

  void btnOKClick();
  void btnCancelClick();

  int handle(int event) override;

 private:
  bool done_ = false;
};

// Font numbers of the form's faces in FLTK's font table.
int ArialBold();

}  // namespace show
