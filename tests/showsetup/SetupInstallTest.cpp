// The install steps of a setup over the folder tree that stands in for the
// registry on Linux: the files and every value of the entry, under either
// root; a show of the same name kept unless replacing was agreed; a run
// that fails takes back all it did; and showuninst removes what it wrote.
#include "tools/showsetup/SetupInstall.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "showuninst/RemoveShow.h"
#include "tests/support/Skips.h"
#include "tests/uninst/UninstTestSupport.h"
#include "tools/showsetup/SetupPayload.h"

namespace show::setup {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

std::string Text(const std::string& path) {
  const auto bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A setup program made by the writer and read back, kept for its bytes.
class TSetupProgram {
 public:
  TSetupProgram(const TempDir& tmp, const std::string& name, const std::string& version) {
    const std::string in = tmp.File("in-" + name + "/");
    fs::create_directories(in);
    WriteFile(in + "stub.exe", "MZ stub");
    std::vector<TSetupSource> sources;
    for (const auto& [file, content] : std::vector<std::pair<std::string, std::string>>{
             {name + ".scr", "MZ saver " + version},
             {name + ".epc", "settings " + version},
             {name + ".epi", std::string(3000, 'p') + version},
             {name + ".mp3", "tune " + version},
             {"showuninst.exe", "MZ uninstaller"}}) {
      WriteFile(in + file, content);
      sources.push_back({file, in + file});
    }
    WriteSetupProgram(in + "stub.exe",
                      {name, name + " \xE2\x80\x93 Fr\xC3\xBChling", "Orvik & Co", "http://example.org/" + name, version},
                      sources, in + "setup.exe");
    bytes_ = ReadFile(in + "setup.exe");
    payload_ = ReadSetupPayload(bytes_);
  }
  const TSetupPayload& Payload() const { return payload_; }

 private:
  std::vector<unsigned char> bytes_;
  TSetupPayload payload_;
};

class SetupInstallTest : public ::testing::Test {
 protected:
  std::string Value(HKEY root, const std::string& name, const std::string& value) {
    TRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKey(EntryKey(name), false)) return "(no entry)";
    return reg.ValueExists(value) ? reg.ReadString(value) : "(no value)";
  }
  std::set<std::string> Everything() { return Snapshot(tmp_.Path()); }

  TempDir tmp_;
  ScopedEnv xdg_{"XDG_DATA_HOME", tmp_.File("data").c_str()};
  std::string folder_ = tmp_.File("Programs/Screen Savers/");
  TSetupProgram demo_{tmp_, "Demo", "1.0"};
};

// The folder is made; every file lands with its bytes, the program under
// NAME.scr; the entry goes under the root asked for, and nowhere else.
TEST_F(SetupInstallTest, WritesTheFilesAndEveryValueOfTheEntryUnderTheRootAskedFor) {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE(RootKeyName(root));
    TempDir where;
    const std::string folder = where.File("Screen Savers/");
    EXPECT_EQ(InstallShow(demo_.Payload(), {folder, root}, false), folder + "Demo.scr");

    for (const TSetupFile& f : demo_.Payload().Files)
      EXPECT_EQ(ReadFile(folder + f.Name), std::vector<unsigned char>(f.Bytes.begin(), f.Bytes.end())) << f.Name;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Demo.scr", "Demo.epc", "Demo.epi", "Demo.mp3", "showuninst.exe"}));

    const std::vector<std::pair<std::string, std::string>> values = {
        {"DisplayName", "Demo \xE2\x80\x93 Fr\xC3\xBChling"},
        {"Publisher", "Orvik & Co"},
        {"URLInfoAbout", "http://example.org/Demo"},
        {"DisplayVersion", "1.0"},
        {"DisplayIcon", folder + "Demo.scr,0"},
        // 12 + 12 + 3003 + 8 + 14 bytes
        {"EstimatedSize", "3"},
        {"NoModify", "1"},
        {"NoRepair", "1"},
        {"InstallLocation", where.File("Screen Savers")},
        {"UninstallString", "\"" + folder + "showuninst.exe\" \"Demo\""},
        {InstalledFilesValue, "Demo.scr\nDemo.epc\nDemo.epi\nDemo.mp3\nshowuninst.exe\n"},
    };
    for (const auto& [value, expected] : values) EXPECT_EQ(Value(root, "Demo", value), expected) << value;
    const HKEY other = root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_EQ(Value(other, "Demo", "DisplayName"), "(no entry)");
    TRegistry reg;
    reg.SetRootKey(root);
    reg.DeleteKey(EntryKey("Demo"));
  }
}

