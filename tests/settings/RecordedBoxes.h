// Message boxes recorded instead of shown, for the tests of the dialogs.
#pragma once

#include <string>
#include <vector>

#include "showsaver/settings/ErrorReport.h"

namespace show::test {

struct TBox {
  std::string text, caption;
  TMessageIcon icon;
};

class TRecordedBoxes : public TMessageBoxes {
 public:
  void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) override {
    boxes.push_back({text, caption, icon});
  }
  std::vector<TBox> boxes;
};

}  // namespace show::test
