// The uninstaller's removal on Windows: the show's files beside the program
// go, hidden and system files, folders and the user's own files stay, and
// the uninstall entry goes from the system registry with its subkeys.
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "showuninst/BaInstall.h"
#include "showuninst/RemoveShow.h"
#include "tests/support/TestSupport.h"

// After the registry header, whose root key names the system's macros would
// replace.
#include <windows.h>

#include "platform/win32/Errno.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace show {
namespace {

namespace fs = std::filesystem;

const std::string kShow = "Win32RemoveShowTest";

class Win32RemoveShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TSaverSettings s = ZeroSettings();
    std::memcpy(s.SoundExt, ".mid", 4);
    SaveSettingsFile(dir.File(kShow + ".epc"), s);
    for (const std::string& name :
         {kShow + ".scr", kShow + ".epi", kShow + ".mid", kShow + "X.scr", kShow + ".json", std::string(UninstallerName)})
      test::WriteFile(dir.File(name), name);
    SetExeName(dir.File(UninstallerName).c_str());
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_ROOT);
    ASSERT_TRUE(reg.OpenKey(std::string(UninstallKey) + kShow + "/Sub", true));
    reg.WriteString("DisplayName", kShow);
    ASSERT_TRUE(reg.OpenKey("/" + std::string(UninstallKey) + kShow + "Other", true));
  }
  void TearDown() override {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_ROOT);
    reg.OpenKey(UninstallKey, false);
    reg.DeleteKey(kShow);
    reg.DeleteKey(kShow + "Other");
  }

  static bool KeyExists(const std::string& name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_ROOT);
    return reg.KeyExists(std::string(UninstallKey) + name);
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
    return names;
  }

  TRemovalReport Run(std::vector<const char*> args) {
    args.insert(args.begin(), "showuninst.exe");
    SetCommandLine(static_cast<int>(args.size()), args.data());
    return RemoveShowFiles();
  }

  static constexpr uint32_t HKEY_LOCAL_MACHINE_ROOT = 0x80000002u;
  test::TempDir dir;
};

TEST_F(Win32RemoveShowTest, RemovesTheShowsFilesAndEntryButNotTheOthers) {
  // The system compares names without regard to case.
  fs::rename(dir.File(kShow + ".epi"), dir.File(kShow + ".EPI"));
  EXPECT_EQ(Run({kShow.c_str()}).ExitCode(), 0);
  // The uninstaller stays while another show's program lies beside it.
  EXPECT_EQ(Files(), (std::set<std::string>{kShow + "X.scr", kShow + ".json", std::string(UninstallerName)}));
  EXPECT_FALSE(KeyExists(kShow));
  EXPECT_TRUE(KeyExists(kShow + "Other"));
}

// A read-only file is one the system will not delete: it stays, is named
// with the reason, and keeps the uninstall entry. Once it can go, the show
// goes, and then there is nothing left to remove.
TEST_F(Win32RemoveShowTest, AReadOnlyFileIsReportedAndKeepsTheEntryUntilItCanGo) {
  const std::string epi = dir.File(kShow + ".epi");
  ASSERT_TRUE(SetFileAttributesA(epi.c_str(), FILE_ATTRIBUTE_READONLY));
  const TRemovalReport report = Run({kShow.c_str()});
  EXPECT_EQ(report.ExitCode(), 1);
  ASSERT_EQ(report.Failures.size(), 1u);
  EXPECT_EQ(report.Failures[0].Path, epi);
  // The system's own words for the code the deletion met.
  EXPECT_EQ(report.Failures[0].Reason, SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_NE(report.Text().find("\n" + epi + ": " + SystemErrorText(ERROR_ACCESS_DENIED) + "\nIts uninstall entry stays"),
            std::string::npos)
      << report.Text();
  EXPECT_EQ(Files(), (std::set<std::string>{kShow + ".epi", kShow + "X.scr", kShow + ".json",
                                            std::string(UninstallerName)}));
  EXPECT_TRUE(KeyExists(kShow + "/Sub"));

  SetFileAttributesA(epi.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Run({kShow.c_str()}).ExitCode(), 0);
  EXPECT_FALSE(fs::exists(epi));
  EXPECT_FALSE(KeyExists(kShow));
  const TRemovalReport again = Run({kShow.c_str()});
  EXPECT_EQ(again.Outcome, TRemovalReport::roNothingToRemove);
  EXPECT_EQ(again.ExitCode(), 2);
}

TEST_F(Win32RemoveShowTest, HiddenAndSystemFilesAndFoldersStay) {
  SetFileAttributesA(dir.File(kShow + ".epi").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(dir.File(kShow + ".mid").c_str(), FILE_ATTRIBUTE_SYSTEM);
  fs::remove(dir.File(kShow + ".scr"));
  fs::create_directory(dir.File(kShow + ".scr"));
  const auto names = CollectShowFiles(dir.Path() + "\\", kShow);
  EXPECT_EQ(names, (std::vector<std::string>{kShow + ".epc"}));
}

TEST_F(Win32RemoveShowTest, WrongArgumentsAndUnsafeNamesRemoveNothing) {
  const auto before = Files();
  const std::string drive = "C:" + kShow, stream = kShow + ":x";
  for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
           {}, {kShow.c_str(), "more"}, {drive.c_str()}, {stream.c_str()}, {"*"}, {"..\\x"}}) {
    EXPECT_EQ(Run(args).ExitCode(), 2) << args.size();
    EXPECT_EQ(Files(), before) << args.size();
    EXPECT_TRUE(KeyExists(kShow + "/Sub")) << args.size();
  }
  EXPECT_FALSE(IsSafeShowName("a:b"));
}

}  // namespace
}  // namespace show
