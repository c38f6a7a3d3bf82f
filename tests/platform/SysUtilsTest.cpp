/*
 * Tests the platform helpers: a pseudo-random generator driven by one global seed,
 * round-half-to-even rounding, floating division errors, splitting file paths on each system, file
 * checks, the recorded program name, number parsing, the command line and ASCII case mapping.
 * Several helpers read process-wide state (RandSeed, the program name, the command line), so each
 * test sets that state itself before it reads. The platform blocks hold the cases whose answers
 * differ between POSIX and Windows.
 */
#include "platform/SysUtils.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <vector>

#include "tests/support/TestSupport.h"

namespace show {
namespace {

TEST(Random, FirstDrawsFromTheStartStateAreTheKnownSequence) {
  // The seed is global, so it is reset here; otherwise draws made by other tests would shift the
  // sequence.
  RandSeed = 0;
  std::vector<int> got;
  for (int i = 0; i < 20; ++i) got.push_back(Random(100));
  EXPECT_EQ(got, (std::vector<int>{0, 3, 86, 20, 27, 67, 31, 16, 37, 42, 8, 47, 7, 84, 5, 29, 91, 36, 77, 32}));
}

TEST(Random, OneSequenceIsSharedWhateverTheRange) {
  // Draws of different ranges advance the same state.
  RandSeed = 0;
  // Each draw first sets the seed to seed * 134775813 + 1 mod 2^32 and returns the top 32 bits of
  // seed * range. From 0 the seed becomes 1, and (1 * 20) >> 32 = 0.
  EXPECT_EQ(Random(20), 0);
  // The seed becomes 134775814, and 134775814 * 100 = 13477581400; shifted right by 32 bits that
  // gives 3.
  EXPECT_EQ(Random(100), 3);
  EXPECT_EQ(Random(20), 17);
  RandSeed = 0xFFFFFFFFu;
  // The multiplication wraps in 32-bit unsigned arithmetic before it is widened. This checks that
  // the step wraps at 2^32 and that seed * range is taken in 64 bits.
  EXPECT_EQ(Random(800), static_cast<int>((static_cast<uint64_t>(0xFFFFFFFFu * 134775813u + 1u) * 800) >> 32));
}

TEST(Round, TiesGoToTheEvenNeighbour) {
  struct Case { long double v; int64_t want; };
  // 2.4999 is just below the tie and goes down. -0.6 goes to -1, away from zero, so the rounding
  // is to nearest and not truncation.
  for (const Case& c : std::vector<Case>{{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {0.5L, 0}, {1.5L, 2}, {19.5L, 20},
                                          {22.5L, 22}, {6.5L, 6}, {2.4999L, 2}, {-0.6L, -1}})
    EXPECT_EQ(Round(c.v), c.want) << static_cast<double>(c.v);
}

TEST(Round, ExtendedPrecisionKeepsTheExactProductOfTheEffectFormulas) {
  // w * i / 100 in extended precision: 801 * 50 / 100 = 400.5 goes to 400.
  EXPECT_EQ(Round(static_cast<long double>(801 * 50) / 100), 400);
  EXPECT_EQ(Round(static_cast<long double>(803) / 2), 402);
  EXPECT_EQ(Round(static_cast<long double>(600) / 800 * 6), 4);
}

TEST(RoundDecimal, DecimalFactorsAreExact) {
  struct Case { int64_t value, hundredths, want; };
  // The result is value * hundredths / 100, rounded with ties to even. For example 1050 x 0.17 =
  // 178.5 gives 178, 1050 x 0.75 = 787.5 gives 788, and -150 x 0.01 = -1.5 gives -2.
  for (const Case& c : std::vector<Case>{{1050, 17, 178}, {1050, 34, 357}, {1050, 75, 788}, {768, 17, 131},
                                          {768, 34, 261}, {768, 75, 576}, {1024, 17, 174}, {0, 17, 0},
                                          {-50, 1, 0}, {-150, 1, -2}})
    EXPECT_EQ(RoundDecimal(c.value, c.hundredths), c.want) << c.value << " x 0." << c.hundredths;
}

TEST(FloatDiv, DivisionByZeroRaisesAsThePlatformDoes) {
  EXPECT_DOUBLE_EQ(FloatDiv(3, 4), 0.75);
  EXPECT_THROW(FloatDiv(1, 0), EZeroDivide);
  // 0 / 0 raises a different exception type from a nonzero number divided by zero.
  EXPECT_THROW(FloatDiv(0, 0), EInvalidOp);
  try {
    FloatDiv(5, 0);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
}

TEST(FileNames, ChangeFileExtAndFriends) {
  struct Case { const char* path; const char* ext; const char* changed; const char* folder; const char* name;
                const char* extOf; };
  // The extension is found only in the last path component. So "/my.shows/Sunset" has none, and
  // the folder keeps its trailing separator.
  for (const Case& c : std::vector<Case>{
           {"/shows/Sunset.scr", ".epc", "/shows/Sunset.epc", "/shows/", "Sunset.scr", ".scr"},
           {"/shows/Sea.Sunset.scr", ".epi", "/shows/Sea.Sunset.epi", "/shows/", "Sea.Sunset.scr", ".scr"},
           {"/shows/Sea.Sunset", ".mp3", "/shows/Sea.mp3", "/shows/", "Sea.Sunset", ".Sunset"},
           {"/shows/Sunset", ".mp3", "/shows/Sunset.mp3", "/shows/", "Sunset", ""},
           {"/my.shows/Sunset", ".epc", "/my.shows/Sunset.epc", "/my.shows/", "Sunset", ""},
           {"/shows/Sunset.scr", "", "/shows/Sunset", "/shows/", "Sunset.scr", ".scr"},
           {"Sunset", ".epc", "Sunset.epc", "", "Sunset", ""},
#ifndef _WIN32
           {"a:b.c", ".x", "a:b.x", "", "a:b.c", ".c"},  // ':' is an ordinary character here
#endif
       }) {
    EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.changed) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.extOf) << c.path;
  }
}

#ifndef _WIN32
TEST(FileNames, FileExistsIsTrueForFilesAndLinksToFilesOnly) {
  test::TempDir dir;
  test::WriteFile(dir.File("a.epc"), "x");
  ASSERT_EQ(::symlink(dir.File("a.epc").c_str(), dir.File("link.epc").c_str()), 0);
  EXPECT_TRUE(FileExists(dir.File("a.epc")));
  EXPECT_TRUE(FileExists(dir.File("link.epc")));
  // A folder is not a file, and the empty name is false too.
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("missing.epc")));
  EXPECT_FALSE(FileExists(""));
}

