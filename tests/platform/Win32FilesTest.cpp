// The file stream on Windows: its share mode, positioned reads and open
// errors. Reading and writing whole files is tested for both systems in
// FilesTest.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using test::TempDir;

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileStream, ReadingDeniesWritersAndPositionedReadsKeepThePosition) {
  TempDir dir;
  const std::string path = dir.File("show.epi");
  Put(path, "0123456789");
  TFileStream f(path, TFileStream::fmOpenRead);
  EXPECT_EQ(f.Size(), 10);
  // Another writer is refused while the show holds the file.
  const HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(w, INVALID_HANDLE_VALUE);
  if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
  char head[3] = {};
  ASSERT_EQ(f.Read(head, 2), 2u);
  char at[4] = {};
  EXPECT_EQ(f.ReadAt(6, at, 3), 3u);
  EXPECT_STREQ(at, "678");
  EXPECT_EQ(f.ReadAt(8, at, 3), 2u);  // only what is there
  ASSERT_EQ(f.Read(head, 2), 2u);
  EXPECT_EQ(std::string(head, 2), "23");
}

TEST(FileStream, OpenErrorsCarryTheFullPath) {
  TempDir dir;
  try {
    TFileStream f(dir.File("missing.epc"), TFileStream::fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find(ExpandFileName(dir.File("missing.epc"))), std::string::npos) << e.what();
  }
  EXPECT_THROW(TFileStream(dir.Path(), TFileStream::fmOpenRead), EFOpenError);
}

// Hidden and system files are the system's: no file of the user's.
TEST(Folders, HiddenAndSystemFilesAreNoPlainFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    DWORD attributes;
    bool plainFile;
  };
  for (const Case& c : {Case{"plain", FILE_ATTRIBUTE_NORMAL, true}, Case{"readonly", FILE_ATTRIBUTE_READONLY, true},
                        Case{"archive", FILE_ATTRIBUTE_ARCHIVE, true}, Case{"hidden", FILE_ATTRIBUTE_HIDDEN, false},
                        Case{"system", FILE_ATTRIBUTE_SYSTEM, false}}) {
    Put(dir.File(c.name), "x");
    ASSERT_TRUE(SetFileAttributesA(dir.File(c.name).c_str(), c.attributes));
    EXPECT_EQ(IsPlainFile(dir.File(c.name)), c.plainFile) << c.name;
    SetFileAttributesA(dir.File(c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace show
