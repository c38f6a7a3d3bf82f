// Files on Windows: reading with limits, replacing atomically, and the file
// stream's share mode and positioned reads.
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

namespace fs = std::filesystem;
using test::TempDir;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Get(const std::string& path) {
  std::vector<uint8_t> out;
  EXPECT_EQ(ReadWholeFile(path, out), 0) << path;
  return {out.begin(), out.end()};
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir.Path())) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReadWholeFile, LimitsAndKindsInBinaryMode) {
  TempDir dir;
  Put(dir.File("lines"), "1\r\n2\n\x1A" "3");  // no text-mode translation, no stop at ^Z
  fs::create_directory(dir.File("folder"));
  struct Case {
    std::string path;
    size_t max;
    bool truncate, regularOnly;
    int err;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {dir.File("lines"), SIZE_MAX, false, true, 0, "1\r\n2\n\x1A" "3"},
           {dir.File("lines"), 3, false, false, EFBIG, ""},
           {dir.File("lines"), 3, true, false, 0, "1\r\n"},
           {dir.File("folder"), SIZE_MAX, false, false, EISDIR, ""},
           {dir.File("absent"), SIZE_MAX, false, false, ENOENT, ""},
           {"NUL", SIZE_MAX, false, true, EINVAL, ""},  // a device, not a file
       }) {
    SCOPED_TRACE(c.path + " max " + std::to_string(c.max));
    std::vector<uint8_t> out = Bytes("stale");
    TReadLimits limits;
    limits.MaxBytes = c.max;
    limits.Truncate = c.truncate;
    limits.RegularOnly = c.regularOnly;
    EXPECT_EQ(ReadWholeFile(c.path, out, limits), c.err);
    EXPECT_EQ(out, Bytes(c.bytes));
  }
}

TEST(WriteFileAtomic, ReplacesAnExistingFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.File("value");
  Put(path, "an older and longer text");
  ASSERT_EQ(WriteFileAtomic(path, "new\r\n", 5), 0);
  EXPECT_EQ(Get(path), "new\r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"value"});
}

TEST(WriteFileAtomic, FailureLeavesTargetAndNoTemporary) {
  TempDir dir;
  fs::create_directory(dir.File("taken"));
  Put(dir.File("taken/inside"), "kept");
  EXPECT_NE(WriteFileAtomic(dir.File("taken"), "x", 1), 0);
  EXPECT_EQ(Get(dir.File("taken/inside")), "kept");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"taken"});
  EXPECT_EQ(WriteFileAtomic(dir.File("none/value"), "x", 1), ENOENT);
}

TEST(AtomicFile, UncommittedFileIsRemovedAndTargetUntouched) {
  TempDir dir;
  const std::string path = dir.File("value");
  Put(path, "old");
  {
    TAtomicFile file(path);
    ASSERT_EQ(file.Open(), 0);
    EXPECT_EQ(file.TempPath().rfind(dir.File(".value."), 0), 0u) << file.TempPath();
    ASSERT_EQ(file.Write("new", 3), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(Get(path), "old");
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"value"});
}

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

}  // namespace
}  // namespace show
