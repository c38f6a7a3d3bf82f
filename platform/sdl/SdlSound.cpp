#include "platform/sdl/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/sdl/RmiFile.h"

namespace show {

namespace {

// The device format; SDL converts when the hardware wants another.
constexpr int DeviceFrequency = 44100;
constexpr Uint16 DeviceFormat = AUDIO_S16SYS;
constexpr int DeviceChannels = 2;
constexpr int DeviceChunkFrames = 2048;

// RMI files are small; a larger one is not read into memory.
constexpr size_t MaxRmiBytes = size_t{16} << 20;

struct MusicDeleter {
  void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};
struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

// The first bytes of a file, enough to tell its kind (empty when it cannot
// be read).
std::vector<uint8_t> FileHead(const std::string& path) {
  std::vector<uint8_t> head;
  TReadLimits limits;
  limits.MaxBytes = 12;
  limits.Truncate = true;
  ReadWholeFile(path, head, limits);
  return head;
}

// A file named as MIDI that does not begin as one ("MThd"): the MIDI
// decoders load such a file and play noise, so it is left unplayed.
bool FakeMidi(const std::string& path, const std::vector<uint8_t>& head) {
  const std::string ext = LowerCase(ExtractFileExt(path));
  if (ext != ".mid" && ext != ".midi") return false;
  static const uint8_t kMThd[] = {'M', 'T', 'h', 'd'};
  return head.size() < 4 || !std::equal(kMThd, kMThd + 4, head.begin());
}

// ALSA's library prints its own diagnostics to standard error while SDL
// looks for a device: eight "ALSA lib ..." lines on a machine without a sound
// card. SDL reports the failure to us itself and the show goes on without
// sound, so those lines say nothing that anyone can act on. The handler is
// the library's one process-wide setting; SDL loads the same libasound.so.2
// that this library links, so it sees the handler too.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::string FindSoundFont() {
  static const char* const Candidates[] = {
      "/usr/share/sounds/sf2/default-GM.sf2",  // Debian's alternative
      "/usr/share/sounds/sf2/TimGM6mb.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf3/default-GM.sf3",
      "/usr/share/soundfonts/default.sf2",
  };
  for (const char* path : Candidates)
    if (FileExists(path)) return path;
  return {};
}

struct TSdlSoundBackend::TState {
  bool Open = false;  // SDL audio initialised and the mixer's device open
  // The music stream; MemoryFile holds the bytes it reads when it was loaded
  // from memory, and is released after it.
  std::vector<uint8_t> MemoryFile;
  std::unique_ptr<Mix_Music, MusicDeleter> Music;
  // The wave slot.
  std::unique_ptr<Mix_Chunk, ChunkDeleter> Wave;
  int WaveChannel = -1;

  // Opens the device on first use; false when there is none to open.
  bool EnsureOpen() {
    if (Open) return true;
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that
    // nobody reads, and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    snd_lib_error_set_handler(SilentAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudioDevice(DeviceFrequency, DeviceFormat, DeviceChannels, DeviceChunkFrames,
                            nullptr, 0) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    if (!std::getenv("SDL_SOUNDFONTS")) {
      const std::string font = FindSoundFont();
      if (!font.empty()) Mix_SetSoundFonts(font.c_str());
    }
    Open = true;
    return true;
  }

  void CloseMusic() {
    Music.reset();  // halts it first
    MemoryFile.clear();
    MemoryFile.shrink_to_fit();
  }

  void CloseWave() {
    if (WaveChannel >= 0) Mix_HaltChannel(WaveChannel);
    WaveChannel = -1;
    Wave.reset();
  }
};

TSdlSoundBackend::TSdlSoundBackend() : FState(std::make_unique<TState>()) {}

TSdlSoundBackend::~TSdlSoundBackend() {
  if (&DefaultSoundBackend() == this) SetDefaultSoundBackend(nullptr);
  FState->CloseMusic();
  FState->CloseWave();
  if (FState->Open) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool TSdlSoundBackend::DeviceOpen() const { return FState->Open; }

void TSdlSoundBackend::OpenMci(const std::string& path) {
  FState->CloseMusic();
  if (!FState->EnsureOpen()) return;
  const std::vector<uint8_t> head = FileHead(path);
  if (FakeMidi(path, head)) return;
  if (IsRmid(head)) {
    std::vector<uint8_t> file;
    TReadLimits limits;
    limits.MaxBytes = MaxRmiBytes;
    if (ReadWholeFile(path, file, limits) != 0) return;
    const auto midi = RmidMidiData(file);
    if (!midi || midi->empty()) return;
    SDL_RWops* rw = SDL_RWFromConstMem(midi->data(), int(midi->size()));
    if (!rw) return;
    FState->MemoryFile = std::move(file);  // the span stays valid: same buffer
    FState->Music.reset(Mix_LoadMUSType_RW(rw, MUS_MID, 1));
    if (!FState->Music) FState->CloseMusic();
    return;
  }
  FState->Music.reset(Mix_LoadMUS(path.c_str()));
}

void TSdlSoundBackend::PlayMci(bool repeat) {
  if (FState->Music) Mix_PlayMusic(FState->Music.get(), repeat ? -1 : 1);
}

void TSdlSoundBackend::StopMci() {
  if (FState->Music) Mix_HaltMusic();
}

void TSdlSoundBackend::CloseMci() { FState->CloseMusic(); }

void TSdlSoundBackend::PlayWave(const std::string& path) {
  FState->CloseWave();
  if (!FState->EnsureOpen()) return;
  FState->Wave.reset(Mix_LoadWAV(path.c_str()));
  if (!FState->Wave) return;
  FState->WaveChannel = Mix_PlayChannel(-1, FState->Wave.get(), -1);
  if (FState->WaveChannel < 0) FState->Wave.reset();
}

void TSdlSoundBackend::StopWave() { FState->CloseWave(); }

}  // namespace show
