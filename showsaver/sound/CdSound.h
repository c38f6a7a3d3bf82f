// TCdSound: the show's background music. One sound file at a time, its kind
// taken from the extension: MP3 and WAV repeat until stopped, MIDI and RMI
// play once. The player sends its commands to a sound back end and reads no
// result, so a missing or unplayable file is silence and changes the state
// exactly as a playing one would.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SoundBackend.h"

namespace show {

class TCdSound {
 public:
  // Idle: FStopped true, FKind 0. The back end must outlive the player.
  explicit TCdSound(TSoundBackend& Backend = DefaultSoundBackend());
  // Stops a running sound.
  ~TCdSound();
  TCdSound(const TCdSound&) = delete;
  TCdSound& operator=(const TCdSound&) = delete;

  // Stops a running sound, then starts FileName (a full path) by its kind.
  void Play(const std::string& FileName);
  // Stops the running sound, if any.
  void Stop();

  bool Stopped() const { return FStopped; }
  uint8_t Kind() const { return FKind; }

 private:
  // FKind from the extension: ".mp3" 1, ".wav" 2, ".mid" 3, ".rmi" 4, else 0.
  void DetectKind(const std::string& Ext);

  bool FStopped = true;  // true while no sound runs
  uint8_t FKind = 0;     // kind of the sound started last; 0 when idle
  TSoundBackend& FBackend;
};

}  // namespace show
