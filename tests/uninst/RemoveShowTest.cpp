// Removal of a show's files beside the program and of its uninstall entry.
#include "showuninst/RemoveShow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "showuninst/BaInstall.h"
#include "tests/uninst/UninstTestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

// A program folder "app" with the program in it, a folder "other" beside it,
// and a registry in "data" with the uninstall entries of Show and Other.
class RemoveShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(app_);
    fs::create_directories(tmp_.File("other"));
    WriteFile(app_ + "/showuninst", "program");
    AddEntry("Show");
    fs::create_directories(Entry("Show") + "/Sub/Deeper");
    WriteFile(Entry("Show") + "/Sub/Deeper/Value", "x");
    AddEntry("Other");
  }

  void AddEntry(const std::string& name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(UninstallKey + name, true));
    reg.WriteString("DisplayName", name);
    reg.WriteString("UninstallString", app_ + "/showuninst \"" + name + "\"");
  }

  std::string Entry(const std::string& name) const {
    return tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/") + UninstallKey + name;
  }
  bool HasEntry(const std::string& name) const { return fs::is_directory(Entry(name)); }
  bool Exists(const std::string& path) const {
    return fs::exists(fs::symlink_status(tmp_.File(path)));
  }

  // Runs the removal as the program started with these arguments would.
  void Run(std::vector<const char*> args) {
    args.insert(args.begin(), "showuninst");
    SetExeName((app_ + "/showuninst").c_str());
    SetCommandLine(static_cast<int>(args.size()), args.data());
    RemoveShowFiles();
  }

  TempDir tmp_;
  std::string app_ = tmp_.File("app");
  ScopedEnv xdg_{"XDG_DATA_HOME", tmp_.File("data").c_str()};
};

TEST_F(RemoveShowTest, DeletesEveryFileOfTheShowAndItsEntry) {
  for (const char* name : {"Show.scr", "Show.epc", "Show.epi", "Show.mp3", "Show.scr.bak", "Show.",
                           "ShowX.scr", "show.scr", "Show", "XShow.scr", ".Show.x", "Other.scr"})
    WriteFile(app_ + "/" + name, name);
  fs::create_directories(app_ + "/Show.d");
  WriteFile(app_ + "/Show.d/Show.scr", "in a subfolder");
  WriteFile(tmp_.File("other/Show.scr"), "elsewhere");
  WriteFile(tmp_.File("other/target.txt"), "target");
  fs::create_symlink(tmp_.File("other/target.txt"), app_ + "/Show.lnk");
  fs::create_directory_symlink(tmp_.File("other"), app_ + "/Show.dirlink");
  fs::create_symlink(tmp_.File("other/gone"), app_ + "/Show.dangling");

  Run({"Show"});

  for (const char* gone : {"Show.scr", "Show.epc", "Show.epi", "Show.mp3", "Show.scr.bak", "Show.",
                           "Show.lnk", "Show.dirlink", "Show.dangling"})
    EXPECT_FALSE(Exists("app/" + std::string(gone))) << gone;
  for (const char* kept : {"app/ShowX.scr", "app/show.scr", "app/Show", "app/XShow.scr",
                           "app/.Show.x", "app/Other.scr", "app/showuninst", "app/Show.d/Show.scr",
                           "other/Show.scr", "other/target.txt"})
    EXPECT_TRUE(Exists(kept)) << kept;
  EXPECT_TRUE(fs::is_directory(app_ + "/Show.d"));
  EXPECT_FALSE(HasEntry("Show"));
  EXPECT_TRUE(HasEntry("Other"));
}

TEST_F(RemoveShowTest, EntryGoesWithItsSubkeysAlsoWhenNoFileMatches) {
  WriteFile(app_ + "/ShowX.scr", "x");
  Run({"Show"});
  EXPECT_FALSE(HasEntry("Show"));
  EXPECT_TRUE(HasEntry("Other"));
  EXPECT_TRUE(Exists("app/ShowX.scr"));
  // A show that is gone already is no error.
  Run({"Show"});
  EXPECT_TRUE(HasEntry("Other"));
}

TEST_F(RemoveShowTest, AQuotedNameWithBlanksIsOneArgument) {
  AddEntry("My Show");
  AddEntry("My");
  for (const char* name : {"My Show.scr", "My Show.epc", "My.scr", "Show.scr"})
    WriteFile(app_ + "/" + name, name);
  Run({"My Show"});
  EXPECT_FALSE(Exists("app/My Show.scr"));
  EXPECT_FALSE(Exists("app/My Show.epc"));
  EXPECT_TRUE(Exists("app/My.scr"));
  EXPECT_TRUE(Exists("app/Show.scr"));
  EXPECT_FALSE(HasEntry("My Show"));
  EXPECT_TRUE(HasEntry("My"));
  EXPECT_TRUE(HasEntry("Show"));
}

// A wrong argument count and names that would reach beyond the show's own
// files and entry remove nothing at all.
TEST_F(RemoveShowTest, WrongArgumentsAndUnsafeNamesRemoveNothing) {
  AddEntry("My");
  for (const char* name : {"Show.scr", "My.scr", "x.scr", "..scr", "[S]how.scr", "*.scr"})
    WriteFile(app_ + "/" + name, name);
  WriteFile(tmp_.File("other/Show.scr"), "elsewhere");
  fs::create_directories(tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/Software/Run/Show"));
  const auto before = Snapshot(tmp_.Path());

  const std::vector<std::vector<const char*>> cases = {
      {},                 // no argument
      {"My", "Show"},     // a name with a blank that was not quoted
      {"Show", "Show"},
      {""},               // every file beginning with "." and the uninstall key
      {"*"},              // every file with a dot, the program included
      {"?how"}, {"Sh*"}, {"[S]how"}, {"[S"},
      {"."}, {".."}, {"..Show"}, {"Show.."},
      {"../other/Show"}, {"../Run/Show"}, {"other/Show"}, {"/"}, {"Show/"},
      {"..\\Run\\Show"}, {"Run\\Show"},
  };
  for (const auto& args : cases) {
    Run(args);
    EXPECT_EQ(Snapshot(tmp_.Path()), before) << (args.empty() ? "(none)" : args[0]);
  }
}

// On this system a hidden file is one whose name begins with '.'; only a show
// name that begins with '.' can match one, and such files stay.
TEST_F(RemoveShowTest, HiddenFilesStayEvenWhenTheyMatch) {
  AddEntry(".Show");
  WriteFile(app_ + "/.Show.scr", "hidden");
  EXPECT_TRUE(CollectShowFiles(app_ + "/", ".Show").empty());
  Run({".Show"});
  EXPECT_TRUE(Exists("app/.Show.scr"));
  EXPECT_FALSE(HasEntry(".Show"));
}

TEST(SafeShowNameTest, AcceptsOrdinaryNames) {
  for (const char* name : {"Show", "My Show", "Show.v2", "Ünïcödé", "a-b_c (1)", "Show]", ".Show"})
    EXPECT_TRUE(IsSafeShowName(name)) << name;
}

}  // namespace
}  // namespace show
