/*
 * Reports an exception's message in an error box, to the given boxes or to the screen's.
 */
#include "showsaver/settings/ErrorReport.h"

namespace show {

void ShowException(TMessageBoxes& boxes, const std::exception& e) {
  boxes.MessageBox(ErrorReportText(e.what()), ApplicationTitle(), TMessageIcon::miError);
}

void ShowException(const std::exception& e) { ShowException(ScreenMessageBoxes(), e); }

}  // namespace show
