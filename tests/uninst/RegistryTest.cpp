// The folder-tree registry: where keys and values lie, and that deleting a
// key never reaches outside the key it names.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/uninst/UninstTestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

// Reads the whole file as bytes, so a comparison sees every byte the registry wrote, a trailing
// newline included.
std::string Text(const std::string& path) {
  const auto bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Each test gets its own registry folder in a fresh temporary directory; hklm_ is the folder that
// keys under HKEY_LOCAL_MACHINE map to, and neither is made here, so a test sees what the registry
// itself creates.
class RegistryTest : public ::testing::Test {
 protected:
  TempDir tmp_;
  std::string folder_ = tmp_.File("showsaver");
  std::string hklm_ = folder_ + "/HKEY_LOCAL_MACHINE";
};

// HOME is pinned so that every fallback case gives one known path; a trailing slash on
// XDG_DATA_HOME gives the same folder as none.
TEST(RegistryFolderTest, FollowsXdgDataHomeOrFallsBackToHome) {
  ScopedEnv home("HOME", "/home/someone");
  struct Case {
    const char* xdg;
    const char* expected;
  } cases[] = {
      {"/data/x", "/data/x/showsaver"},
      {"/data/x/", "/data/x/showsaver"},
      {nullptr, "/home/someone/.local/share/showsaver"},
      {"", "/home/someone/.local/share/showsaver"},
      // A relative value is invalid and ignored.
      {"relative/dir", "/home/someone/.local/share/showsaver"},
  };
  for (const Case& c : cases) {
    // A null value stands for the variable being unset, as the "(unset)" in the failure message
    // shows, and each case restores the variable when it ends.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(RegistryFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(RegistryTest, ValuesAreFilesInKeyFolders) {
  TRegistry reg(folder_);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The key path is given with backslashes, as on Windows; CurrentPath and the folders on disk use
  // slashes, one folder per key component.
  ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My Show", true));
  EXPECT_EQ(reg.CurrentPath(), "Software/Microsoft/Windows/CurrentVersion/Uninstall/My Show");
  reg.WriteString("DisplayName", "My Show (screen saver)");
  reg.WriteString("UninstallString", "/opt/shows/showuninst \"My Show\"\n");

  const std::string key = hklm_ + "/Software/Microsoft/Windows/CurrentVersion/Uninstall/My Show";
  EXPECT_EQ(Text(key + "/DisplayName"), "My Show (screen saver)");
  EXPECT_EQ(Text(key + "/UninstallString"), "/opt/shows/showuninst \"My Show\"\n");
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(key), fs::directory_iterator()), 2);

  // Overwritten whole, read back as written, empty when missing.
  reg.WriteString("DisplayName", "Short");
  EXPECT_EQ(reg.ReadString("DisplayName"), "Short");
  EXPECT_TRUE(reg.ValueExists("DisplayName"));
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_FALSE(reg.ValueExists("Missing"));
  // An installer's file is read as it is.
  WriteFile(key + "/Publisher", "Someone");
  EXPECT_EQ(reg.ReadString("Publisher"), "Someone");
}

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAllowedAndResolvesRelativePaths) {
  TRegistry reg(folder_);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Opening a missing key without leave to create fails and makes no folder, not even the first
  // component.
  EXPECT_FALSE(reg.OpenKey("Software/A", false));
  EXPECT_FALSE(fs::exists(hklm_ + "/Software"));
  // A trailing separator is accepted and makes every missing component down to "A".
  ASSERT_TRUE(reg.OpenKey("Software/A/", true));
  EXPECT_TRUE(fs::is_directory(hklm_ + "/Software/A"));
  // Relative to the open key; a leading separator starts at the root.
  ASSERT_TRUE(reg.OpenKey("B", true));
  EXPECT_EQ(reg.CurrentPath(), "Software/A/B");
  // A leading separator resets to the root, so "\\Software" opens "Software" and not
  // "Software/A/B/Software".
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_EQ(reg.CurrentPath(), "Software");
  EXPECT_TRUE(reg.KeyExists("A/B"));
  // A refused path leaves the open key as it was.
  EXPECT_FALSE(reg.OpenKey("..", true));
  // This path first goes into an existing key and only then climbs above the root, so the refusal
  // covers climbing anywhere in the path, not just at its start.
  EXPECT_FALSE(reg.OpenKey("A/../../x", true));
  EXPECT_EQ(reg.CurrentPath(), "Software");
  EXPECT_FALSE(fs::exists(folder_ + "/x"));
  // Another root is another folder; the open key is closed.
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.KeyExists("Software"));
}

