#include "platform/win32/MciSound.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/Utf16.h"

namespace show {

namespace {

// One command text to MCI, with no return text and no notification window.
// The path in it is UTF-8 and reaches MCI as UTF-16, whatever the code page.
uint32_t SendMci(const std::string& command) {
  return static_cast<uint32_t>(mciSendStringW(Wide(command).c_str(), nullptr, 0, nullptr));
}

// Whether the text survives the ANSI code page unchanged.
bool FitsCodePage(const std::wstring& text) {
  if (text.empty()) return true;
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, &lost);
  return n > 0 && !lost;
}

// The path as every MCI device finds the file. Some devices reach the file
// through the ANSI code page (Wine's wave and sequencer devices do), where
// the letters outside it are lost: such a path goes in its short form, which
// is ASCII, where the volume keeps short names; otherwise as it is.
std::string DevicePath(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (FitsCodePage(wide)) return path;
  const DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring shortPath(n, L'\0');
  const DWORD used = GetShortPathNameW(wide.c_str(), shortPath.data(), n);
  if (used == 0 || used >= n) return path;
  shortPath.resize(used);
  return FitsCodePage(shortPath) ? Utf8(shortPath) : path;
}

constexpr DWORD WaveFlags = SND_ASYNC | SND_LOOP | SND_FILENAME | SND_NODEFAULT;

}  // namespace

TMciSoundBackend::TMciSoundBackend() : FMusic(SendMci) {}

TMciSoundBackend::~TMciSoundBackend() {
  if (&DefaultSoundBackend() == this) SetDefaultSoundBackend(nullptr);
  if (FMusic.DeviceOpen()) {
    FMusic.Stop();
    FMusic.Close();
  }
  if (FWavePlaying) StopWave();
}

void TMciSoundBackend::OpenMci(const std::string& path) { FMusic.Open(DevicePath(path)); }

void TMciSoundBackend::PlayMci(bool repeat) { FMusic.Play(repeat); }

void TMciSoundBackend::StopMci() { FMusic.Stop(); }

void TMciSoundBackend::CloseMci() { FMusic.Close(); }

void TMciSoundBackend::PlayWave(const std::string& path) {
  if (path.empty()) {
    StopWave();
    return;
  }
  // Starting a sound ends the one before, also when this one fails.
  PlaySoundW(Wide(path).c_str(), nullptr, WaveFlags);
  FWavePlaying = true;
}

void TMciSoundBackend::StopWave() {
  PlaySoundW(nullptr, nullptr, SND_ASYNC);
  FWavePlaying = false;
}

}  // namespace show
