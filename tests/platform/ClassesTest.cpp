/*
 * Checks the string list and the memory stream of the platform layer against fixed cases: how text
 * splits into lines, which positions a stream takes, what a read past the end yields, the texts of
 * failed opens and creates, and a save and load round trip in a temporary folder. The expected
 * reasons come from the two helpers below, so the same tests hold on Windows and on Linux.
 */
#include "platform/Classes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/SysUtils.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include "platform/win32/Errno.h"
#endif

namespace show {
namespace {

// The reasons as each platform words them: the C library's text on Linux,
// the system's message for the code the call met on Windows (a missing file
// and a missing folder differ there).
#ifdef _WIN32
std::string MissingFileReason() { return SystemErrorText(ERROR_FILE_NOT_FOUND); }
std::string MissingFolderReason() { return SystemErrorText(ERROR_PATH_NOT_FOUND); }
#else
// Both cases meet ENOENT on Linux, so the two texts are the same.
std::string MissingFileReason() { return "No such file or directory"; }
std::string MissingFolderReason() { return "No such file or directory"; }
#endif

TEST(StringList, SplitsAtCrLfAndCrLfPairs) {
  struct Case { const char* text; std::vector<std::string> lines; };
  // A CR LF pair is one break and a break at the very end adds no line: "a\r\n" gives one line,
  // "\r\n" alone gives one empty line.
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {"a", {"a"}},
           {"a\r\nb", {"a", "b"}},
           {"a\rb\nc", {"a", "b", "c"}},
           {"a\r\n\r\nb", {"a", "", "b"}},
           {"a\r\n", {"a"}},
           {"a\n", {"a"}},
           {"a\n\rb", {"a", "", "b"}},  // LF then CR: two breaks
           {"\r\n", {""}},
           {"\n\n", {"", ""}},
       }) {
    TStringList l;
    l.SetText(c.text);
    EXPECT_EQ(l.Lines(), c.lines) << testing::PrintToString(std::string(c.text));
  }
}

TEST(MemoryStream, PositionsFrom2To31RaiseRangeError) {
  TMemoryStream s;
  s.SetPosition(0x7FFFFFFF);
  EXPECT_EQ(s.Position(), 0x7FFFFFFF);
  try {
    // 0x7FFFFFFF was taken as it stands; one more, 0x80000000, must throw, and FAIL is reached
    // only if it does not.
    s.SetPosition(0x80000000LL);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

TEST(MemoryStream, ReadPastTheEndDeliversWhatIsThere) {
  TMemoryStream s;
  s.Write("abcdef", 6);
  s.SetPosition(4);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  // A position past the end is accepted; a read there gives 0 bytes rather than an error.
  s.SetPosition(100);
  EXPECT_EQ(s.Read(buf, 1), 0u);
}

TEST(FileErrors, CarryThePlatformTextsWithTheFullPath) {
  test::TempDir dir;
  const std::string missing = dir.File("missing.epc");
  try {
    TMemoryStream s;
    s.LoadFromFile(missing);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". " + MissingFileReason());
  }
  try {
    TMemoryStream s;
    s.SaveToFile(dir.File("no/such/folder.epc"));
    FAIL();
  } catch (const EFCreateError& e) {
    // The create error names the path through ExpandFileName, while the open error above names it
    // as given.
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + ExpandFileName(dir.File("no/such/folder.epc")) + "\". " + MissingFolderReason());
  }
}

TEST(MemoryStream, LoadsAndSavesWholeFiles) {
  test::TempDir dir;
  TMemoryStream s;
  s.Write("hello", 5);
  s.SaveToFile(dir.File("f"));
  TMemoryStream t;
  t.LoadFromFile(dir.File("f"));
  ASSERT_EQ(t.Size(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Memory()), 5), "hello");
}

}  // namespace
}  // namespace show
