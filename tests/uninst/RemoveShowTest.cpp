// Removal of a show's files beside the program and of its uninstall entry.
#include "showuninst/RemoveShow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "showuninst/BaInstall.h"
#include "tests/support/Skips.h"
#include "tests/uninst/UninstTestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScopedImmutable;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

std::string Reason(int err) { return std::strerror(err); }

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

  // NAME.epc in the program's folder, naming the sound extension ext.
  void WriteSettings(const std::string& name, const char* ext) {
    TSaverSettings settings = ZeroSettings();
    std::memcpy(settings.SoundExt, ext, std::min(std::strlen(ext), sizeof settings.SoundExt));
    SaveSettingsFile(app_ + "/" + name + ".epc", settings);
  }
  void RecordFiles(const std::string& name, const std::string& files) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(UninstallKey + name, true));
    reg.WriteString(InstalledFilesValue, files);
  }

  std::string Entry(const std::string& name) const {
    return tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/") + UninstallKey + name;
  }
  bool HasEntry(const std::string& name) const { return fs::is_directory(Entry(name)); }
  bool Exists(const std::string& path) const {
    return fs::exists(fs::symlink_status(tmp_.File(path)));
  }

  // Runs the removal as the program started with these arguments would.
  TRemovalReport Run(std::vector<const char*> args, const TDeleteFile& deleteFile = DeleteShowFile) {
    args.insert(args.begin(), "showuninst");
    SetExeName((app_ + "/showuninst").c_str());
    SetCommandLine(static_cast<int>(args.size()), args.data());
    return RemoveShowFiles(deleteFile);
  }

  // The names in the program's folder.
  std::set<std::string> AppFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(app_)) names.insert(e.path().filename().string());
    return names;
  }

  TempDir tmp_;
  std::string app_ = tmp_.File("app");
  ScopedEnv xdg_{"XDG_DATA_HOME", tmp_.File("data").c_str()};
};

// The show's own files go; what the user keeps beside them under the same
// name (a description, a photograph, a backup) stays.
TEST_F(RemoveShowTest, DeletesTheShowsFilesAndEntryAndLeavesTheUsersOwn) {
  WriteSettings("Show", ".mp3");
  for (const char* name : {"Show.scr", "Show.epi", "Show.mp3", "Show.mid", "Show.json", "Show.jpg", "Show.scr.bak",
                           "Show.", "ShowX.scr", "show.scr", "Show", "XShow.scr", ".Show.x", "Other.scr"})
    WriteFile(app_ + "/" + name, name);
  fs::create_directories(app_ + "/Show.d");
  WriteFile(tmp_.File("other/target.epi"), "target");
  fs::create_symlink(tmp_.File("other/target.epi"), app_ + "/Show.epi.lnk");
  fs::remove(app_ + "/Show.epi");
  fs::create_symlink(tmp_.File("other/target.epi"), app_ + "/Show.epi");

  Run({"Show"});

  for (const char* gone : {"Show.scr", "Show.epc", "Show.epi", "Show.mp3"})
    EXPECT_FALSE(Exists("app/" + std::string(gone))) << gone;
  for (const char* kept : {"app/Show.mid", "app/Show.json", "app/Show.jpg", "app/Show.scr.bak", "app/Show.",
                           "app/ShowX.scr", "app/show.scr", "app/Show", "app/XShow.scr", "app/.Show.x",
                           "app/Other.scr", "app/showuninst", "app/Show.epi.lnk", "other/target.epi"})
    EXPECT_TRUE(Exists(kept)) << kept;
  EXPECT_TRUE(fs::is_directory(app_ + "/Show.d"));
  EXPECT_FALSE(HasEntry("Show"));
  EXPECT_TRUE(HasEntry("Other"));
}

