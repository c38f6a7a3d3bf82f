// The SDL back end behind the background-sound player, heard through SDL's
// disk audio driver: the device writes its raw samples (signed 16-bit,
// stereo, 44100 Hz, as the back end opens it) to a file that the tests read
// back while it grows.
#include "platform/sdl/SdlSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/sound/CdSound.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr int Rate = 44100;     // frames per second of the device
constexpr int Loud = 1000;      // a window whose RMS reaches this is sound
constexpr int SlackFrames = 3 * 2048;  // mixed before a stop, written after

void PutLE16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
void PutLE32(Bytes& b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}
void PutText(Bytes& b, const char* s) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i]));
}

// A mono 16-bit PCM WAV file of a sine tone at half amplitude.
Bytes ToneWav(double seconds, int rate = 22050, double hz = 440) {
  const uint32_t frames = uint32_t(seconds * rate);
  Bytes b;
  PutText(b, "RIFF");
  PutLE32(b, 36 + frames * 2);
  PutText(b, "WAVE");
  PutText(b, "fmt ");
  PutLE32(b, 16);
  PutLE16(b, 1);         // PCM
  PutLE16(b, 1);         // channels
  PutLE32(b, rate);      // sample rate
  PutLE32(b, rate * 2);  // bytes per second
  PutLE16(b, 2);         // block align
  PutLE16(b, 16);        // bits per sample
  PutText(b, "data");
  PutLE32(b, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    PutLE16(b, uint16_t(int16_t(16000 * std::sin(2 * M_PI * hz * i / rate))));
  return b;
}

// A standard MIDI file, format 0, 96 ticks per quarter note at the default
// tempo (120 beats a minute): one piano note of 48 ticks (a quarter of a
// second), then the end of the track.
Bytes OneNoteMidi() {
  const Bytes track = {
      0x00, 0xC0, 0x00,        // delta 0, program change: channel 1, piano
      0x00, 0x90, 0x48, 0x64,  // delta 0, note on: C5, velocity 100
      0x30, 0x80, 0x48, 0x40,  // delta 48, note off
      0x00, 0xFF, 0x2F, 0x00,  // delta 0, end of track
  };
  Bytes b;
  PutText(b, "MThd");
  b.insert(b.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});  // length 6, format 0, 1 track, 96
  PutText(b, "MTrk");
  b.insert(b.end(), {0, 0, 0, uint8_t(track.size())});
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

// The MIDI file in a RIFF "RMID" wrapper, behind an INFO list of odd length.
Bytes RmiOf(const Bytes& midi) {
  Bytes body;
  PutText(body, "RMID");
  PutText(body, "LIST");
  PutLE32(body, 13);
  PutText(body, "INFO");
  PutText(body, "INAM");
  PutLE32(body, 1);
  body.push_back('x');
  body.push_back(0);  // pad byte of the odd-sized LIST chunk
  PutText(body, "data");
  PutLE32(body, uint32_t(midi.size()));
  body.insert(body.end(), midi.begin(), midi.end());
  Bytes b;
  PutText(b, "RIFF");
  PutLE32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

const std::string Mp3File = SHOW_SOURCE_DIR "/tests/sound/data/tone-0.5s-440hz.mp3";
constexpr double Mp3Seconds = 0.5;

// The left-channel samples that the disk driver has written so far, read on
// from where the last look ended (the file grows by megabytes a second).
class TDiskOutput {
 public:
  explicit TDiskOutput(std::string path) : FPath(std::move(path)) {}
  ~TDiskOutput() {
    if (FFile) std::fclose(FFile);
  }
  TDiskOutput(const TDiskOutput&) = delete;
  TDiskOutput& operator=(const TDiskOutput&) = delete;

  const std::vector<int16_t>& Samples() {
    if (!FFile) FFile = std::fopen(FPath.c_str(), "rb");
    if (!FFile || std::fseek(FFile, FOffset, SEEK_SET) != 0) return FLeft;
    static unsigned char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, FFile) / 4 * 4) > 0) {
      for (size_t i = 0; i < n; i += 4) FLeft.push_back(int16_t(buf[i] | buf[i + 1] << 8));
      FOffset += long(n);
      if (std::fseek(FFile, FOffset, SEEK_SET) != 0) break;
    }
    return FLeft;
  }

 private:
  std::string FPath;
  std::FILE* FFile = nullptr;
  long FOffset = 0;
  std::vector<int16_t> FLeft;
};

