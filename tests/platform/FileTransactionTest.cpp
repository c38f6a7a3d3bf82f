#include "platform/FileTransaction.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FilePath.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

void Put(const std::string& path, const std::string& text) { std::ofstream(PathOf(path), std::ios::binary) << text; }

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Everything under the folder: a file's bytes, "<folder>" or a link's target.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(PathOf(folder))) {
    const std::string name = Utf8Of(e.path().lexically_relative(PathOf(folder)));
    if (e.is_symlink()) {
      out[name] = "-> " + Utf8Of(fs::read_symlink(e.path()));
    } else if (e.is_directory()) {
      out[name] = "<folder>";
    } else {
      std::vector<uint8_t> bytes;
      EXPECT_EQ(ReadWholeFile(Utf8Of(e.path()), bytes), 0);
      out[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return out;
}

// A watch that checks its calls pair up: every creation and placing held,
// every remembered name forgotten once.
class TRecordingWatch : public TTempWatch {
 public:
  void Hold() override {
    EXPECT_FALSE(held_);
    held_ = true;
  }
  void Release() override {
    EXPECT_TRUE(held_);
    held_ = false;
  }
  int Remember(const std::string& temp) override {
    EXPECT_TRUE(held_) << temp;
    remembered_.push_back(temp);
    open_.insert(static_cast<int>(remembered_.size()) - 1);
    return static_cast<int>(remembered_.size()) - 1;
  }
  void Forget(int slot) override { EXPECT_EQ(open_.erase(slot), 1u) << slot; }

  size_t Remembered() const { return remembered_.size(); }
  bool AllForgotten() const { return open_.empty() && !held_; }

 private:
  bool held_ = false;
  std::vector<std::string> remembered_;
  std::set<int> open_;
};

// The files of a show in a folder made for them, one replacing an old file:
// in place with their bytes once kept, the replaced file gone with no
// hidden name left beside them.
TEST(FileTransaction, KeptPutsEveryFileIntoPlace) {
  TempDir dir;
  fs::create_directories(PathOf(dir.File("a")));
  Put(dir.File("a/kept.txt"), "not ours");
  TRecordingWatch watch;
  {
    TFileTransaction files(&watch);
    files.MakeFolder(dir.File("a/b/c"));
    Put(dir.File("a/b/c/old.txt"), "old bytes");
    files.AddBytes(dir.File("a/b/c/old.txt"), Bytes("new bytes"));
    TAtomicFile& file = files.Create(dir.File("a/b/c/written"));
    TFileTransaction::Write(file, "12", 2);
    TFileTransaction::Write(file, "345", 3);
    TFileTransaction::Close(file);
#ifndef _WIN32
    files.AddLink(dir.File("a/b/c/link"), "/bin/sh");
#endif
    // Nothing is in place before PutIntoPlace.
    EXPECT_EQ(Snapshot(dir.File("a/b/c")).at("old.txt"), "old bytes");
    EXPECT_FALSE(fs::exists(fs::symlink_status(PathOf(dir.File("a/b/c/written")))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(PathOf(dir.File("a/b/c/link")))));
    files.PutIntoPlace();
    files.Keep();
    EXPECT_EQ(files.Paths(), (std::vector<std::string>{dir.File("a/b/c/old.txt"), dir.File("a/b/c/written")
#ifndef _WIN32
                                                        , dir.File("a/b/c/link")
#endif
                                                       }));
  }
  std::map<std::string, std::string> expected = {{"old.txt", "new bytes"}, {"written", "12345"}};
#ifndef _WIN32
  expected["link"] = "-> /bin/sh";
  EXPECT_EQ(watch.Remembered(), 3u);
#endif
  EXPECT_EQ(Snapshot(dir.File("a/b/c")), expected);
  EXPECT_EQ(Snapshot(dir.File("a")).at("kept.txt"), "not ours");
  EXPECT_TRUE(watch.AllForgotten());
}

// A transaction that fails midway, or is dropped before its files are put
// into place, leaves the tree as it found it: files put into place before
// the failure go, a replaced one comes back byte for byte, the temporary
// files and the folders it made go, the folders it found stay.
TEST(FileTransaction, TakenBackWhenItGoesUnkept) {
  struct Case {
    const char* what;
    bool oldFile;     // "first" is there before and gets replaced
    bool inTheWay;    // a folder is where "second" goes: placing fails
  };
  for (const Case& c : {Case{"dropped before placing", true, false}, Case{"fails on a new show", false, true},
                        Case{"fails over an old show", true, true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string folder = dir.File("found/made/");
    fs::create_directories(PathOf(dir.File("found")));
    if (c.oldFile || c.inTheWay) fs::create_directories(PathOf(folder));
    if (c.oldFile) Put(folder + "first", "old first");
    if (c.inTheWay) fs::create_directories(PathOf(folder + "second/inside"));
    const bool madeByUs = !fs::exists(PathOf(folder));
    const auto before = Snapshot(dir.Path());
    TRecordingWatch watch;
    {
      TFileTransaction files(&watch);
      files.MakeFolder(folder + "deeper");
      files.AddBytes(folder + "first", Bytes("new first"));
      files.AddBytes(folder + "second", Bytes("new second"));
      files.AddBytes(folder + "deeper/third", Bytes("new third"));
      if (c.inTheWay) {
        try {
          files.PutIntoPlace();
          ADD_FAILURE() << "placed";
        } catch (const EFileStep& e) {
          EXPECT_EQ(std::string(e.what()),
                    folder + "second: cannot put into place: a folder of that name is in the way");
          EXPECT_EQ(e.Path(), folder + "second");
        }
        // The first file is in place until the transaction goes.
        std::vector<uint8_t> now;
        EXPECT_EQ(ReadWholeFile(folder + "first", now), 0);
        EXPECT_EQ(std::string(now.begin(), now.end()), "new first");
      }
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);
    EXPECT_EQ(fs::exists(PathOf(folder)), !madeByUs);
    EXPECT_TRUE(watch.AllForgotten());
  }
}

// Folders it cannot make name the folder and the reason; a file where the
// folder should be is refused as no folder.
TEST(FileTransaction, FolderRefusals) {
  TempDir dir;
  Put(dir.File("file"), "a file");
  struct Case {
    std::string folder, path, step;
    bool reason;
  };
  for (const Case& c : {Case{dir.File("file"), dir.File("file"), "not a folder", false},
                        Case{dir.File("file") + "/", dir.File("file"), "not a folder", false},
                        Case{dir.File("file/sub/"), dir.File("file/sub"), "cannot create the folder", true}}) {
    SCOPED_TRACE(c.folder);
    const auto before = Snapshot(dir.Path());
    try {
      TFileTransaction files;
      files.MakeFolder(c.folder);
      ADD_FAILURE() << "made";
    } catch (const EFileStep& e) {
      EXPECT_EQ(e.Path(), c.path);
      EXPECT_EQ(e.Step(), c.step);
      EXPECT_EQ(!e.Reason().empty(), c.reason) << e.what();
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);
  }
}

// Temporary names are hidden names beside the file, tried afresh while
// taken, and given up after a hundred tries.
TEST(MakeUnderTemporaryName, RetriesTakenNamesThenGivesUp) {
  std::set<std::string> tried;
  std::string name;
  const auto takenTwice = [&](const std::string& n) {
    tried.insert(n);
    return tried.size() < 3 ? EEXIST : 0;
  };
  EXPECT_EQ(MakeUnderTemporaryName("dir/show.epi", takenTwice, name), 0);
  EXPECT_EQ(tried.size(), 3u);
  EXPECT_TRUE(tried.count(name));
  for (const std::string& n : tried) {
    EXPECT_EQ(n.rfind("dir/.show.epi.", 0), 0u) << n;
    EXPECT_EQ(n.size(), std::string("dir/.show.epi.").size() + 6) << n;
  }

  int calls = 0;
  EXPECT_EQ(MakeUnderTemporaryName("x", [&](const std::string&) { return ++calls, EEXIST; }, name), EEXIST);
  EXPECT_EQ(calls, 100);
  EXPECT_EQ(MakeUnderTemporaryName("x", [](const std::string&) { return EACCES; }, name), EACCES);
}

}  // namespace
}  // namespace show
