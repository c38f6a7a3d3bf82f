// The sound back end on the Windows multimedia library (winmm). The music
// device is an MCI device opened under the alias "mp" through command strings
// (mciSendStringW; see platform/MciCommands.h for the texts and their order),
// the wave-sound slot is PlaySoundW, looping in the background. Paths are
// UTF-8 and are converted to UTF-16 for the wide calls; a path to the music
// that the ANSI code page cannot hold goes to MCI in its short form, since
// some devices open their file through the code page. Nothing
// here waits for the sound except the open, which returns when the device is
// open; a file that cannot be played is silence and nothing is reported.
//
// MIDI plays once, so no command here needs a notification window: nothing
// watches for the end of a piece.
//
// The program makes one back end at start and installs it as the default:
//   show::TMciSoundBackend sound;
//   show::SetDefaultSoundBackend(&sound);
// It must outlive every player that uses it; on destruction it closes its
// device, stops the wave and uninstalls itself when it is still the default.
// MCI aliases belong to the process, so only one of these may exist at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/MciCommands.h"
#include "platform/SoundBackend.h"

namespace show {

class TMciSoundBackend final : public TSoundBackend {
 public:
  TMciSoundBackend();
  ~TMciSoundBackend() override;
  TMciSoundBackend(const TMciSoundBackend&) = delete;
  TMciSoundBackend& operator=(const TMciSoundBackend&) = delete;

  void OpenMci(const std::string& path) override;
  void PlayMci(bool repeat) override;
  void StopMci() override;
  void CloseMci() override;
  // A path that names no playable wave file stops the wave that played
  // before and plays nothing (never the system's default sound).
  void PlayWave(const std::string& path) override;
  void StopWave() override;

  // For tests: what the last MCI command answered (MciPathRefused for a path
  // that cannot be quoted), and whether the device is open.
  uint32_t LastMciError() const { return FMusic.LastError(); }
  bool MciDeviceOpen() const { return FMusic.DeviceOpen(); }

 private:
  TMciMusic FMusic;
  bool FWavePlaying = false;
};

}  // namespace show