// The sound file is the one the settings file names; an extension that would
// leave the folder or name a hidden file names none.
TEST_F(RemoveShowTest, TheSoundFileIsTheOneTheSettingsName) {
  struct Case {
    const char* ext;
    const char* sound;  // the file that goes, or nullptr
  };
  for (const Case& c : {Case{".wav", "Show.wav"}, Case{".MID", "Show.MID"}, Case{"", nullptr}, Case{".", nullptr},
                        Case{"./x", nullptr}, Case{"/../x", nullptr}, Case{"x.mp3", nullptr}}) {
    WriteSettings("Show", c.ext);
    for (const char* name : {"Show.wav", "Show.MID", "Show.", "Showx.mp3"}) WriteFile(app_ + "/" + name, name);
    WriteFile(tmp_.File("x"), "outside");
    const std::vector<std::string> expected =
        c.sound ? std::vector<std::string>{"Show.epc", c.sound} : std::vector<std::string>{"Show.epc"};
    EXPECT_EQ(CollectShowFiles(app_ + "/", "Show"), expected)
        << "extension \"" << c.ext << "\"";
  }
  // A settings file that is too short for the field, or unreadable, names no sound.
  WriteFile(app_ + "/Show.epc", "short");
  EXPECT_EQ(CollectShowFiles(app_ + "/", "Show"), std::vector<std::string>{"Show.epc"});
}

// Files the installer recorded in the entry go too, but never a path outside
// the folder or a hidden file, and the uninstaller only when no other show
// still needs it.
TEST_F(RemoveShowTest, RecordedFilesGoAndTheUninstallerOnlyWithTheLastShow) {
  RecordFiles("Show", "Show.scr\nShow.epc\nShow.extra\n../other/target.txt\n.hidden\n/etc/x\nshowuninst\n");
  for (const char* name : {"Show.scr", "Show.epc", "Show.extra", ".hidden", "Other.scr"})
    WriteFile(app_ + "/" + name, name);
  WriteFile(tmp_.File("other/target.txt"), "target");
  EXPECT_EQ(CollectShowFiles(app_ + "/", "Show", RecordedFiles("Show")),
            (std::vector<std::string>{"Show.scr", "Show.epc", "Show.extra"}));

  fs::remove(app_ + "/Other.scr");
  Run({"Show"});
  for (const char* gone : {"Show.scr", "Show.epc", "Show.extra", "showuninst"})
    EXPECT_FALSE(Exists("app/" + std::string(gone))) << gone;
  EXPECT_TRUE(Exists("app/.hidden"));
  EXPECT_TRUE(Exists("other/target.txt"));
}

