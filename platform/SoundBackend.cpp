/*
 * Keeps a pointer to the installed back end, falling back to a silent one whose every operation
 * does nothing. The pointer is never null, so DefaultSoundBackend can always dereference it.
 */
#include "platform/SoundBackend.h"

namespace show {

namespace {

// Accepts every command and plays nothing.
class TSilentSoundBackend final : public TSoundBackend {
 public:
  void OpenMci(const std::string&) override {}
  void PlayMci(bool) override {}
  void StopMci() override {}
  void CloseMci() override {}
  void PlayWave(const std::string&) override {}
  void StopWave() override {}
};

TSilentSoundBackend SilentBackend;
TSoundBackend* CurrentBackend = &SilentBackend;

}  // namespace

TSoundBackend& DefaultSoundBackend() { return *CurrentBackend; }

void SetDefaultSoundBackend(TSoundBackend* backend) {
  CurrentBackend = backend ? backend : &SilentBackend;
}

}  // namespace show
