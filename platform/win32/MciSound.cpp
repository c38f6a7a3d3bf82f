#include "platform/win32/MciSound.h"

#include <windows.h>
#include <mmsystem.h>

#include <climits>

namespace show {

namespace {

// The ANSI code page text as UTF-16; false when it does not convert.
bool AnsiToWide(const std::string& text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), n) == n;
}

// One command text to MCI, with no return text and no notification window. A
// text that does not convert (a path with bytes the code page does not
// define) is refused as a whole and reaches no device.
uint32_t SendMci(const std::string& command) {
  std::wstring wide;
  if (!AnsiToWide(command, wide)) return MciPathRefused;
  return static_cast<uint32_t>(mciSendStringW(wide.c_str(), nullptr, 0, nullptr));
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

void TMciSoundBackend::OpenMci(const std::string& path) { FMusic.Open(path); }

void TMciSoundBackend::PlayMci(bool repeat) { FMusic.Play(repeat); }

void TMciSoundBackend::StopMci() { FMusic.Stop(); }

void TMciSoundBackend::CloseMci() { FMusic.Close(); }

void TMciSoundBackend::PlayWave(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !AnsiToWide(path, wide)) {
    StopWave();
    return;
  }
  // Starting a sound ends the one before, also when this one fails.
  PlaySoundW(wide.c_str(), nullptr, WaveFlags);
  FWavePlaying = true;
}

void TMciSoundBackend::StopWave() {
  PlaySoundW(nullptr, nullptr, SND_ASYNC);
  FWavePlaying = false;
}

}  // namespace show
