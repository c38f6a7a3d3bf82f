// The registry on Windows: keys and values land in the system registry under
// the real root keys, path rules hold as on every system, and deleting a key
// never reaches beside or above it. Each test works below a key of its own
// under HKEY_CURRENT_USER (or HKEY_LOCAL_MACHINE) and removes it afterwards.
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

// The system's root handles, named outside the namespace whose HKEY is a
// number.
static const ::HKEY kSystemCurrentUser = HKEY_CURRENT_USER;
static const ::HKEY kSystemLocalMachine = HKEY_LOCAL_MACHINE;

namespace show {
namespace {

constexpr uint32_t kCurrentUser = 0x80000001u;
constexpr uint32_t kLocalMachine = 0x80000002u;

// The key's values as the system reads them; empty when it is missing.
std::string SystemValue(::HKEY root, const std::string& key, const std::string& name) {
  char data[512] = {};
  DWORD size = sizeof data - 1, type = 0;
  ::HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(no key)";
  const LONG r = RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS) return "(no value)";
  return type == REG_SZ ? std::string(data) : "(not REG_SZ)";
}

bool SystemKeyExists(::HKEY root, const std::string& key) {
  ::HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

class Win32RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = "Software\\showsaver-tests\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    RegDeleteTreeA(kSystemCurrentUser, base_.c_str());
  }
  void TearDown() override {
    RegDeleteTreeA(kSystemCurrentUser, base_.c_str());
    RegDeleteTreeA(kSystemCurrentUser, "Software\\showsaver-tests");
  }
  std::string base_;
};

TEST_F(Win32RegistryTest, KeysAndValuesAreTheSystemsUnderTheRealRoot) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), kCurrentUser);
  ASSERT_TRUE(reg.OpenKey(base_ + "/Uninstall\\My Show", true));
  EXPECT_EQ(reg.CurrentPath(), "Software/showsaver-tests/" + std::string("KeysAndValuesAreTheSystemsUnderTheRealRoot") +
                                   "/Uninstall/My Show");
  // UTF-8 here, the characters themselves in the system: its ANSI view
  // shows them in the code page.
  const std::string text = "C:\\Shows\\showuninst.exe \"My Show\" \xC3\xA9t\xC3\xA9";
  reg.WriteString("UninstallString", text);
  reg.WriteString("Empty", "");
  EXPECT_EQ(SystemValue(kSystemCurrentUser, base_ + "\\Uninstall\\My Show", "UninstallString"),
            "C:\\Shows\\showuninst.exe \"My Show\" \xE9t\xE9");
  EXPECT_EQ(reg.ReadString("UninstallString"), text);
  EXPECT_TRUE(reg.ValueExists("Empty"));
  EXPECT_EQ(reg.ReadString("Empty"), "");
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_FALSE(reg.ValueExists("Missing"));

  // A value the system wrote reads back; REG_DWORD is no text.
  ::HKEY k;
  ASSERT_EQ(RegOpenKeyExA(kSystemCurrentUser, (base_ + "\\Uninstall\\My Show").c_str(), 0, KEY_SET_VALUE, &k),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExA(k, "NoModify", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegSetValueExA(k, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>("Show"), 5);
  RegCloseKey(k);
  EXPECT_EQ(reg.ReadString("DisplayName"), "Show");
  EXPECT_EQ(reg.ReadString("NoModify"), "");

  EXPECT_TRUE(reg.DeleteValue("Empty"));
  EXPECT_FALSE(reg.ValueExists("Empty"));
  EXPECT_FALSE(reg.DeleteValue("Empty"));
}

TEST_F(Win32RegistryTest, LocalMachineIsTheRealLocalMachine) {
  TRegistry reg;
  reg.SetRootKey(kLocalMachine);
  ASSERT_TRUE(reg.OpenKey(base_, true));
  reg.WriteString("Where", "machine");
  EXPECT_EQ(SystemValue(kSystemLocalMachine, base_, "Where"), "machine");
  EXPECT_FALSE(SystemKeyExists(kSystemCurrentUser, base_));
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey(base_));
  EXPECT_FALSE(SystemKeyExists(kSystemLocalMachine, base_));
  RegDeleteTreeA(kSystemLocalMachine, "Software\\showsaver-tests");

  // A number that names no root key opens nothing.
  reg.SetRootKey(0x80000009u);
  EXPECT_FALSE(reg.OpenKey("Software", false));
  EXPECT_FALSE(reg.KeyExists("Software"));
}

