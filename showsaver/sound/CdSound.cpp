/*
 * Plays one sound at a time through the back end. Play stops any running sound, takes the kind
 * from the file's extension and sends the matching open and play calls. Stop sends the matching
 * stop calls once and returns the player to idle.
 */
#include "showsaver/sound/CdSound.h"

#include "platform/SysUtils.h"

namespace show {

namespace {
constexpr uint8_t KindNone = 0;
constexpr uint8_t KindMp3 = 1;
constexpr uint8_t KindWav = 2;
constexpr uint8_t KindMid = 3;
constexpr uint8_t KindRmi = 4;
}  // namespace

TCdSound::TCdSound(TSoundBackend& Backend) : FBackend(Backend) {}

TCdSound::~TCdSound() {
  if (!FStopped) Stop();
}

void TCdSound::DetectKind(const std::string& Ext) {
  // The extension is lowercased first, so ".MP3" and ".mp3" both give kind 1.
  const std::string e = LowerCase(Ext);
  if (e == ".mp3")
    FKind = KindMp3;
  else if (e == ".wav")
    FKind = KindWav;
  else if (e == ".mid")
    FKind = KindMid;
  else if (e == ".rmi")
    FKind = KindRmi;
  else
    FKind = KindNone;
}

void TCdSound::Play(const std::string& FileName) {
  if (!FStopped) Stop();
  // Set before the kind is known: a file of no known kind is "playing"
  // silence, and leaving that state sends nothing.
  FStopped = false;
  DetectKind(ExtractFileExt(FileName));
  switch (FKind) {
    case KindMp3:
      FBackend.OpenMci(FileName);
      // True asks for repetition, so MP3 loops; MIDI and RMI pass false below and play once.
      FBackend.PlayMci(true);
      break;
    case KindWav:
      FBackend.PlayWave(FileName);
      break;
    case KindMid:
    case KindRmi:
      FBackend.OpenMci(FileName);
      FBackend.PlayMci(false);
      break;
    default:
      break;
  }
}

void TCdSound::Stop() {
  if (FStopped) return;
  FStopped = true;
  switch (FKind) {
    case KindMp3:
    case KindMid:
    case KindRmi:
      FBackend.StopMci();
      FBackend.CloseMci();
      break;
    case KindWav:
      FBackend.StopWave();
      break;
    default:
      break;
  }
  // Reset here so that Kind() reports 0 while the player is idle.
  FKind = KindNone;
}

}  // namespace show