TEST_F(SetupInstallTest, EstimatedSizeRoundsUpToWholeKilobytes) {
  TSetupPayload p;
  const std::vector<uint8_t> kb(1024), one(1);
  EXPECT_EQ(EstimatedSizeKb(p), 0u);
  p.Files = {{"a", kb}};
  EXPECT_EQ(EstimatedSizeKb(p), 1u);
  p.Files.push_back({"b", one});
  EXPECT_EQ(EstimatedSizeKb(p), 2u);
}

// A show of the name, by its program or by its entry, stays as it is
// unless the caller agreed to replace it; then the new one takes its place.
TEST_F(SetupInstallTest, AShowOfTheNameStaysUnlessReplacingWasAgreed) {
  struct Case {
    const char* what;
    bool program, entry;
  };
  for (const Case& c : {Case{"its program", true, false}, Case{"its entry", false, true}}) {
    SCOPED_TRACE(c.what);
    TempDir where;
    ScopedEnv xdg("XDG_DATA_HOME", where.File("data").c_str());
    const std::string folder = where.File("savers/");
    fs::create_directories(folder);
    if (c.program) WriteFile(folder + "Demo.scr", "the old show");
    if (c.entry) {
      TRegistry reg;
      reg.SetRootKey(HKEY_CURRENT_USER);
      ASSERT_TRUE(reg.OpenKey(EntryKey("Demo"), true));
      reg.WriteString("DisplayName", "Old");
    }
    const auto before = Snapshot(where.Path());
    try {
      InstallShow(demo_.Payload(), {folder, HKEY_CURRENT_USER}, false);
      ADD_FAILURE() << "installed over it";
    } catch (const EShowExists& e) {
      EXPECT_EQ(std::string(e.what()), "A show named \"Demo\" is installed in " + where.File("savers") + " already.");
    }
    EXPECT_EQ(Snapshot(where.Path()), before);
    // Under the other root the entry is another show's.
    if (c.entry) {
      EXPECT_NO_THROW(InstallShow(demo_.Payload(), {where.File("all/"), HKEY_LOCAL_MACHINE}, false));
    }

    InstallShow(demo_.Payload(), {folder, HKEY_CURRENT_USER}, true);
    EXPECT_EQ(Text(folder + "Demo.scr"), "MZ saver 1.0");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Demo", "DisplayName"), "Demo \xE2\x80\x93 Fr\xC3\xBChling");
  }
}