// The snapshots of "outside" taken before and after the deletions show that nothing reached
// through a link was changed or removed.
TEST_F(RegistryTest, DeleteKeyRemovesEverythingBelowButNothingBeside) {
  const std::string un = hklm_ + "/Software/Uninstall";
  const std::string outside = tmp_.File("outside");
  fs::create_directories(un + "/Show/Sub/Deeper");
  fs::create_directories(un + "/Other");
  fs::create_directories(outside + "/kept");
  WriteFile(un + "/Show/DisplayName", "Show");
  WriteFile(un + "/Show/Sub/Deeper/Value", "x");
  WriteFile(un + "/Other/DisplayName", "Other");
  WriteFile(un + "/Value", "of the uninstall key");
  WriteFile(outside + "/kept/file", "data");
  // Links inside the doomed key lead outside; only the links go.
  fs::create_directory_symlink(outside, un + "/Show/Sub/LinkToDir");
  fs::create_symlink(outside + "/kept/file", un + "/Show/LinkToFile");
  // A key that is itself a link is removed as a link.
  fs::create_directory_symlink(outside, un + "/Linked");

  TRegistry reg(folder_);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software/Uninstall/", false));
  const auto outsideBefore = Snapshot(outside);
  EXPECT_TRUE(reg.DeleteKey("Show"));
  EXPECT_TRUE(reg.DeleteKey("Linked"));
  EXPECT_FALSE(fs::exists(un + "/Show"));
  // symlink_status looks at the link itself, so a dangling link left behind would still count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(un + "/Linked")));
  EXPECT_EQ(Snapshot(outside), outsideBefore);
  EXPECT_EQ(Text(un + "/Other/DisplayName"), "Other");
  EXPECT_EQ(Text(un + "/Value"), "of the uninstall key");
  // A missing key and a value are no keys.
  EXPECT_FALSE(reg.DeleteKey("Show"));
  EXPECT_FALSE(reg.DeleteKey("Value"));
  // The refused call leaves the value file itself in place.
  EXPECT_TRUE(fs::exists(un + "/Value"));
}

// Every path here is empty, a bare separator, or holds a "." or ".." component, even "./Show" and
// "Show/./x", which would resolve inside the key; each is refused, and a snapshot of the whole
// temporary directory after each call shows that nothing at all went.
TEST_F(RegistryTest, DeleteKeyRefusesPathsThatAreNotBelowTheOpenKey) {
  const std::string un = hklm_ + "/Software/Uninstall";
  fs::create_directories(un + "/Show");
  fs::create_directories(hklm_ + "/Software/Run");
  WriteFile(tmp_.File("sibling"), "x");
  TRegistry reg(folder_);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software/Uninstall", false));
  const auto before = Snapshot(tmp_.Path());
  for (const char* key : {"", "/", "\\", "//", ".", "..", "../Run", "Show/..", "Show/../..",
                          "./Show", "..\\..\\..", "/..", "Show/./x"}) {
    EXPECT_FALSE(reg.DeleteKey(key)) << key;
    EXPECT_EQ(Snapshot(tmp_.Path()), before) << key;
  }
}

// "Sub" is an existing subkey folder, so a value name that matches a subkey is refused like a
// path; reading gives an empty string and deleting gives false, without a throw.
TEST_F(RegistryTest, ValueNamesAreSinglePlainNames) {
  TRegistry reg(folder_);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software/Uninstall/Show", true));
  fs::create_directories(hklm_ + "/Software/Uninstall/Show/Sub");
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "../x", "Sub"}) {
    EXPECT_THROW(reg.WriteString(name, "x"), ERegistryException) << name;
    EXPECT_EQ(reg.ReadString(name), "") << name;
    EXPECT_FALSE(reg.DeleteValue(name)) << name;
  }
  // Shows that writing "../x" did not put a file into the parent key.
  EXPECT_FALSE(fs::exists(hklm_ + "/Software/Uninstall/x"));
  EXPECT_TRUE(fs::is_directory(hklm_ + "/Software/Uninstall/Show/Sub"));
  // The throw itself is checked above; this only checks the text of the message.
  try {
    reg.WriteString("a/b", "x");
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'a/b'");
  }
}

}  // namespace
}  // namespace show