TEST_F(Win32RegistryTest, OpenKeyCreatesOnlyWhenAllowedAndResolvesRelativePaths) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(base_ + "/A", false));
  EXPECT_FALSE(reg.HasCurrentKey());
  ASSERT_TRUE(reg.OpenKey(base_ + "/A", true));
  // Relative to the open key, case as the system compares it.
  ASSERT_TRUE(reg.OpenKey("B//C", true));
  EXPECT_TRUE(SystemKeyExists(kSystemCurrentUser, base_ + "\\A\\B\\C"));
  EXPECT_TRUE(reg.OpenKey("\\" + base_ + "\\a", false));
  EXPECT_TRUE(reg.KeyExists("b\\c"));
  // A missing key or a refused path leaves the previous key open.
  const std::string before = reg.CurrentPath();
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  for (const char* refused : {"..", "B/../..", ".", "B/./C"}) {
    EXPECT_FALSE(reg.OpenKey(refused, true)) << refused;
    EXPECT_FALSE(reg.KeyExists(refused)) << refused;
  }
  EXPECT_EQ(reg.CurrentPath(), before);
  EXPECT_FALSE(SystemKeyExists(kSystemCurrentUser, base_ + "\\A\\Missing"));
}

TEST_F(Win32RegistryTest, DeleteKeyRemovesEverythingBelowButNothingBesideOrAbove) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(base_ + "/Uninstall/Show/Deep/Deeper", true));
  reg.WriteString("V", "1");
  ASSERT_TRUE(reg.OpenKey("/" + base_ + "/Uninstall/Show", false));
  reg.WriteString("DisplayName", "Show");
  ASSERT_TRUE(reg.OpenKey("/" + base_ + "/Uninstall/Other", true));
  reg.WriteString("DisplayName", "Other");
  ASSERT_TRUE(reg.OpenKey("/" + base_ + "/Uninstall", false));

  // Never the open key itself, its parents or the root.
  for (const char* refused : {"", "/", "..", "Show/..", "."}) EXPECT_FALSE(reg.DeleteKey(refused)) << refused;
  EXPECT_FALSE(reg.DeleteKey("Missing"));

  EXPECT_TRUE(reg.DeleteKey("Show"));
  EXPECT_FALSE(SystemKeyExists(kSystemCurrentUser, base_ + "\\Uninstall\\Show"));
  EXPECT_TRUE(SystemKeyExists(kSystemCurrentUser, base_ + "\\Uninstall"));
  EXPECT_EQ(SystemValue(kSystemCurrentUser, base_ + "\\Uninstall\\Other", "DisplayName"), "Other");
  EXPECT_FALSE(reg.DeleteKey("Show"));
}

TEST_F(Win32RegistryTest, ValueNamesAreSinglePlainNames) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(base_, true));
  for (const std::string& name : std::initializer_list<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)}) {
    EXPECT_THROW(reg.WriteString(name, "x"), ERegistryException) << name;
    EXPECT_FALSE(reg.ValueExists(name)) << name;
    EXPECT_EQ(reg.ReadString(name), "") << name;
    EXPECT_FALSE(reg.DeleteValue(name)) << name;
  }
  // The error names the value.
  try {
    reg.WriteString("a/b", "x");
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'a/b'");
  }
  // No key of that name was made on the way.
  EXPECT_FALSE(SystemKeyExists(kSystemCurrentUser, base_ + "\\a"));
}

}  // namespace
}  // namespace show
