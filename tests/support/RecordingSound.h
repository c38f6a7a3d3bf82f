// A sound back end that plays nothing and records what it was asked.
#pragma once

#include <string>
#include <vector>

#include "platform/SoundBackend.h"

namespace show::test {

class TRecordingBackend : public TSoundBackend {
 public:
  using Log = std::vector<std::string>;
  Log Calls;
  void OpenMci(const std::string& path) override { Calls.push_back("open " + path); }
  void PlayMci(bool repeat) override { Calls.push_back(repeat ? "play repeat" : "play"); }
  void StopMci() override { Calls.push_back("stop"); }
  void CloseMci() override { Calls.push_back("close"); }
  void PlayWave(const std::string& path) override { Calls.push_back("wave " + path); }
  void StopWave() override { Calls.push_back("wave stop"); }
  // The calls so far, leaving the log empty.
  Log Take() {
    Log l;
    l.swap(Calls);
    return l;
  }
};

}  // namespace show::test
