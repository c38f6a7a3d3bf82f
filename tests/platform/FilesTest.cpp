/*
 * Exercises the file helpers of the platform layer in temporary folders: whole-file reads under
 * size and kind limits, atomic writes through a hidden temporary beside the target, folder listing
 * and file removal, name comparison, writes to a closed pipe and the reopening of closed standard
 * files. The small helpers put and get bytes and list a folder's names, so each test checks both
 * the content and that no temporary was left. Checks needing POSIX calls are built only off
 * Windows.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Binary mode, so the bytes land unchanged, CR and ^Z included.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Get(const std::string& path) {
  std::vector<uint8_t> out;
  // A failed read counts as a test failure and gives an empty string, so the comparison after it
  // fails too.
  EXPECT_EQ(ReadWholeFile(path, out), 0) << path;
  return {out.begin(), out.end()};
}

// The names in the folder: a failed or finished write leaves no temporary.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir.Path())) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReadWholeFile, LimitsAndKinds) {
  TempDir dir;
  Put(dir.File("five"), "12345");
  Put(dir.File("empty"), "");
  Put(dir.File("lines"), "1\r\n2\n\x1A" "3");  // no text-mode translation, no stop at ^Z
  ASSERT_TRUE(fs::create_directory(dir.File("folder")));
#ifdef _WIN32
  const std::string pipe = "NUL";  // a device, not a file
#else
  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
#endif
  struct Case {
    std::string path;
    size_t max;
    bool truncate, regularOnly;
    int err;
    std::string bytes;
  };
  // Five bytes under a MaxBytes of 4 give EFBIG unless Truncate is set, which keeps the first
  // four, "1234"; likewise "lines" cut at 3 keeps "1\r\n". RegularOnly turns the pipe away with
  // EINVAL; a folder gives EISDIR and a missing path ENOENT.
  for (const Case& c : std::vector<Case>{
           {dir.File("five"), SIZE_MAX, false, false, 0, "12345"},
           {dir.File("five"), 5, false, false, 0, "12345"},
           {dir.File("five"), 4, false, false, EFBIG, ""},
           {dir.File("five"), 4, true, false, 0, "1234"},
           {dir.File("five"), 0, true, false, 0, ""},
           {dir.File("empty"), 0, false, true, 0, ""},
           {dir.File("lines"), SIZE_MAX, false, true, 0, "1\r\n2\n\x1A" "3"},
           {dir.File("lines"), 3, true, false, 0, "1\r\n"},
           {dir.File("folder"), SIZE_MAX, false, false, EISDIR, ""},
           {pipe, SIZE_MAX, false, true, EINVAL, ""},
           {dir.File("absent"), SIZE_MAX, false, false, ENOENT, ""},
       }) {
    SCOPED_TRACE(c.path + " max " + std::to_string(c.max));
    // Starting from "stale" shows the output is replaced in every case: the error cases expect it
    // empty.
    std::vector<uint8_t> out = Bytes("stale");
    TReadLimits limits;
    limits.MaxBytes = c.max;
    limits.Truncate = c.truncate;
    limits.RegularOnly = c.regularOnly;
    EXPECT_EQ(ReadWholeFile(c.path, out, limits), c.err);
    EXPECT_EQ(out, Bytes(c.bytes));
  }
}

TEST(WriteFileAtomic, ReplacesKeepingPermissions) {
  TempDir dir;
  const std::string path = dir.File("value");
  Put(path, "an older and longer text");
#ifndef _WIN32
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
#endif
  // The new text is shorter than the old, so reading back "new" alone also shows no old tail was
  // kept.
  ASSERT_EQ(WriteFileAtomic(path, "new", 3), 0);
  EXPECT_EQ(Get(path), "new");
#ifndef _WIN32  // Windows has no such permission bits
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
#endif
  EXPECT_EQ(Names(dir), std::vector<std::string>{"value"});
}

#ifndef _WIN32
TEST(WriteFileAtomic, NewFileGetsDefaultPermissionsLessUmask) {
  TempDir dir;
  const mode_t old = ::umask(027);
  // The umask is put back before the assertion, so a failure does not leave the process with 027;
  // 0666 less 027 gives 0640.
  const int err = WriteFileAtomic(dir.File("new"), "x", 1);
  ::umask(old);
  ASSERT_EQ(err, 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

TEST(WriteFileAtomic, FailureLeavesTargetAndNoTemporary) {
  TempDir dir;
  // A folder in the way: the rename fails after the content was written.
  ASSERT_TRUE(fs::create_directory(dir.File("taken")));
  Put(dir.File("taken/inside"), "kept");
  // The content is written before the rename meets the folder, so the name check below shows the
  // temporary is removed on that path too.
  EXPECT_NE(WriteFileAtomic(dir.File("taken"), "x", 1), 0);
  EXPECT_EQ(Get(dir.File("taken/inside")), "kept");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"taken"});
  // No folder to write into.
  EXPECT_EQ(WriteFileAtomic(dir.File("none/value"), "x", 1), ENOENT);
}

TEST(AtomicFile, UncommittedFileIsRemovedAndTargetUntouched) {
  TempDir dir;
  const std::string path = dir.File("value");
  Put(path, "old");
  {
    TAtomicFile file(path);
    ASSERT_EQ(file.Open(), 0);
    // The temporary is a hidden name in the target's own folder, so the rename onto the target
    // stays within one folder.
    EXPECT_EQ(file.TempPath().rfind(dir.File(".value."), 0), 0u) << file.TempPath();
    ASSERT_EQ(file.Write("new", 3), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(Get(path), "old");
    EXPECT_EQ(Names(dir).size(), 2u);
  }
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"value"});
}

// The folder's entries as the system lists them, which of them are files of
// the user's, and their deletion: a folder is no file and is not deleted; on
// Linux a link counts as a file, also when its target is gone, and goes as a
// link.
TEST(Folders, ListingKindsAndDeletion) {
  TempDir dir;
  const std::string folder = dir.File("");
  Put(dir.File("Show.scr"), "program");
  Put(dir.File("notes.txt"), "text");
  ASSERT_TRUE(fs::create_directory(dir.File("sub")));
  std::vector<std::string> want = {"Show.scr", "notes.txt", "sub"};
#ifndef _WIN32
  // Wine hides names with a leading dot, as Windows does not: Linux only.
  Put(dir.File(".dot"), "dot");
  want.push_back(".dot");
  ASSERT_EQ(::symlink("Show.scr", dir.File("link").c_str()), 0);
  ASSERT_EQ(::symlink("gone", dir.File("dangling").c_str()), 0);
  want.insert(want.end(), {"dangling", "link"});
#endif
  std::vector<std::string> names = ListFolder(folder);
  std::sort(names.begin(), names.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
  // A missing folder lists as empty; folder.back() adds the same trailing separator the folder
  // above had.
  EXPECT_TRUE(ListFolder(dir.File("missing") + folder.back()).empty());

  struct Case {
    std::string name;
    bool plainFile;
    int removeErr;  // -1: any error
  };
  std::vector<Case> cases = {{"Show.scr", true, 0}, {"notes.txt", true, 0}, {"sub", false, -1}, {"missing", false, ENOENT}};
#ifndef _WIN32
  cases.insert(cases.end(), {{".dot", true, 0}, {"link", true, 0}, {"dangling", true, 0}});
#endif
  // Show.scr is removed before link is checked, so link dangles by then as well and is still
  // expected to count as a file and to go.
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainFile(dir.File(c.name)), c.plainFile) << c.name;
    const int err = RemoveFile(dir.File(c.name));
    if (c.removeErr < 0)
      EXPECT_NE(err, 0) << c.name;
    else
      EXPECT_EQ(err, c.removeErr) << c.name;
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"sub"}) << "the folder stays, a link's target is not followed";
}

TEST(Folders, NamesCompareAsTheSystemComparesThem) {
  EXPECT_TRUE(SameFileName("Show.scr", "Show.scr"));
  EXPECT_FALSE(SameFileName("Show.scr", "Show.sc"));
#ifdef _WIN32
  EXPECT_TRUE(SameFileName("Show.SCR", "show.scr"));
  EXPECT_EQ(std::string(ProgramExt), ".exe");
#else
  EXPECT_FALSE(SameFileName("Show.SCR", "show.scr"));
  EXPECT_EQ(std::string(ProgramExt), "");
#endif
}

#ifndef _WIN32
TEST(WriteAll, ReportsTheErrorOfAClosedPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // Ignoring SIGPIPE turns the write to a pipe with no reader into an EPIPE result instead of
  // ending the process; the old handler comes back after.
  const auto old = ::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(WriteAll(fds[1], "x", 1), EPIPE);
  ::signal(SIGPIPE, old);
  ::close(fds[1]);
}
#endif

#ifndef _WIN32
// A program started with stdout and stderr closed: they are opened on
// /dev/null, so the next file it opens does not become its stderr.
TEST(OpenStandardFilesIfClosed, ClosedOnesBecomeDevNullAndLaterFilesGetOtherNumbers) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  // The closing happens in a child so the test process keeps its own stdout and stderr; the child
  // reports through its exit status bits.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(1);
    ::close(2);
    OpenStandardFilesIfClosed();
    int bad = 0;
    for (int fd = 1; fd <= 2; ++fd) {
      struct stat st {};
      if (::fstat(fd, &st) != 0 || st.st_rdev != null.st_rdev) bad |= 1 << fd;
    }
    // The next open must get 3 or above; _exit then ends the child without running the parent's
    // exit handlers or flushing its copied buffers.
    if (::open("/dev/zero", O_RDONLY) < 3) bad |= 8;
    ::_exit(bad);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 2 stdout, 4 stderr not /dev/null, 8 a new file took a standard number";
}
#endif

}  // namespace
}  // namespace show
