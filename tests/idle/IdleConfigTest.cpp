// The choice's file: the idle times `use` takes, the file written and read
// back, and damaged files refused with one line that names the file.
#include <gtest/gtest.h>

#include <string>

#include "platform/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tools/showidle/IdleConfig.h"

namespace show {
namespace {

// A Seconds of 0 marks a refused text, so no accepted text may parse to 0. The table shows a bare
// number counts as minutes ("15" gives 900), s, m and h are accepted up to 24h, and signs,
// fractions, spaces, unknown units, more than 24h and numbers too large for an int are refused.
TEST(IdleConfig, IdleTimes) {
  struct {
    const char* Text;
    int Seconds;  // 0: refused
  } const cases[] = {
      {"10m", 600}, {"90s", 90}, {"15", 900}, {"1h", 3600}, {"24h", 86400},
      {"0", 0},     {"0s", 0},   {"", 0},     {"m", 0},     {"10x", 0},
      {"-5", 0},    {"1.5m", 0}, {"25h", 0},  {"10 m", 0},  {"99999999999", 0},
  };
  for (const auto& c : cases) {
    // Starts at -1 and is compared only when the text is accepted; a refused parse may leave any
    // value there.
    int seconds = -1;
    const bool ok = ParseIdleTime(c.Text, seconds);
    EXPECT_EQ(ok, c.Seconds != 0) << c.Text;
    if (ok) {
      EXPECT_EQ(seconds, c.Seconds) << c.Text;
    }
  }
  // Zero parts are left out and a count of one is singular: 90 gives "1 minute 30 seconds", and
  // 600 gives just "10 minutes".
  EXPECT_EQ(DescribeIdleTime(600), "10 minutes");
  EXPECT_EQ(DescribeIdleTime(90), "1 minute 30 seconds");
  EXPECT_EQ(DescribeIdleTime(1), "1 second");
}

TEST(IdleConfig, WrittenAndReadBack) {
  test::TempDir dir;
  // The folder "sub" does not exist yet, so WriteIdleChoice has to make the missing parent folder
  // itself.
  const std::string path = dir.File("sub/idle.conf");
  TIdleChoice c;
  // The space in the path checks that it is read back whole.
  c.Show = "/home/me/shows/Holiday Trip.scr";
  c.AfterSeconds = 90;
  c.LockAfter = true;
  c.EnabledInstalledUnit = true;
  c.Made = {"/home/me/.config/showsaver"};
  WriteIdleChoice(path, c);
  const TIdleChoice back = ReadIdleChoice(path);
  EXPECT_EQ(back.Show, c.Show);
  EXPECT_EQ(back.AfterSeconds, 90);
  EXPECT_TRUE(back.LockAfter);
  EXPECT_TRUE(back.EnabledInstalledUnit);
  EXPECT_EQ(back.Made, c.Made);
  // Writing again with the flag cleared checks that "false" is written and read back, rather than
  // the earlier true being kept.
  c.EnabledInstalledUnit = false;
  WriteIdleChoice(path, c);
  EXPECT_FALSE(ReadIdleChoice(path).EnabledInstalledUnit);
}

// Each damaged file: one line that names the file and says what to do.
TEST(IdleConfig, DamagedFilesAreOneLineErrors) {
  // Text is a std::string so the binary case, built with an explicit length of 17, keeps its
  // embedded zero byte.
  struct {
    const char* Name;
    std::string Text;
    const char* Says;
  } const cases[] = {
      {"empty", "", "no show in it"},
      {"comment only", "# nothing\n", "no show in it"},
      {"relative show", "show=shows/A.scr\n", "line 1: the show is not a full path"},
      {"no equals sign", "show=/a.scr\nafter 600\n", "line 2: expected NAME=VALUE"},
      {"bad time", "show=/a.scr\nafter=ten\n", "line 2: the idle time"},
      {"zero time", "show=/a.scr\nafter=0\n", "line 2: the idle time"},
      {"bad flag", "show=/a.scr\nlock-after=maybe\n", "line 2: lock-after"},
      {"unknown key", "show=/a.scr\ncolour=red\n", "line 2: unknown setting 'colour'"},
      {"binary", std::string("show=/a.scr\n\x01\x02\0\xff=\n", 17), "line 2"},
  };
  test::TempDir dir;
  const std::string path = dir.File("idle.conf");
  for (const auto& c : cases) {
    // One file is rewritten for each case, so every case reads only its own text.
    test::WriteFile(path, c.Text);
    try {
      ReadIdleChoice(path);
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const Exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << c.Name << ": " << what;
      EXPECT_NE(what.find(c.Says), std::string::npos) << c.Name << ": " << what;
      EXPECT_NE(what.find("showidle use"), std::string::npos) << c.Name << ": " << what;
      // The message must be a single line: it names the file, gives the reason, and points to
      // `showidle use`, with no newline.
      EXPECT_EQ(what.find('\n'), std::string::npos) << c.Name;
    }
  }
}

TEST(IdleConfig, MissingAndUnreadableFiles) {
  test::TempDir dir;
  // A path that does not exist and a folder (the temporary folder itself) must both be refused
  // with a message that names the path.
  for (const std::string& path : {dir.File("none.conf"), dir.Path()}) {
    try {
      ReadIdleChoice(path);
      ADD_FAILURE() << path << ": accepted";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace show
