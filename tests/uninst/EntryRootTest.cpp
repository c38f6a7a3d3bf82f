// Which uninstall entry is the show's: the user's first, then the
// machine's, each only when it belongs to the uninstaller's own folder; the
// removal takes that one and leaves an entry of the name for another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "showuninst/BaInstall.h"
#include "showuninst/RemoveShow.h"
#include "tests/support/Skips.h"
#include "tests/uninst/UninstTestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// An entry of the show "Show": none, one naming no folder (as showpack
// --register writes it), one naming the uninstaller's folder, or one naming
// another folder.
enum TEntry { None, NoFolder, ThisFolder, OtherFolder };

class EntryRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(app_);
    WriteFile(app_ + "/showuninst", "program");
  }

  void Add(HKEY root, TEntry entry) {
    if (entry == None) return;
    TRegistry reg;
    reg.SetRootKey(root);
    ASSERT_TRUE(reg.OpenKey(std::string(UninstallKey) + "Show", true));
    reg.WriteString(InstalledFilesValue, RootKeyName(root) + ".extra\n");
    if (entry == ThisFolder) reg.WriteString("InstallLocation", app_);
    if (entry == OtherFolder) reg.WriteString("InstallLocation", tmp_.File("elsewhere"));
  }
  bool Has(HKEY root) {
    TRegistry reg;
    reg.SetRootKey(root);
    return reg.KeyExists(std::string(UninstallKey) + "Show");
  }

  TempDir tmp_;
  std::string app_ = tmp_.File("app");
  ScopedEnv xdg_{"XDG_DATA_HOME", tmp_.File("data").c_str()};
};

TEST_F(EntryRootTest, TheUsersEntryFirstThenTheMachinesForThisFolderOnly) {
  struct Case {
    TEntry user, machine;
    bool found;
    HKEY root;  // where the show's entry is, when found
  };
  const Case cases[] = {
      {None, NoFolder, true, HKEY_LOCAL_MACHINE},
      {None, ThisFolder, true, HKEY_LOCAL_MACHINE},
      {ThisFolder, None, true, HKEY_CURRENT_USER},
      {NoFolder, NoFolder, true, HKEY_CURRENT_USER},
      {ThisFolder, ThisFolder, true, HKEY_CURRENT_USER},
      {OtherFolder, ThisFolder, true, HKEY_LOCAL_MACHINE},
      {OtherFolder, NoFolder, true, HKEY_LOCAL_MACHINE},
      {ThisFolder, OtherFolder, true, HKEY_CURRENT_USER},
      {OtherFolder, OtherFolder, false, HKEY_LOCAL_MACHINE},
  };
  SetExeName((app_ + "/showuninst").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "user " << c.user << ", machine " << c.machine);
    fs::remove_all(tmp_.File("data"));
    Add(HKEY_CURRENT_USER, c.user);
    Add(HKEY_LOCAL_MACHINE, c.machine);
    WriteFile(app_ + "/HKEY_CURRENT_USER.extra", "x");
    WriteFile(app_ + "/HKEY_LOCAL_MACHINE.extra", "x");

    EXPECT_EQ(UninstallEntryExists("Show"), c.found);
    EXPECT_EQ(UninstallEntryRoot("Show"), c.root);
    EXPECT_EQ(RecordedFiles("Show"),
              c.found ? std::vector<std::string>{RootKeyName(c.root) + ".extra"} : std::vector<std::string>{});
    EXPECT_EQ(UninstallEntryPath("Show"), KeyLocation(c.root, std::string(UninstallKey) + "Show"));

    // The removal takes the show's entry and the file it records; the other
    // entry and its file stay.
    const char* args[] = {"showuninst", "Show"};
    SetCommandLine(2, args);
    const TRemovalReport report = RemoveShowFiles();
    EXPECT_EQ(report.ExitCode(), c.found ? 0 : 2) << report.Text();
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      const TEntry entry = root == HKEY_CURRENT_USER ? c.user : c.machine;
      const bool removed = c.found && root == c.root;
      EXPECT_EQ(Has(root), entry != None && !removed) << RootKeyName(root);
      EXPECT_EQ(fs::exists(app_ + "/" + RootKeyName(root) + ".extra"), !removed) << RootKeyName(root);
    }
  }
}

// The machine's entry needs more rights only where this process cannot open
// it for writing or make a file in the folder: the user's never does.
TEST_F(EntryRootTest, MoreRightsOnlyForTheMachinesEntryWhereTheProcessLacksThem) {
  SetExeName((app_ + "/showuninst").c_str());
  EXPECT_FALSE(RemovalNeedsMoreRights("Show", app_ + "/"));
  Add(HKEY_CURRENT_USER, ThisFolder);
  const test::ScopedImmutable locked(app_);
  if (!locked.Set()) SHOW_SKIP_OR_FAIL("the file system cannot lock a folder (it takes root and a file system with immutable files)");
  EXPECT_FALSE(RemovalNeedsMoreRights("Show", app_ + "/"));
  fs::remove_all(tmp_.File("data"));
  Add(HKEY_LOCAL_MACHINE, NoFolder);
  EXPECT_TRUE(RemovalNeedsMoreRights("Show", app_ + "/"));
  EXPECT_FALSE(RemovalNeedsMoreRights("Show", tmp_.File("")));
}

}  // namespace
}  // namespace show
