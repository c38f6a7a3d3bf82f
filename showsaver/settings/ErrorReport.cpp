#include "showsaver/settings/ErrorReport.h"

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
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

void ShowException(TMessageBoxes& boxes, const std::exception& e) {
  boxes.MessageBox(ErrorReportText(e.what()), ApplicationTitle(), TMessageIcon::miError);
}

void ShowException(const std::exception& e) { ShowException(ScreenMessageBoxes(), e); }

}  // namespace show
