// Message boxes of showsaver: the standard error report that shows an
// exception's message, and plain message boxes with a caption of their own.
#pragma once

#include <exception>
#include <string>

#include "showsaver/host/ErrorText.h"

namespace show {

// miNone: no icon; miError: the error icon.
enum class TMessageIcon { miNone, miError };

// Where message boxes go. The screen form shows a modal window (FLTK on
// X11, the system's message box on Windows) and returns when the user has
// dismissed it; tests record the boxes instead.
class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;
  // A modal box with text, caption, the icon and one OK button.
  virtual void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) = 0;
};

// Boxes on the screen (ErrorReportFltk: FLTK windows, the display opens on
// first use; Win32MessageBoxes: MessageBoxW).
TMessageBoxes& ScreenMessageBoxes();

// The standard error report: a modal box with the error icon, one OK button,
// ApplicationTitle() as caption and ErrorReportText(e.what()) as text.
void ShowException(TMessageBoxes& boxes, const std::exception& e);
void ShowException(const std::exception& e);  // on the screen

}  // namespace show