// The first frame that is clearly sound, or -1.
long Onset(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > Loud) return long(i);
  return -1;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Frames [from, to) that are not exactly zero.
size_t NonZero(const std::vector<int16_t>& s, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) n += s[i] != 0;
  return n;
}

class SdlSound : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    UseOutput("out.raw");
    // The driver sleeps this many ms per 2048-frame buffer: about twenty
    // times faster than real time.
    setenv("SDL_DISKAUDIODELAY", "2", 1);
  }

  // The file that the next device opened writes to.
  void UseOutput(const std::string& name) {
    Out = Dir.File(name);
    setenv("SDL_DISKAUDIOFILE", Out.c_str(), 1);
    Output = std::make_unique<TDiskOutput>(Out);
  }

  // Waits until sound has begun and `after` seconds have been written since,
  // and returns the samples with the onset. The deadline only keeps a broken
  // back end from hanging the test.
  const std::vector<int16_t>& WaitPastOnset(double after, long& onset) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const auto& s = Output->Samples();
      onset = Onset(s);
      if (onset >= 0 && s.size() >= size_t(onset + after * Rate)) return s;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no sound written: " << s.size() << " frames, onset " << onset;
        return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Waits until at least `frames` frames have been written.
  const std::vector<int16_t>& WaitForFrames(size_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const auto& s = Output->Samples();
      if (s.size() >= frames) return s;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the device stopped writing at " << s.size() << " frames";
        return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Over [from, from + seconds), in 20 ms windows: the longest run of windows
  // that are not sound, in seconds.
  double LongestSilence(const std::vector<int16_t>& s, long from, double seconds) {
    const size_t window = Rate / 50;
    const size_t end = size_t(from + seconds * Rate);
    EXPECT_LE(end, s.size());
    size_t run = 0, longest = 0;
    for (size_t w = size_t(from); w + window <= end && w + window <= s.size(); w += window) {
      run = Rms(s, w, w + window) > Loud ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    return double(longest * window) / Rate;
  }

  // Stops through `stop`, then checks that the device writes only silence.
  template <class F>
  void ExpectSilenceAfter(F stop) {
    stop();
    const size_t stoppedAt = Output->Samples().size() + SlackFrames;
    const auto& s = WaitForFrames(stoppedAt + Rate / 2);
    EXPECT_EQ(NonZero(s, stoppedAt, s.size()), 0u) << "sound after Stop";
  }

  test::TempDir Dir;
  std::string Out;
  std::unique_ptr<TDiskOutput> Output;
};

struct LoopCase {
  const char* name;
  double seconds;  // length of one pass
  double gap;      // longest quiet stretch at the turn
};

// MP3 and WAV repeat until stopped, and Stop silences them at once.
TEST_F(SdlSound, Mp3AndWavRepeatUntilStopped) {
  const std::string wav = Dir.File("Tone.WAV");
  test::WriteFile(wav, ToneWav(0.3));
  // An MP3 file turns with a short quiet stretch: the encoder's delay and
  // padding around the frames (about 70 ms for this one).
  const LoopCase cases[] = {{"wav", 0.3, 0.0}, {"mp3", Mp3Seconds, 0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string(c.name) == "wav" ? wav : Mp3File;
    UseOutput(std::string(c.name) + ".raw");
    TSdlSoundBackend backend;
    TCdSound sound(backend);
    sound.Play(path);
    long onset = -1;
    const auto& s = WaitPastOnset(3.2 * c.seconds, onset);
    ASSERT_GE(onset, 0);
    EXPECT_LE(LongestSilence(s, onset, 3.2 * c.seconds), c.gap);
    ExpectSilenceAfter([&] { sound.Stop(); });
    EXPECT_TRUE(backend.DeviceOpen());
  }
}

// MIDI and RMI play once: a quarter-second note, then silence while the
// device goes on writing. The synthesiser lets the note and its reverb fade
// (to a dither of one step) for about three seconds before the music ends.
TEST_F(SdlSound, MidiAndRmiPlayOnce) {
  const std::string mid = Dir.File("note.mid");
  const std::string rmi = Dir.File("note.rmi");
  test::WriteFile(mid, OneNoteMidi());
  test::WriteFile(rmi, RmiOf(OneNoteMidi()));
  for (const std::string& path : {mid, rmi}) {
    SCOPED_TRACE(path);
    UseOutput(ExtractFileName(path) + ".raw");
    TSdlSoundBackend backend;
    TCdSound sound(backend);
    sound.Play(path);
    long onset = -1;
    const auto& s = WaitPastOnset(8.0, onset);
    ASSERT_GE(onset, 0) << "the MIDI file made no sound";
    EXPECT_GT(Rms(s, onset, onset + Rate / 10), Loud);
    EXPECT_LT(Rms(s, onset + Rate, onset + 2 * Rate), Loud / 100) << "played again";
    EXPECT_EQ(NonZero(s, onset + 6 * Rate, onset + 8 * Rate), 0u) << "did not end";
    ExpectSilenceAfter([&] { sound.Stop(); });
  }
}

// Play while a WAV loops stops it: once the MIDI file that follows has ended,
// nothing sounds.
TEST_F(SdlSound, PlayReplacesTheRunningSound) {
  const std::string wav = Dir.File("loop.wav");
  const std::string mid = Dir.File("note.mid");
  test::WriteFile(wav, ToneWav(0.2));
  test::WriteFile(mid, OneNoteMidi());
  TSdlSoundBackend backend;
  TCdSound sound(backend);
  sound.Play(wav);
  long onset = -1;
  WaitPastOnset(0.5, onset);
  sound.Play(mid);
  const size_t switchedAt = Output->Samples().size() + SlackFrames;
  const auto& s = WaitForFrames(switchedAt + 8 * Rate);
  EXPECT_GT(NonZero(s, switchedAt, switchedAt + Rate), 0u) << "the MIDI file made no sound";
  EXPECT_EQ(NonZero(s, switchedAt + 6 * Rate, s.size()), 0u) << "the WAV file still plays";
}

// Missing and unplayable files are silence; nothing throws or hangs, and the
// player's state changes as for any other file.
TEST_F(SdlSound, UnplayableFilesAreSilence) {
  const std::string junk = "this is not a sound file at all\n";
  Bytes riffNoData = RmiOf(OneNoteMidi());
  riffNoData[riffNoData.size() - OneNoteMidi().size() - 8] = 'D';  // "Data": no "data" chunk
  test::WriteFile(Dir.File("junk.mp3"), junk);
  test::WriteFile(Dir.File("junk.wav"), junk);
  test::WriteFile(Dir.File("junk.mid"), junk);
  test::WriteFile(Dir.File("nodata.rmi"), riffNoData);
  test::WriteFile(Dir.File("empty.rmi"), Bytes{});
  const std::string files[] = {
      Dir.File("missing.mp3"), Dir.File("missing.wav"), Dir.File("missing.mid"),
      Dir.File("missing.rmi"), Dir.File("junk.mp3"),    Dir.File("junk.wav"),
      Dir.File("junk.mid"),    Dir.File("nodata.rmi"),  Dir.File("empty.rmi"),
      Dir.Path(),  // a folder
  };
  TSdlSoundBackend backend;
  TCdSound sound(backend);
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    sound.Play(f);
    EXPECT_FALSE(sound.Stopped());
    // Long enough for the mixer to play a piece it had loaded.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sound.Stop();
  }
  sound.Play(Dir.File("missing.mp3"));
  ASSERT_TRUE(backend.DeviceOpen());
  const auto& s = WaitForFrames(Rate / 2);
  EXPECT_EQ(NonZero(s, 0, s.size()), 0u);
}

// Without an audio device every command is silence.
TEST_F(SdlSound, NoAudioDeviceIsSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::string wav = Dir.File("a.wav");
  test::WriteFile(wav, ToneWav(0.1));
  TSdlSoundBackend backend;
  TCdSound sound(backend);
  for (const std::string& f : {wav, Mp3File}) {
    sound.Play(f);
    sound.Stop();
  }
  sound.Play(wav);
  EXPECT_FALSE(backend.DeviceOpen());
  EXPECT_FALSE(FileExists(Out));
}

TEST_F(SdlSound, InstallsItselfAsTheDefaultAndLeavesOnDestruction) {
  {
    TSdlSoundBackend backend;
    SetDefaultSoundBackend(&backend);
    EXPECT_EQ(&DefaultSoundBackend(), &backend);
  }
  // The silent back end answers again; it opens no device.
  TCdSound sound;
  sound.Play(Mp3File);
  sound.Stop();
  EXPECT_FALSE(FileExists(Out));
}

TEST(SoundFont, FindsTheInstalledGeneralMidiFont) {
  const std::string font = FindSoundFont();
  ASSERT_FALSE(font.empty());
  EXPECT_TRUE(FileExists(font));
}

}  // namespace
}  // namespace show
