// The background-sound player's state machine, checked against a back end
// that records every command it is sent.
#include "showsaver/sound/CdSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RecordingSound.h"

namespace show {
namespace {

using Log = std::vector<std::string>;

using test::TRecordingBackend;

// The commands that start and stop each kind of file.
Log StartOf(const std::string& path, int kind) {
  switch (kind) {
    case 1: return {"open " + path, "play repeat"};
    case 2: return {"wave " + path};
    case 3:
    case 4: return {"open " + path, "play"};
    default: return {};
  }
}
Log StopOf(int kind) {
  switch (kind) {
    case 1:
    case 3:
    case 4: return {"stop", "close"};
    case 2: return {"wave stop"};
    default: return {};
  }
}
Log Cat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct KindCase {
  const char* path;
  int kind;
};

// The kind comes from the last extension only, after lower-casing A to Z.
const KindCase KindCases[] = {
    {"/shows/beach.mp3", 1},
    {"/shows/beach.MP3", 1},
    {"/shows/beach.Mp3", 1},
    {"/shows/beach.wav", 2},
    {"/shows/beach.WAV", 2},
    {"/shows/beach.mid", 3},
    {"/shows/beach.MID", 3},
    {"/shows/beach.rmi", 4},
    {"/shows/beach.RmI", 4},
    {"/shows/beach.midi", 0},
    {"/shows/beach.wave", 0},
    {"/shows/beach.mp4", 0},
    {"/shows/beach", 0},
    {"/shows/beach.", 0},
    {"/shows.mp3/beach", 0},     // the last dot lies in a folder name
    {"/shows/beach.mp3.txt", 0},
    {"/shows/beach.txt.wav", 2},
    {"/shows/beach.mp3 ", 0},    // a trailing blank is part of the extension
    {"/shows/.wav", 2},
    {"/shows/beach.\xC4WAV", 0}, // only A to Z are lower-cased
};

class CdSoundKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(CdSoundKinds, PlayThenStopSendsTheCommandsOfTheKind) {
  const auto& c = GetParam();
  TRecordingBackend backend;
  TCdSound sound(backend);
  sound.Play(c.path);
  EXPECT_FALSE(sound.Stopped()) << "a file of any kind leaves the player playing";
  EXPECT_EQ(sound.Kind(), c.kind);
  EXPECT_EQ(backend.Take(), StartOf(c.path, c.kind));
  sound.Stop();
  EXPECT_TRUE(sound.Stopped());
  EXPECT_EQ(sound.Kind(), 0);
  EXPECT_EQ(backend.Take(), StopOf(c.kind));
}

INSTANTIATE_TEST_SUITE_P(Extensions, CdSoundKinds, ::testing::ValuesIn(KindCases));

TEST(CdSound, CreatedIdle) {
  TRecordingBackend backend;
  TCdSound sound(backend);
  EXPECT_TRUE(sound.Stopped());
  EXPECT_EQ(sound.Kind(), 0);
  EXPECT_TRUE(backend.Calls.empty());
}

TEST(CdSound, DestroyWithoutPlaySendsNothing) {
  TRecordingBackend backend;
  { TCdSound sound(backend); }
  EXPECT_TRUE(backend.Calls.empty());
}

TEST(CdSound, StopWhileIdleAndStopTwiceSendNothing) {
  TRecordingBackend backend;
  TCdSound sound(backend);
  sound.Stop();
  EXPECT_TRUE(backend.Take().empty());
  sound.Play("/s/a.mp3");
  sound.Stop();
  backend.Take();
  sound.Stop();
  EXPECT_TRUE(backend.Take().empty());
  EXPECT_TRUE(sound.Stopped());
}

// Every pair of kinds: Play while playing k sends the stop commands of k
// before the start commands of the new file; Destroy then stops the new one.
TEST(CdSound, PlayWhilePlayingStopsFirstThenDestroyStops) {
  const KindCase files[] = {{"/s/a.mp3", 1}, {"/s/b.wav", 2}, {"/s/c.mid", 3},
                            {"/s/d.rmi", 4}, {"/s/e.ogg", 0}};
  for (const auto& first : files) {
    for (const auto& second : files) {
      SCOPED_TRACE(std::string(first.path) + " then " + second.path);
      TRecordingBackend backend;
      {
        TCdSound sound(backend);
        sound.Play(first.path);
        EXPECT_EQ(backend.Take(), StartOf(first.path, first.kind));
        sound.Play(second.path);
        EXPECT_EQ(backend.Take(), Cat(StopOf(first.kind), StartOf(second.path, second.kind)));
        EXPECT_EQ(sound.Kind(), second.kind);
        EXPECT_FALSE(sound.Stopped());
      }
      EXPECT_EQ(backend.Take(), StopOf(second.kind));
    }
  }
}

TEST(CdSound, DestroyAfterStopSendsNothingMore) {
  TRecordingBackend backend;
  {
    TCdSound sound(backend);
    sound.Play("/s/a.wav");
    sound.Stop();
    backend.Take();
  }
  EXPECT_TRUE(backend.Calls.empty());
}

TEST(CdSound, UsesTheProgramWideBackEndWhenGivenNone) {
  TRecordingBackend backend;
  SetDefaultSoundBackend(&backend);
  {
    TCdSound sound;
    sound.Play("/s/a.mid");
  }
  SetDefaultSoundBackend(nullptr);
  EXPECT_EQ(backend.Take(), Cat(StartOf("/s/a.mid", 3), StopOf(3)));

  // The silent default takes every command.
  TCdSound silent;
  silent.Play("/s/a.mp3");
  silent.Stop();
  EXPECT_TRUE(backend.Calls.empty());
}

}  // namespace
}  // namespace show
