// Message boxes of showsaver: the standard error report that shows an
// exception's message, and plain message boxes with a caption of their own.
#pragma once

#include <exception>
#include <string>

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

// The application's title: the display name of the program file without its
// extension ("Sunset" for /shows/Sunset.scr); "showsaver" when the program's
// path is not known.
std::string ApplicationTitle();

// The text the standard error report shows for a message: a full stop is
// appended when the last character sorts after '.' (a letter, a digit, a
// closing quote); an empty message stays empty.
std::string ErrorReportText(const std::string& message);

// The standard error report: a modal box with the error icon, one OK button,
// ApplicationTitle() as caption and ErrorReportText(e.what()) as text.
void ShowException(TMessageBoxes& boxes, const std::exception& e);
void ShowException(const std::exception& e);  // on the screen

}  // namespace show