// A file that cannot be put into place (a folder of its name is in the way)
// ends the run: the files before it, the folders it made and the temporary
// files go; a show it was replacing gets its files back byte for byte.
TEST_F(SetupInstallTest, AFileThatCannotBePutIntoPlaceTakesBackTheRun) {
  struct Case {
    const char* what;
    bool oldShow;
  };
  for (const Case& c : {Case{"a new show", false}, Case{"over an old show", true}}) {
    SCOPED_TRACE(c.what);
    TempDir where;
    ScopedEnv xdg("XDG_DATA_HOME", where.File("data").c_str());
    const std::string folder = where.File("savers/");
    fs::create_directories(folder + "Demo.epi/in the way");
    if (c.oldShow) {
      for (const char* name : {"Demo.scr", "Demo.epc", "Demo.mp3", "showuninst.exe", "mine.txt"})
        WriteFile(folder + name, std::string("old ") + name);
      TRegistry reg;
      reg.SetRootKey(HKEY_CURRENT_USER);
      ASSERT_TRUE(reg.OpenKey(EntryKey("Demo"), true));
      reg.WriteString("DisplayName", "Old");
    }
    const auto before = Snapshot(where.Path());
    try {
      InstallShow(demo_.Payload(), {folder, HKEY_CURRENT_USER}, c.oldShow);
      ADD_FAILURE() << "installed";
    } catch (const EInstallFailed& e) {
      EXPECT_EQ(std::string(e.what()).rfind(folder + "Demo.epi: cannot put into place: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(Snapshot(where.Path()), before);
  }
}

// An entry that cannot be made or completed ends the run after the files are
// in place: they go again with the folders made for them, a new entry goes,
// and a replaced one gets its texts back.
TEST_F(SetupInstallTest, AnEntryThatCannotBeWrittenTakesBackTheRun) {
  const std::string uninstall = tmp_.File("data/showsaver/HKEY_CURRENT_USER/") + UninstallKey;
  {
    // A file where the uninstall key would be.
    fs::create_directories(fs::path(uninstall).parent_path().parent_path());
    WriteFile(uninstall.substr(0, uninstall.size() - 1), "in the way");
    const auto before = Everything();
    try {
      InstallShow(demo_.Payload(), {folder_, HKEY_CURRENT_USER}, false);
      ADD_FAILURE() << "installed";
    } catch (const EInstallFailed& e) {
      EXPECT_EQ(std::string(e.what()),
                tmp_.File("data/showsaver/HKEY_CURRENT_USER/") + EntryKey("Demo") + ": cannot create the uninstall entry");
    }
    EXPECT_EQ(Everything(), before);
    EXPECT_FALSE(fs::exists(tmp_.File("Programs")));
    fs::remove(uninstall.substr(0, uninstall.size() - 1));
  }
  {
    // An old entry whose last value cannot be written (a key of its name is
    // in the way), the show's old files beside it.
    fs::create_directories(folder_);
    WriteFile(folder_ + "Demo.scr", "old program");
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(EntryKey("Demo"), true));
    reg.WriteString("DisplayName", "Old");
    reg.WriteString("Publisher", "Old Company");
    ASSERT_TRUE(reg.OpenKey("/" + EntryKey("Demo") + "/" + InstalledFilesValue, true));
    const auto before = Everything();
    try {
      InstallShow(demo_.Payload(), {folder_, HKEY_CURRENT_USER}, true);
      ADD_FAILURE() << "installed";
    } catch (const EInstallFailed& e) {
      EXPECT_EQ(std::string(e.what()), uninstall + "Demo: Failed to set data for 'InstalledFiles'");
    }
    EXPECT_EQ(Everything(), before);
  }
}

// Two shows in one folder share its uninstaller: the second setup leaves the
// same file as it is. showuninst then finds each show's entry under the
// user's root and removes that show's files and entry and nothing else.
TEST_F(SetupInstallTest, ShowsShareTheFoldersUninstallerAndShowuninstRemovesWhatTheSetupWrote) {
  InstallShow(demo_.Payload(), {folder_, HKEY_CURRENT_USER}, false);
  const ino_t uninstaller = Inode(folder_ + "showuninst.exe");
  const TSetupProgram other(tmp_, "Other", "2.0");
  InstallShow(other.Payload(), {folder_, HKEY_CURRENT_USER}, false);
  EXPECT_EQ(Inode(folder_ + "showuninst.exe"), uninstaller);
  EXPECT_EQ(Text(folder_ + "Demo.scr"), "MZ saver 1.0");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Other", "DisplayVersion"), "2.0");
  WriteFile(folder_ + "Demo.json", "the user's own");

  // As showuninst started from the folder with the name; on Linux the
  // uninstaller's own name is "showuninst", so the file of the setup goes
  // as one it recorded.
  const char* args[] = {"showuninst", "Demo"};
  SetExeName((folder_ + "showuninst").c_str());
  SetCommandLine(2, args);
  EXPECT_EQ(RemoveShowFiles().ExitCode(), 0);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder_)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Demo.json", "Other.scr", "Other.epc", "Other.epi", "Other.mp3"}));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Demo", "DisplayName"), "(no entry)");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Other", "DisplayName"), "Other \xE2\x80\x93 Fr\xC3\xBChling");
}

