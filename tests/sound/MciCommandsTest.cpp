// The MCI command texts of the music device and their order, against a small
// stand-in for MCI that keeps one alias table and answers as MCI does: an
// open of a file it cannot play fails, a command to an alias that is not
// open fails, an alias already taken cannot be opened again.
#include "platform/MciCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "showsaver/sound/CdSound.h"

namespace show {
namespace {

using Log = std::vector<std::string>;

// Error codes of the stand-in (MCI's own numbers).
constexpr uint32_t InvalidDevice = 263;   // no device under that name
constexpr uint32_t DuplicateAlias = 289;  // the alias is taken
constexpr uint32_t CannotPlay = 275;      // no device for the file
constexpr uint32_t NoRepeat = 274;        // "repeat" not known to the device

struct TFakeMci {
  Log Sent;
  bool Open = false;
  std::set<std::string> BadFiles;  // paths (as quoted) that no device plays
  bool Sequencer = false;          // the open device knows no "repeat"

  uint32_t operator()(const std::string& command) {
    Sent.push_back(command);
    if (command.rfind("open \"", 0) == 0) {
      const std::string path = command.substr(6, command.find('"', 6) - 6);
      if (Open) return DuplicateAlias;
      if (BadFiles.count(path)) return CannotPlay;
      Open = true;
      return 0;
    }
    if (!Open) return InvalidDevice;
    if (command == "close mp") Open = false;
    if (command == "play mp repeat" && Sequencer) return NoRepeat;
    return 0;
  }
  Log Take() {
    Log l;
    l.swap(Sent);
    return l;
  }
};

// The back end's music device on the stand-in; wave calls are recorded as
// the Windows back end would pass them on.
class TFakeMciBackend : public TSoundBackend {
 public:
  TFakeMci Mci;
  TMciMusic Music{[this](const std::string& c) { return Mci(c); }};
  void OpenMci(const std::string& path) override { Music.Open(path); }
  void PlayMci(bool repeat) override { Music.Play(repeat); }
  void StopMci() override { Music.Stop(); }
  void CloseMci() override { Music.Close(); }
  void PlayWave(const std::string& path) override { Mci.Sent.push_back("wave " + path); }
  void StopWave() override { Mci.Sent.push_back("wave stop"); }
};

TEST(MciCommands, Texts) {
  EXPECT_EQ(MciOpenCommand("C:\\Shows\\My Beach.mp3"), "open \"C:\\Shows\\My Beach.mp3\" alias mp wait");
  EXPECT_EQ(MciPlayCommand(true), "play mp repeat");
  EXPECT_EQ(MciPlayCommand(false), "play mp");
  EXPECT_EQ(MciStopCommand(), "stop mp");
  EXPECT_EQ(MciCloseCommand(), "close mp");
}

TEST(MciCommands, QuotablePaths) {
  struct Case {
    std::string path;
    bool quotable;
  };
  const Case cases[] = {
      {"C:\\Shows\\Beach.mp3", true},
      {"C:\\My Shows\\alias mp wait.mid", true},  // blanks stay inside the quotes
      {"C:\\Shows\\Caf\xE9.mp3", true},          // code-page letters
      {"", true},
      {"C:\\Shows\\a\".mp3", false},
      {"C:\\a.mp3\" type sequencer alias x wait \"b.mp3", false},
      {std::string("C:\\a\0b.mp3", 10), false},
      {"C:\\a\nb.mp3", false},
      {"C:\\a\tb.mp3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MciPathQuotable(c.path), c.quotable) << c.path;
}

// What the player sends for each kind of file, through the MCI back end.
TEST(MciCommands, PlayerSendsTheCommandsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> play;  // files played one after the other, then Stop
    Log sent;
  };
  const Case cases[] = {
      {"mp3 repeats", {"C:\\S\\a.MP3"},
       {"open \"C:\\S\\a.MP3\" alias mp wait", "play mp repeat", "stop mp", "close mp"}},
      {"midi plays once", {"C:\\S\\a.mid"},
       {"open \"C:\\S\\a.mid\" alias mp wait", "play mp", "stop mp", "close mp"}},
      {"rmi plays once", {"C:\\S\\a.rmi"},
       {"open \"C:\\S\\a.rmi\" alias mp wait", "play mp", "stop mp", "close mp"}},
      {"wave", {"C:\\S\\a.wav"}, {"wave C:\\S\\a.wav", "wave stop"}},
      {"other kind", {"C:\\S\\a.ogg"}, {}},
      {"mp3 then midi frees the alias first", {"C:\\S\\a.mp3", "C:\\S\\b.mid"},
       {"open \"C:\\S\\a.mp3\" alias mp wait", "play mp repeat", "stop mp", "close mp",
        "open \"C:\\S\\b.mid\" alias mp wait", "play mp", "stop mp", "close mp"}},
      {"wave then mp3", {"C:\\S\\a.wav", "C:\\S\\b.mp3"},
       {"wave C:\\S\\a.wav", "wave stop", "open \"C:\\S\\b.mp3\" alias mp wait", "play mp repeat",
        "stop mp", "close mp"}},
      // A quote would end the name: the open is refused, and the commands
      // that follow reach no device.
      {"quote refused", {"C:\\S\\a.mp3\" type waveaudio alias x wait \"b.mp3"},
       {"play mp repeat", "stop mp", "close mp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeMciBackend backend;
    {
      TCdSound sound(backend);
      for (const auto& f : c.play) sound.Play(f);
      sound.Stop();
    }
    EXPECT_EQ(backend.Mci.Take(), c.sent);
    EXPECT_FALSE(backend.Mci.Open) << "the device is closed at the end";
    EXPECT_FALSE(backend.Music.DeviceOpen());
  }
}

TEST(MciCommands, RefusedPathIsReportedAndSendsNothing) {
  TFakeMci mci;
  TMciMusic music([&](const std::string& c) { return mci(c); });
  music.Open("C:\\a\".mp3");
  EXPECT_TRUE(mci.Sent.empty());
  EXPECT_EQ(music.LastError(), MciPathRefused);
  EXPECT_FALSE(music.DeviceOpen());
}

TEST(MciCommands, FailedOpenLeavesNoDeviceAndPlayFailsQuietly) {
  TFakeMci mci;
  mci.BadFiles.insert("C:\\a.mp3");
  TMciMusic music([&](const std::string& c) { return mci(c); });
  music.Open("C:\\a.mp3");
  EXPECT_EQ(music.LastError(), CannotPlay);
  EXPECT_FALSE(music.DeviceOpen());
  music.Play(true);
  EXPECT_EQ(music.LastError(), InvalidDevice);
  EXPECT_EQ(mci.Take(), (Log{"open \"C:\\a.mp3\" alias mp wait", "play mp repeat"}))
      << "no second play when no device is open";
  // The next open sends no close: nothing was opened.
  music.Open("C:\\b.mp3");
  EXPECT_EQ(mci.Take(), (Log{"open \"C:\\b.mp3\" alias mp wait"}));
  EXPECT_TRUE(music.DeviceOpen());
}

TEST(MciCommands, OpenWhileOpenClosesTheDeviceFirst) {
  TFakeMci mci;
  TMciMusic music([&](const std::string& c) { return mci(c); });
  music.Open("C:\\a.mid");
  music.Open("C:\\b.mid");
  EXPECT_EQ(mci.Take(), (Log{"open \"C:\\a.mid\" alias mp wait", "close mp", "open \"C:\\b.mid\" alias mp wait"}));
  EXPECT_TRUE(music.DeviceOpen());
  EXPECT_EQ(music.LastError(), 0u);
}

TEST(MciCommands, DeviceWithoutRepeatPlaysOnce) {
  TFakeMci mci;
  mci.Sequencer = true;
  TMciMusic music([&](const std::string& c) { return mci(c); });
  music.Open("C:\\a.mid");
  music.Play(true);
  EXPECT_EQ(mci.Take(), (Log{"open \"C:\\a.mid\" alias mp wait", "play mp repeat", "play mp"}));
  EXPECT_EQ(music.LastError(), 0u);
}

}  // namespace
}  // namespace show
