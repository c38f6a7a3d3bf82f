// The uninstaller's confirmation dialog (FLTK).
#pragma once

#include <string>

#include "platform/fltk/Controls.h"

namespace show {

// The title of the program, shown on its task-bar entry and as the caption
// of error messages.
extern const char* const AppTitle;

// A message for the user: on the standard error, and in a message box with
// the program's title (the display must be open).
void ReportToUser(const std::string& text);

class TfrmMain : public TDialogWindow {
 public:
  TfrmMain();

  // The controls of ConfirmControls; the labels only show text.
  TPanel* Panel40 = nullptr;
  TPushButton* btnOK = nullptr;
  TPushButton* btnCancel = nullptr;

  void btnOKClick();
  void btnCancelClick();

  // Shows the dialog and runs the loop until it closes; returns ExitCode.
  int Execute();

  // The program's exit code once the dialog is closed: 0 after Cancel or a
  // complete removal, else TRemovalReport::ExitCode (1 when the removal
  // failed with an error).
  int ExitCode() const { return exitCode_; }

 private:
  bool done_ = false;
  int exitCode_ = 0;
};

}  // namespace show