TEST(ExeName, KeepsTheLinkTheProgramWasStartedThrough) {
  SetExeName("/shows/Sunset.scr");
  EXPECT_EQ(ExeName(), "/shows/Sunset.scr");
  SetExeName("relative/Show.scr");
  // A relative name is stored as an absolute path, and that path starts with '/'.
  EXPECT_EQ(ExeName(), ExpandFileName("relative/Show.scr"));
  EXPECT_EQ(ExeName()[0], '/');
  // Started as ./Show.scr: the folder's own file, named without "./".
  SetExeName("././Show.scr");
  EXPECT_EQ(ExeName(), ExpandFileName("Show.scr"));
}
#else
TEST(FileNames, WindowsPathsSplitAtBackslashesAndTheDrive) {
  struct Case {
    const char *path, *folder, *name, *ext, *changed;
  };
  // A bare drive such as "C:" counts as the folder. Both backslash and slash separate components.
  for (const Case& c : {Case{"C:\\Shows\\Sun.set\\Demo.scr", "C:\\Shows\\Sun.set\\", "Demo.scr", ".scr",
                             "C:\\Shows\\Sun.set\\Demo.epc"},
                        Case{"C:\\Shows\\Sun.set\\Demo", "C:\\Shows\\Sun.set\\", "Demo", "",
                             "C:\\Shows\\Sun.set\\Demo.epc"},
                        Case{"C:Demo.scr", "C:", "Demo.scr", ".scr", "C:Demo.epc"},
                        Case{"Z:/tmp/a.b/Demo", "Z:/tmp/a.b/", "Demo", "", "Z:/tmp/a.b/Demo.epc"}}) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".epc"), c.changed) << c.path;
  }
}

TEST(FileNames, FileExistsIsTrueForFilesOnly) {
  test::TempDir dir;
  test::WriteFile(dir.File("a.epc"), "x");
  EXPECT_TRUE(FileExists(dir.File("a.epc")));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("missing.epc")));
  EXPECT_FALSE(FileExists(""));
}

TEST(ExeName, IsTheProgramFileUnlessAPathIsGiven) {
  SetExeName("C:\\shows\\Sunset.scr");
  EXPECT_EQ(ExeName(), "C:\\shows\\Sunset.scr");
  // Passing nullptr falls back to the running program's own file, a full path with a drive letter.
  SetExeName(nullptr);
  EXPECT_NE(ExeName().find("test_sysutils.exe"), std::string::npos) << ExeName();
  EXPECT_EQ(ExeName().substr(1, 2), ":\\") << ExeName();
}
#endif

TEST(NumericValue, ReadsDecimalAndHexadecimalOr0) {
  struct Case { const char* text; int32_t want; };
  // A number may start with spaces, a sign, and "$", "x" or "0x" for hex. Trailing characters, an
  // empty digit run or a decimal value beyond int32 give 0. Hex keeps up to 32 bits, so
  // "$FFFFFFFF" is -1.
  for (const Case& c : std::vector<Case>{{"1234", 1234}, {"  1234", 1234}, {"-12", -12}, {"+7", 7},
                                          {"$1F", 31}, {"x1f", 31}, {"0x1F", 31}, {"0X10", 16}, {"-$10", -16},
                                          {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
                                          {"2147483648", 0}, {"$FFFFFFFF", -1}, {"$100000000", 0},
                                          {"", 0}, {"abc", 0}, {"12a", 0}, {"12 ", 0}, {"nfig", 0}, {"-", 0},
                                          {"0x", 0}, {"$", 0}, {"1 2", 0}})
    EXPECT_EQ(NumericValue(c.text), c.want) << '"' << c.text << '"';
}

TEST(CommandLine, MissingArgumentsReadAsEmpty) {
  const char* argv[] = {"showsaver", "/c:12", "two words"};
  SetCommandLine(3, argv);
  // The program's own name is not counted. ParamStr(0) and any index past the last argument read
  // as "".
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "/c:12");
  EXPECT_EQ(ParamStr(2), "two words");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(0), "");
}

TEST(CaseMapping, OnlyAsciiLettersChange) {
  // Bytes at or above 0x80 are left as they are, whatever the code page.
  EXPECT_EQ(UpperCase("/s\xe9z"), "/S\xe9Z");
  EXPECT_EQ(LowerCase(".MP3\xC9"), ".mp3\xC9");
}

}  // namespace
}  // namespace show
