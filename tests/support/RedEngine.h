// An engine with no pictures on a red background, for tests of the windows
// a show runs in: its pixels tell the show's window from anything else.
#pragma once

#include <cstdint>
#include <string>

#include "showsaver/engine/CbScreenSaver.h"

namespace show::test {

// TColor: red in the lowest byte.
inline constexpr TColor kRedEngineColor = 0x0000FF;

class RedEngine : public TCbScreenSaver {
 public:
  RedEngine(TCanvas& c, const TRect& r, bool preview) : TCbScreenSaver(c, r, Settings(), preview) {}

 protected:
  TGraphic* GetImage(int32_t) override { return nullptr; }
  void GetSoundFileName(std::string& name) override { name.clear(); }

 private:
  static TSaverSettings Settings() {
    TSaverSettings s = ZeroSettings();
    s.Interval = 5;
    s.Effects[0] = 1;
    s.BackColor = kRedEngineColor;
    return s;
  }
};

}  // namespace show::test