// The keys above the removed entry go while they are empty, up to the
// registry's own folder; a key with anything left in it stays.
TEST_F(RemoveShowTest, EmptyKeysAboveTheEntryGoWithIt) {
  Run({"Other"});
  EXPECT_TRUE(fs::is_directory(tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/") + UninstallKey));
  Run({"Show"});
  EXPECT_FALSE(fs::exists(tmp_.File("data/showsaver")));
  EXPECT_TRUE(fs::is_directory(tmp_.File("data")));

  AddEntry("Show");
  WriteFile(tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/Software/Vendor"), "value");
  Run({"Show"});
  EXPECT_FALSE(fs::exists(tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/Software/Microsoft")));
  EXPECT_TRUE(fs::exists(tmp_.File("data/showsaver/HKEY_LOCAL_MACHINE/Software/Vendor")));
}

TEST_F(RemoveShowTest, EntryGoesWithItsSubkeysAlsoWhenNoFileMatches) {
  WriteFile(app_ + "/ShowX.scr", "x");
  const TRemovalReport report = Run({"Show"});
  EXPECT_EQ(report.ExitCode(), 0);
  EXPECT_EQ(report.Text(), "");
  EXPECT_FALSE(HasEntry("Show"));
  EXPECT_TRUE(HasEntry("Other"));
  EXPECT_TRUE(Exists("app/ShowX.scr"));
}

// Files without an entry are a show; a name with neither files nor an entry
// (a show removed already, a name mistyped) is said to be none, and touches
// nothing.
TEST_F(RemoveShowTest, ANameWithNeitherFilesNorEntryIsReportedAsNoShow) {
  WriteFile(app_ + "/Loose.scr", "x");
  EXPECT_EQ(Run({"Loose"}).ExitCode(), 0);
  EXPECT_FALSE(Exists("app/Loose.scr"));

  WriteFile(app_ + "/ShowX.scr", "x");
  WriteFile(app_ + "/Loose.json", "the user's");
  for (const char* name : {"Loose", "show", "ShowX.scr"}) {
    const auto before = Snapshot(tmp_.Path());
    const TRemovalReport report = Run({name});
    EXPECT_EQ(report.Outcome, TRemovalReport::roNothingToRemove) << name;
    EXPECT_EQ(report.ExitCode(), 2) << name;
    EXPECT_EQ(report.Text(), "Nothing to remove: there is no show named \"" + std::string(name) +
                                 "\" here:\nno file of it in " + app_ + "/ and no uninstall entry.");
    EXPECT_EQ(Snapshot(tmp_.Path()), before) << name;
  }
}

// A file that cannot be deleted stays and is named with the system's reason;
// the uninstall entry and the uninstaller stay with it, so that the user can
// remove the show again. The uninstaller's own failure holds nothing back,
// and a file that someone else deleted meanwhile counts as removed.
TEST_F(RemoveShowTest, FilesThatCannotBeDeletedAreReportedAndKeepTheEntry) {
  constexpr int kGoneMeanwhile = -1;
  const std::string kStays = "Its uninstall entry stays, so that you can remove the show again once the files can "
                             "be deleted.";
  struct Case {
    const char* what;
    std::map<std::string, int> failing;  // file -> errno of its deletion
    std::set<std::string> stay;          // of the show's files and the uninstaller
    bool entryStays;
    int exitCode;
    std::vector<std::string> lines;  // of the report, the folder in place of @
  };
  const Case cases[] = {
      {"the container in use", {{"Show.epi", EBUSY}}, {"Show.epi", "showuninst"}, true, 1,
       {"The show \"Show\" could not be removed completely. This file stays:", "@Show.epi: " + Reason(EBUSY), kStays}},
      {"two files without rights", {{"Show.mp3", EACCES}, {"Show.scr", EPERM}},
       {"Show.scr", "Show.mp3", "showuninst"}, true, 1,
       {"The show \"Show\" could not be removed completely. These files stay:", "@Show.scr: " + Reason(EPERM),
        "@Show.mp3: " + Reason(EACCES), kStays}},
      {"the uninstaller", {{"showuninst", EACCES}}, {"showuninst"}, false, 1,
       {"The show \"Show\" could not be removed completely. This file stays:", "@showuninst: " + Reason(EACCES),
        "The rest of the show and its uninstall entry are removed: delete that file by hand."}},
      {"a file gone meanwhile", {{"Show.epi", kGoneMeanwhile}}, {}, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddEntry("Show");
    RecordFiles("Show", "Show.scr\nShow.epc\nShow.epi\nShow.mp3\nshowuninst\n");
    WriteSettings("Show", ".mp3");
    for (const char* name : {"Show.scr", "Show.epi", "Show.mp3", "Show.json", "showuninst"})
      WriteFile(app_ + "/" + name, name);
    std::vector<std::string> tried;
    const TRemovalReport report = Run({"Show"}, [&](const std::string& path) {
      const std::string file = ExtractFileName(path);
      tried.push_back(file);
      const auto it = c.failing.find(file);
      if (it == c.failing.end()) return DeleteShowFile(path);
      if (it->second != kGoneMeanwhile) return it->second;
      fs::remove(path);
      return DeleteShowFile(path);
    });

    std::set<std::string> expected = c.stay;
    expected.insert("Show.json");  // the user's own
    EXPECT_EQ(AppFiles(), expected);
    EXPECT_EQ(HasEntry("Show"), c.entryStays);
    EXPECT_EQ(report.ExitCode(), c.exitCode);
    std::vector<std::string> lines;
    for (std::string line : c.lines) {
      if (line[0] == '@') line = app_ + "/" + line.substr(1);
      lines.push_back(line);
    }
    std::vector<std::string> shown;
    std::istringstream text(report.Text());
    for (std::string line; std::getline(text, line);) shown.push_back(line);
    EXPECT_EQ(shown, lines);
    // Every file of the show was tried once, the uninstaller last, and only
    // when nothing else stayed.
    const bool keepSelf = c.stay.count("showuninst") && !c.failing.count("showuninst");
    EXPECT_EQ(tried.back() == "showuninst", !keepSelf);
    EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size());
  }
}

// The system's own refusal, without a stand-in for the deletion: an
// immutable file cannot be deleted, not even by root.
TEST_F(RemoveShowTest, AFileTheSystemWillNotDeleteIsNamedWithTheSystemsReason) {
  for (const char* name : {"Show.scr", "Show.epi"}) WriteFile(app_ + "/" + name, name);
  ScopedImmutable locked(app_ + "/Show.epi");
  if (!locked.Set()) SHOW_SKIP_OR_FAIL("no immutable files here (they need root and a file system that has them)");
  const TRemovalReport report = Run({"Show"});
  EXPECT_EQ(report.ExitCode(), 1);
  ASSERT_EQ(report.Failures.size(), 1u);
  EXPECT_EQ(report.Failures[0].Path, app_ + "/Show.epi");
  EXPECT_EQ(report.Failures[0].Reason, Reason(EPERM));
  EXPECT_FALSE(Exists("app/Show.scr"));
  EXPECT_TRUE(Exists("app/Show.epi"));
  EXPECT_TRUE(fs::exists(Entry("Show") + "/Sub/Deeper/Value"));  // the whole entry stays

  // A folder that took a file's place is no file to delete.
  fs::create_directories(app_ + "/Show.scr/x");
  EXPECT_EQ(DeleteShowFile(app_ + "/Show.scr"), EISDIR);
  EXPECT_EQ(DeleteShowFile(app_ + "/Show.nothing"), ENOENT);
}

// All files went, but the entry could not: it is named, and the exit code
// says that something stays.
TEST_F(RemoveShowTest, AnEntryThatCannotBeRemovedIsReported) {
  WriteFile(app_ + "/Show.scr", "x");
  ScopedImmutable locked(Entry("Show"));  // its values cannot go
  if (!locked.Set()) SHOW_SKIP_OR_FAIL("no immutable folders here (they need root and a file system that has them)");
  const TRemovalReport report = Run({"Show"});
  EXPECT_FALSE(Exists("app/Show.scr"));
  EXPECT_TRUE(HasEntry("Show"));
  EXPECT_TRUE(report.EntryFailed);
  EXPECT_EQ(report.ExitCode(), 1);
  EXPECT_EQ(report.Text(), "The show \"Show\" could not be removed completely.\nIts uninstall entry could not be "
                           "removed: " + Entry("Show"));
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
    const TRemovalReport report = Run(args);
    EXPECT_EQ(Snapshot(tmp_.Path()), before) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(report.ExitCode(), 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(report.Outcome,
              args.size() == 1 ? TRemovalReport::roNotAShowName : TRemovalReport::roWrongArguments);
  }
  EXPECT_EQ(Run({}).Text(),
            "Nothing removed: showuninst takes the show's name as its only argument.\n"
            "Quote a name with blanks: showuninst \"My Show\"");
  EXPECT_EQ(Run({"Sh*"}).Text(), "Nothing removed: \"Sh*\" is not a show's name.\nA show's name is not empty or "
                                 "\".\" and holds no \"/\", \"\\\", \"..\", \"*\", \"?\" or \"[\".");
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