// The rights to install: a folder that takes new files (or, while missing,
// the folder above it) and a registry that takes the entry.
TEST_F(SetupInstallTest, MayInstallWhereTheFolderTakesFiles) {
  EXPECT_TRUE(MayInstall({folder_, HKEY_LOCAL_MACHINE}));
  fs::create_directories(folder_);
  EXPECT_TRUE(MayInstall({folder_, HKEY_CURRENT_USER}));
  EXPECT_TRUE(fs::is_empty(folder_)) << "the probe stayed";
  const test::ScopedImmutable locked(folder_);
  if (!locked.Set()) SHOW_SKIP_OR_FAIL("the file system cannot lock a folder (it takes root and a file system with immutable files)");
  EXPECT_FALSE(MayInstall({folder_, HKEY_CURRENT_USER}));
}

// A folder's name the entry's command cannot quote is refused before
// anything is written.
TEST_F(SetupInstallTest, AFolderWithAQuoteIsRefused) {
  const auto before = Everything();
  EXPECT_THROW(InstallShow(demo_.Payload(), {tmp_.File("a\"b/"), HKEY_CURRENT_USER}, false), EInstallFailed);
  EXPECT_EQ(Everything(), before);
}

// The replace question says when the user's own settings go: the
// installed NAME.epc differs from the setup's.
TEST_F(SetupInstallTest, SettingsChangedOnlyWhenTheInstalledSettingsDifferFromTheSetups) {
  const TInstallPlace place{folder_, HKEY_CURRENT_USER};
  EXPECT_FALSE(SettingsChanged(demo_.Payload(), place)) << "nothing installed";
  InstallShow(demo_.Payload(), place, false);
  EXPECT_FALSE(SettingsChanged(demo_.Payload(), place)) << "as installed";
  WriteFile(folder_ + "Demo.epc", "settings 1.1");
  EXPECT_TRUE(SettingsChanged(demo_.Payload(), place));
  WriteFile(folder_ + "Demo.epc", "settings 1.0 and more");
  EXPECT_TRUE(SettingsChanged(demo_.Payload(), place));
  fs::remove(folder_ + "Demo.epc");
  EXPECT_FALSE(SettingsChanged(demo_.Payload(), place)) << "none there";
}

// Beside a copy for the other users, the entry's DisplayName says whom it
// is for, and the other entry gets its own mark once: the two differ in
// the list of installed programs.
TEST_F(SetupInstallTest, TwoCopiesOfAShowHaveEntriesThatDiffer) {
  TempDir all;
  InstallShow(demo_.Payload(), {folder_, HKEY_CURRENT_USER}, false);
  InstallShow(demo_.Payload(), {all.File("Windows/"), HKEY_LOCAL_MACHINE}, false, kForEveryoneSuffix);
  EXPECT_TRUE(MarkDisplayName(HKEY_CURRENT_USER, "Demo", kJustForMeSuffix));
  EXPECT_TRUE(MarkDisplayName(HKEY_CURRENT_USER, "Demo", kJustForMeSuffix));  // not twice
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, "Demo", "DisplayName"), "Demo \xE2\x80\x93 Fr\xC3\xBChling (for everyone)");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Demo", "DisplayName"), "Demo \xE2\x80\x93 Fr\xC3\xBChling (just for me)");
  EXPECT_FALSE(MarkDisplayName(HKEY_CURRENT_USER, "Other", kJustForMeSuffix)) << "no such entry";
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Other", "DisplayName"), "(no entry)");
}

}  // namespace
}  // namespace show::setup
