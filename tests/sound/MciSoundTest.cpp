// The Windows multimedia back end, run under Wine with its audio drivers
// switched off: nothing is heard, but every command must reach MCI as a text
// it parses, fail with an error rather than crash or hang when there is no
// device to play on, and leave the alias "mp" free after the close.
#include "platform/win32/MciSound.h"

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "showsaver/sound/CdSound.h"

namespace show {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutText(Bytes& b, const char* s) { b.insert(b.end(), s, s + 4); }

// A tenth of a second of silence: mono 8-bit PCM at 8000 Hz.
Bytes SilentWav() {
  const uint32_t frames = 800;
  Bytes b;
  PutText(b, "RIFF");
  Put32(b, 36 + frames);
  PutText(b, "WAVE");
  PutText(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);     // PCM
  Put16(b, 1);     // mono
  Put32(b, 8000);  // frames per second
  Put32(b, 8000);  // bytes per second
  Put16(b, 1);     // block align
  Put16(b, 8);     // bits per sample
  PutText(b, "data");
  Put32(b, frames);
  b.insert(b.end(), frames, 0x80);
  return b;
}

// A format-0 MIDI file with one short note.
Bytes OneNoteMidi() {
  const Bytes track = {0x00, 0x90, 0x48, 0x64, 0x30, 0x80, 0x48, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  Bytes b;
  PutText(b, "MThd");
  b.insert(b.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
  PutText(b, "MTrk");
  b.insert(b.end(), {0, 0, 0, uint8_t(track.size())});
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

// The same MIDI data in a RIFF "RMID" wrapper.
Bytes RmiOf(const Bytes& midi) {
  Bytes b;
  PutText(b, "RIFF");
  Put32(b, uint32_t(4 + 8 + midi.size()));
  PutText(b, "RMID");
  PutText(b, "data");
  Put32(b, uint32_t(midi.size()));
  b.insert(b.end(), midi.begin(), midi.end());
  return b;
}

// The errors MCI gives for a command text it cannot read. None of them may
// come back for what the back end sends.
bool IsParseError(uint32_t e) {
  switch (e) {
    case MCIERR_UNRECOGNIZED_COMMAND:
    case MCIERR_MISSING_COMMAND_STRING:
    case MCIERR_PARSER_INTERNAL:
    case MCIERR_MISSING_STRING_ARGUMENT:
    case MCIERR_BAD_INTEGER:
    case MCIERR_MISSING_PARAMETER:
    case MCIERR_EXTRA_CHARACTERS:
    case MCIERR_BAD_CONSTANT:
    case MCIERR_NO_CLOSING_QUOTE:
    case MCIERR_DUPLICATE_FLAGS:
    case MCIERR_FLAGS_NOT_COMPATIBLE:
      return true;
    default:
      return false;
  }
}

std::string ErrorText(uint32_t e) {
  if (e == MciPathRefused) return "refused";
  wchar_t text[256] = L"";
  mciGetErrorStringW(e, text, 256);
  char narrow[512] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::to_string(e) + " " + narrow;
}

// "status ALIAS mode" sent directly: 0 and the mode while a device is open
// under the alias.
uint32_t Mode(const wchar_t* alias, std::wstring* mode = nullptr) {
  wchar_t answer[64] = L"";
  const std::wstring command = std::wstring(L"status ") + alias + L" mode";
  const uint32_t e = mciSendStringW(command.c_str(), answer, 64, nullptr);
  if (mode) *mode = answer;
  return e;
}

class MciSound : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = "";
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    Dir = std::string(temp) + "showsaver-mci-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(Dir.c_str(), nullptr));
    const Bytes midi = OneNoteMidi();
    Write("tone.wav", SilentWav());
    Write("note.mid", midi);
    Write("note.rmi", RmiOf(midi));
    Write("noise.mp3", Bytes(4096, 0x5A));
  }
  void TearDown() override {
    ASSERT_NE(Mode(L"mp"), 0u) << "the alias mp is still open";
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }
  std::string File(const std::string& name) const { return Dir + "\\" + name; }
  void Write(const std::string& name, const Bytes& bytes) {
    FILE* f = std::fopen(File(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  std::string Dir;
};

TEST_F(MciSound, MissingFileFailsAndLeavesTheAliasFree) {
  TMciSoundBackend backend;
  backend.OpenMci(File("missing.mp3"));
  const uint32_t open = backend.LastMciError();
  EXPECT_NE(open, 0u);
  EXPECT_FALSE(IsParseError(open)) << ErrorText(open);
  EXPECT_FALSE(backend.MciDeviceOpen());
  // The commands that follow go to no device and say so (Windows reads the
  // alias as a device name it does not know, Wine as a file name without a
  // type; either way an error, and nothing is opened).
  const auto noDevice = [&] {
    const uint32_t e = backend.LastMciError();
    EXPECT_NE(e, 0u);
    EXPECT_FALSE(IsParseError(e)) << ErrorText(e);
    EXPECT_NE(Mode(L"mp"), 0u);
  };
  backend.PlayMci(true);
  noDevice();
  backend.StopMci();
  noDevice();
  backend.CloseMci();
  noDevice();
}

// A quote in the path would end the file name and turn the rest into command
// words (here: another device type and another alias). Such a path never
// reaches MCI.
TEST_F(MciSound, PathWithAQuoteIsRefused) {
  TMciSoundBackend backend;
  backend.OpenMci(File("tone.wav\" type waveaudio alias zz wait \"x.wav"));
  EXPECT_EQ(backend.LastMciError(), MciPathRefused);
  EXPECT_FALSE(backend.MciDeviceOpen());
  EXPECT_NE(Mode(L"zz"), 0u);
  EXPECT_NE(Mode(L"mp"), 0u);
}

// Each kind of file the player sends to MCI. Without audio drivers the open
// may fail for want of a device, but with an MCI error, not a parse error;
// when it succeeds, the device answers under the alias until the close.
TEST_F(MciSound, EachKindOpensPlaysStopsAndCloses) {
  struct Case {
    const char* file;
    bool repeat;
  } const cases[] = {{"tone.wav", true}, {"note.mid", false}, {"note.rmi", false}, {"noise.mp3", true}};
  std::printf("wave output devices: %u, MIDI output devices: %u\n", waveOutGetNumDevs(), midiOutGetNumDevs());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TMciSoundBackend backend;
    backend.OpenMci(File(c.file));
    const uint32_t open = backend.LastMciError();
    EXPECT_FALSE(IsParseError(open)) << ErrorText(open);
    EXPECT_EQ(backend.MciDeviceOpen(), open == 0);
    std::wstring mode;
    EXPECT_EQ(Mode(L"mp", &mode) == 0, open == 0);
    backend.PlayMci(c.repeat);
    const uint32_t play = backend.LastMciError();
    EXPECT_FALSE(IsParseError(play)) << ErrorText(play);
    backend.StopMci();
    EXPECT_FALSE(IsParseError(backend.LastMciError())) << ErrorText(backend.LastMciError());
    backend.CloseMci();
    if (open == 0) {
      EXPECT_EQ(backend.LastMciError(), 0u) << ErrorText(backend.LastMciError());
    }
    EXPECT_FALSE(backend.MciDeviceOpen());
    EXPECT_NE(Mode(L"mp"), 0u);
    std::printf("%-10s open: %s; play: %s\n", c.file, ErrorText(open).c_str(), ErrorText(play).c_str());
  }
}

// Paths are UTF-8: a name with letters outside the code page must reach MCI
// and PlaySound as the same file.
TEST_F(MciSound, Utf8PathNamesTheSameFile) {
  const std::string name = "caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F.wav";  // "café 写真.wav"
  const std::wstring wide = std::wstring(Dir.begin(), Dir.end()) + L"\\caf\u00E9 \u5199\u771F.wav";
  const Bytes wav = SilentWav();
  FILE* f = _wfopen(wide.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(wav.data(), 1, wav.size(), f);
  std::fclose(f);
  TMciSoundBackend backend;
  // A wave file opens without a device to play on: the same bytes under an
  // ASCII name first, so that a failure below is the name's.
  backend.OpenMci(File("tone.wav"));
  ASSERT_TRUE(backend.MciDeviceOpen()) << ErrorText(backend.LastMciError());
  backend.CloseMci();
  backend.OpenMci(File(name));
  EXPECT_TRUE(backend.MciDeviceOpen()) << ErrorText(backend.LastMciError());
  EXPECT_EQ(Mode(L"mp"), 0u);
  backend.CloseMci();
  // The code page's bytes for the same name are no UTF-8: they name no file.
  Write("caf\xE9.wav", wav);
  backend.OpenMci(File("caf\xE9.wav"));
  EXPECT_FALSE(backend.MciDeviceOpen());
  backend.CloseMci();
}

// The player on the real back end: one file after another through the same
// alias, each stop closing the device so that the next open finds the alias
// free; the end of the player closes the last one.
TEST_F(MciSound, PlayerReusesTheAlias) {
  const char* const files[] = {"note.mid", "note.mid", "noise.mp3", "tone.wav", "note.rmi", "note.mid"};
  TMciSoundBackend backend;
  // Which files open at all here.
  std::vector<bool> opens;
  for (const char* file : files) {
    backend.OpenMci(File(file));
    opens.push_back(backend.MciDeviceOpen());
    backend.CloseMci();
  }
  // The wave file opens at least, so that the alias is seen to be reused.
  ASSERT_TRUE(opens[3]) << "tone.wav does not open";
  {
    TCdSound sound(backend);
    for (size_t i = 0; i < std::size(files); ++i) {
      SCOPED_TRACE(files[i]);
      sound.Play(File(files[i]));
      if (sound.Kind() != 2) {
        EXPECT_EQ(backend.MciDeviceOpen(), opens[i]) << "the alias was not free";
      }
    }
  }
  EXPECT_FALSE(backend.MciDeviceOpen());
}

// The wave slot is apart from the music device: starting and stopping
// waves, a missing file and an empty path among them, leaves the music open
// under its alias.
TEST_F(MciSound, WaveSlotLeavesTheMusicDeviceAlone) {
  TMciSoundBackend backend;
  backend.OpenMci(File("tone.wav"));
  ASSERT_TRUE(backend.MciDeviceOpen()) << ErrorText(backend.LastMciError());
  backend.PlayWave(File("tone.wav"));
  backend.PlayWave(File("missing.wav"));
  backend.PlayWave("");
  backend.PlayWave(File("tone.wav"));
  backend.StopWave();
  backend.StopWave();
  EXPECT_TRUE(backend.MciDeviceOpen());
  EXPECT_EQ(Mode(L"mp"), 0u);
  backend.CloseMci();
}

TEST(MciSoundBackend, InstallsItselfAndUninstallsOnDestruction) {
  {
    TMciSoundBackend backend;
    SetDefaultSoundBackend(&backend);
    EXPECT_EQ(&DefaultSoundBackend(), &backend);
  }
  TMciSoundBackend other;
  EXPECT_NE(&DefaultSoundBackend(), &other);
  DefaultSoundBackend().OpenMci("C:\\none.mp3");  // the silent one: nothing happens
}

}  // namespace
}  // namespace show
