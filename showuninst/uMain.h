// The uninstaller's confirmation dialog (FLTK).
#pragma once

#include "platform/fltk/Controls.h"

namespace show {

// The title of the program, shown on its task-bar entry and as the caption
// of error messages.
extern const char* const AppTitle;

class TfrmMain : public TDialogWindow {
 public:
  TfrmMain();

  TPanel* Panel40;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TPushButton* btnOK;
  TPushButton* btnCancel;

  void btnOKClick();
  void btnCancelClick();

 private:
  bool done_ = false;
};

}  // namespace show
