// The texts of the standard error report, apart from any box that shows
// them: the caption and the message as the user reads them; and the one
// line a program writes to its log about an error.
#pragma once

#include <string>

namespace show {

// The application's title: the display name of the program file without its
// extension ("Sunset" for /shows/Sunset.scr); "showsaver" when the program's
// path is not known.
std::string ApplicationTitle();

// The text the standard error report shows for a message: a full stop is
// appended when the last character sorts after '.' (a letter, a digit, a
// closing quote); an empty message stays empty.
std::string ErrorReportText(const std::string& message);

// Writes "showsaver: LINE" and a line end to standard error, where the
// idle daemons and the login session keep what a program says.
void LogToStderr(const std::string& line);

}  // namespace show
