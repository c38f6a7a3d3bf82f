/*
 * Builds the caption and message text of the error report, and writes log lines to standard error.
 */
#include "showsaver/host/ErrorText.h"

#include <cstdio>

#include "platform/SysUtils.h"
#include "showsaver/engine/DisplayName.h"

namespace show {

std::string ApplicationTitle() {
  const std::string& exe = ExeName();
  if (exe.empty()) return "showsaver";
  std::string title = ChangeFileExt(GetDisplayName(exe), "");
  return title.empty() ? std::string("showsaver") : title;
}

std::string ErrorReportText(const std::string& message) {
  std::string text = message;
  // Bytes compare unsigned, so a message ending in é gains a full stop, and one ending in '.', '!'
  // or ')' does not.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

void LogToStderr(const std::string& line) { std::fprintf(stderr, "showsaver: %s\n", line.c_str()); }

}  // namespace show
