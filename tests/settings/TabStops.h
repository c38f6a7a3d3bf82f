// The stops of the settings dialog's tab order for a few shows, for the tests
// of its forms on both systems.
#pragma once

#include <string>
#include <vector>

#include "showsaver/settings/SaverConfigForm.h"

namespace show::test {

struct TTabCase {
  const char* what;
  bool hasSound, sequential, soundOn;
};

// Sound on and off, both orders, and a show without sound, whose sound
// buttons are disabled.
inline const TTabCase kTabCases[] = {
    {"sound on, in order", true, true, true},
    {"sound off, at random", true, false, false},
    {"no sound", false, false, true},
};

// The dialog's tab order for the case: one stop per radio group, at its
// checked button; none for the sound buttons of a show without sound.
inline std::vector<std::string> TabStops(const TTabCase& c) {
  std::vector<std::string> stops;
  for (const std::string& name : TabOrder()) {
    if (name == (c.sequential ? "rdoSeqRnd" : "rdoSeqNor")) continue;
    if (name == "rdoSoundOn" && (!c.hasSound || !c.soundOn)) continue;
    if (name == "rdoSoundOff" && (!c.hasSound || c.soundOn)) continue;
    stops.push_back(name);
  }
  return stops;
}

}  // namespace show::test
