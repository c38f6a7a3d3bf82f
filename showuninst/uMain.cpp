#include "showuninst/uMain.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <exception>
#include <string>

#include "platform/Graphics.h"
#include "showuninst/ConfirmForm.h"
#include "showuninst/RemoveShow.h"

namespace show {

const char* const AppTitle = "Uninstall Screen Saver";

namespace {

// Labels draw their text from their top left corner, as the form's labels do.
// FLTK sets left-aligned text 3 pixels in from the box, so the box reaches 3
// pixels further out on either side.
TLabel* MakeLabel(int x, int y, int w, int h, const char* text, TColor color, int size) {
  auto* label = new TLabel(x - 3, y, w + 6, h, text);
  label->labelsize(size);
  label->labelcolor(FlColor(color));
  return label;
}

}  // namespace

void ReportToUser(const std::string& text) {
  Fl_Window::default_xclass("showuninst");
  std::fprintf(stderr, "showuninst: %s\n", text.c_str());
  fl_message_title(AppTitle);
  fl_alert("%s", text.c_str());
}

// The controls of ConfirmControls; the line that says which copy goes is
// Windows' alone, where a show may be installed twice.
TfrmMain::TfrmMain() : TDialogWindow(kConfirmWidth, kConfirmHeight, kConfirmCaption) {
  // The message boxes too are the program's windows.
  Fl_Window::default_xclass("showuninst");
  color(FlColor(clBtnFace));
  UseDialogFont(this);
  labelcolor(FlColor(clWindowText));

  // Created in tab order: the panel takes no focus, so btnOK starts with it.
  for (const TConfirmControl& c : ConfirmControls()) {
    // Positions inside the panel are counted from its corner.
    const int x = c.Left + (c.InPanel ? Panel40->x() : 0);
    const int y = ConfirmTop(c, false) + (c.InPanel ? Panel40->y() : 0);
    if (!c.InPanel && Panel40 && Panel40 == Fl_Group::current()) Panel40->end();
    switch (c.Kind) {
      case TConfirmKind::ckPanel:
        Panel40 = new TPanel(x, y, c.Width, c.Height);
        Panel40->color(FlColor(kPanelColor));
        break;
      case TConfirmKind::ckLabel:
        MakeLabel(x, y, c.Width, c.Height, c.Caption, c.Color, c.FontSize);
        break;
      case TConfirmKind::ckWhichCopy:
        break;
      case TConfirmKind::ckOKButton:
        btnOK = new TPushButton(x, y, c.Width, c.Height, c.Caption);
        btnOK->Default = true;
        break;
      case TConfirmKind::ckCancelButton:
        btnCancel = new TPushButton(x, y, c.Width, c.Height, c.Caption);
        btnCancel->Cancel = true;
        break;
    }
  }
  for (TPushButton* b : {btnOK, btnCancel}) {
    UseDialogFont(b);
    b->labelcolor(FlColor(clWindowText));
    b->color(FlColor(clBtnFace));
  }
  btnOK->callback([](Fl_Widget*, void* form) { static_cast<TfrmMain*>(form)->btnOKClick(); }, this);
  btnCancel->callback([](Fl_Widget*, void* form) { static_cast<TfrmMain*>(form)->btnCancelClick(); },
                      this);
  end();

  // The close box cancels, as Esc does.
  callback([](Fl_Widget*, void* form) { static_cast<TfrmMain*>(form)->btnCancelClick(); }, this);

  // Dialog frame, not resizable, centred on the screen.
  size_range(w(), h(), w(), h());
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  iconlabel(AppTitle);
  xclass("showuninst");
}

int TfrmMain::Execute() {
  show();
  Fl::run();
  return ExitCode();
}

void TfrmMain::btnOKClick() {
  if (done_) return;
  done_ = true;
  deactivate();
  cursor(FL_CURSOR_WAIT);
  Fl::flush();
  const TRemovalAnswer answer = RemoveShowAndAnswer();
  exitCode_ = answer.ExitCode;
  const std::string& text = answer.Text;
  // The confirmation goes; what could not be removed is said after it.
  hide();
  if (!text.empty()) ReportToUser(text);
}

void TfrmMain::btnCancelClick() {
  if (done_) return;
  done_ = true;
  hide();
}

}  // namespace show
