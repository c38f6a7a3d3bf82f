// The sound back end on SDL2_mixer. MCI-style music (MP3, MIDI, RMI) goes to
// the mixer's music stream, the wave-sound slot to one mixer channel. The
// audio device is opened on the first play and stays open until the back end
// goes; sound is mixed in SDL's audio thread and nothing here waits for it.
// A file that cannot be loaded, or an audio device that cannot be opened,
// gives silence; nothing is reported.
//
// The program makes one back end at start and installs it as the default:
//   show::TSdlSoundBackend sound;
//   show::SetDefaultSoundBackend(&sound);
// SDL's mixer is program-wide, so only one of these may exist at a time. It
// must outlive every player that uses it; on destruction it uninstalls itself
// when it is still the default.
#pragma once

#include <memory>
#include <string>

#include "platform/SoundBackend.h"

namespace show {

class TSdlSoundBackend final : public TSoundBackend {
 public:
  TSdlSoundBackend();
  ~TSdlSoundBackend() override;
  TSdlSoundBackend(const TSdlSoundBackend&) = delete;
  TSdlSoundBackend& operator=(const TSdlSoundBackend&) = delete;

  // Loads the file into the music stream (an RMI file is unwrapped to its
  // MIDI data first); whatever was open before is closed.
  void OpenMci(const std::string& path) override;
  // Starts the loaded music from its beginning: forever, or once.
  void PlayMci(bool repeat) override;
  void StopMci() override;
  void CloseMci() override;
  // Loads the file whole and loops it on a channel of its own, in place of
  // the wave that played before.
  void PlayWave(const std::string& path) override;
  void StopWave() override;

  // True while the audio device is open (for tests).
  bool DeviceOpen() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// The General MIDI sound font that MIDI playback uses when SDL_SOUNDFONTS does
// not name one: the first of the usual Debian places that exists, or empty.
std::string FindSoundFont();

}  // namespace show
