// The sound services the background-sound player needs of the platform: one
// music device under a fixed alias (opened on a file, played once or
// repeating, stopped, closed) and one wave-sound slot that plays a file in the
// background and repeats it until the next wave call. Every operation returns
// nothing and reports nothing: a file that cannot be played is silence.
//
// Portable code reaches the program-wide back end through
// DefaultSoundBackend(); the program installs the real one (platform/sdl) at
// start. Until then, and after SetDefaultSoundBackend(nullptr), a silent back
// end answers.
#pragma once

#include <string>

namespace show {

class TSoundBackend {
 public:
  virtual ~TSoundBackend() = default;

  // The music device. OpenMci returns once the device holds the file (or has
  // failed to); PlayMci starts it, from the beginning, once or repeating until
  // stopped, and returns at once.
  virtual void OpenMci(const std::string& path) = 0;
  virtual void PlayMci(bool repeat) = 0;
  virtual void StopMci() = 0;
  virtual void CloseMci() = 0;

  // The wave-sound slot: starts the file in the background, repeating until
  // StopWave or the next PlayWave, and returns at once.
  virtual void PlayWave(const std::string& path) = 0;
  virtual void StopWave() = 0;
};

// The program-wide back end: the one installed last, or the silent one.
TSoundBackend& DefaultSoundBackend();
// Installs a back end that outlives its use as the default; nullptr restores
// the silent one. Called on the user-interface thread at start and end.
void SetDefaultSoundBackend(TSoundBackend* backend);

}  // namespace show
