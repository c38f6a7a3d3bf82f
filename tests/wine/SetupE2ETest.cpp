// A show's setup program under Wine, in a Wine prefix of its own made for
// this run: NAME-setup.exe, made by `showpack build --setup` with the win64
// programs, installs silently for the user and for
// everyone, refuses a second installation without /replace and a damaged
// setup, and installs from its dialog on Enter. The installed show runs,
// the registry holds its entry and the screen-saver choice, and the
// installed showuninst.exe takes away what the setup wrote, itself and the
// folder included, and nothing of the user's.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Skips.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"
#include "tests/support/X11Requests.h"
#include "tests/wine/WineKit.h"
#include "tools/showsetup/SetupInstall.h"
#include "tools/showsetup/SetupPayload.h"

namespace show {
namespace {

namespace fs = std::filesystem;
namespace kit = test::kit;
using namespace std::chrono_literals;
using test::Capture;
using test::Process;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WindowManager;

constexpr int kScreenW = 640, kScreenH = 480;
const std::string kEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
const std::string kTitle = "Install Demo Show";

class WineSetupE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    display_ = XOpenDisplay(nullptr);
    work_ = new TempDir;
    prefix_ = work_->File("prefix");
    ASSERT_EQ(kit::Shell("'" SHOW_SOURCE_DIR "/scripts/wine-prefix.sh' " + ShellQuote(prefix_)), 0);
    // The show and its setup as showpack makes them, with the Windows
    // programs of the win64 build; the setup must carry exactly these.
    kit::BuildShow(*work_, "Demo");  // the description and its pictures
    const std::string json = work_->File("Demo.json");
    const std::string setupDir = work_->File("setup/");
    sources_ = {{"Demo.epi", setupDir + "Demo.epi"},
                {"Demo.epc", setupDir + "Demo.epc"},
                {"Demo.scr", test::wine::kWinBin + "/showsaver.scr"},
                {"showuninst.exe", test::wine::kWinBin + "/showuninst.exe"}};
    const std::vector<unsigned char> bytes = ReadFile(json);
    std::string description(bytes.begin(), bytes.end());
    description.replace(description.find(R"("name": "Demo")"), 14, R"("name": "Demo Show")");
    description.insert(description.rfind('}'), R"(, "company": "Orvik", "url": "http://example.org/demo")");
    test::WriteFile(json, description);
    ASSERT_EQ(kit::Shell("'" SHOWPACK_EXE "' build " + ShellQuote(json) + " -o " + ShellQuote(setupDir) +
                         " --saver '" SHOWSAVER_EXE "' --uninstaller '" SHOWUNINST_EXE "' --setup --windows " +
                         ShellQuote(test::wine::kWinBin) + " >/dev/null"),
              0);
    setup_ = setupDir + "Demo-setup.exe";
    userFolder_ = LinuxPath(Echo("%LOCALAPPDATA%")) + "/Programs/Screen Savers";
    windowsFolder_ = LinuxPath(Echo("%WINDIR%"));
    winUserFolder_ = Echo("%LOCALAPPDATA%") + "\\Programs\\Screen Savers";
  }
  static void TearDownTestSuite() {
    Capture(Env() + " wineserver -k 2>/dev/null");
    XCloseDisplay(display_);
    delete work_;
    delete xvfb_;
  }

  // Each test starts without the show.
  void SetUp() override {
    for (const char* root : {"HKCU\\", "HKLM\\"})
      Capture(Wine("reg delete " + ShellQuote(root + kEntry) + " /f >/dev/null 2>&1"));
    Capture(Wine("reg delete 'HKCU\\Control Panel\\Desktop' /v SCRNSAVE.EXE /f >/dev/null 2>&1"));
    std::error_code ec;
    fs::remove_all(userFolder_, ec);
    for (const char* name : {"Demo.scr", "Demo.epc", "Demo.epi", "showuninst.exe"})
      fs::remove(windowsFolder_ + "/" + name, ec);
  }

  static std::string Env() {
    return "WINEPREFIX=" + ShellQuote(prefix_) + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='";
  }
  static std::string Wine(const std::string& args) { return Env() + " wine " + args; }
  // A variable of the Windows environment in the prefix.
  static std::string Echo(const std::string& variable) {
    std::string out = Capture(Wine("cmd /c echo " + variable));
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
    return out;
  }
  static std::string LinuxPath(const std::string& windowsPath) {
    return Capture(Env() + " winepath -u " + ShellQuote(windowsPath) + " 2>/dev/null");
  }

  // A program of the prefix, its standard error into the test's log.
  std::unique_ptr<Process> Start(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<Process>(
        "/usr/bin/wine", all,
        std::vector<std::pair<std::string, std::string>>{
            {"WINEPREFIX", prefix_}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}},
        logs_.File("stderr.txt"));
  }
  // Runs the setup with the arguments and returns its exit code.
  int RunSetup(const std::vector<std::string>& args, const std::string& program = "") {
    auto p = Start(program.empty() ? setup_ : program, args);
    return p->WaitExit(120s, 50ms);
  }
  std::string Stderr() const {
    const std::vector<unsigned char> bytes = ReadFile(logs_.File("stderr.txt"));
    return std::string(bytes.begin(), bytes.end());
  }

  // A value as `reg query` shows it: "REG_SZ text", "REG_DWORD 0x1", or ""
  // when the key or the value is missing.
  static std::string Value(const std::string& key, const std::string& name) {
    int status = 0;
    const std::string out =
        Capture(Wine("reg query " + ShellQuote(key) + " /v " + ShellQuote(name) + " 2>/dev/null"), &status);
    if (status != 0) return "";
    const size_t at = out.find("    " + name + "    ");
    if (at == std::string::npos) return "";
    std::string rest = out.substr(at + name.size() + 8);
    const size_t gap = rest.find("    ");
    if (gap == std::string::npos) return "";
    rest = rest.substr(0, gap) + " " + rest.substr(gap + 4);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
    return rest;
  }
  static bool KeyExists(const std::string& key) {
    int status = -1;
    Capture(Wine("reg query " + ShellQuote(key) + " >/dev/null 2>&1"), &status);
    return status == 0;
  }

  static std::set<std::string> Files(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  // Each file of the setup lies in folder with its bytes.
  static void ExpectInstalled(const std::string& folder) {
    for (const setup::TSetupSource& s : sources_)
      EXPECT_EQ(ReadFile(folder + "/" + s.Name), ReadFile(s.Path)) << s.Name;
  }
  // Every value of the entry under root, for the show in winFolder.
  static void ExpectEntry(const std::string& root, const std::string& winFolder) {
    uint64_t bytes = 0;
    for (const setup::TSetupSource& s : sources_) bytes += fs::file_size(s.Path);
    char size[32];
    std::snprintf(size, sizeof size, "REG_DWORD 0x%llx", static_cast<unsigned long long>((bytes + 1023) / 1024));
    const std::string key = root + kEntry;
    const std::vector<std::pair<std::string, std::string>> values = {
        {"DisplayName", "REG_SZ Demo Show"},
        {"Publisher", "REG_SZ Orvik"},
        {"URLInfoAbout", "REG_SZ http://example.org/demo"},
        {"DisplayVersion", ""},  // a show has no version of its own
        {"DisplayIcon", "REG_SZ " + winFolder + "\\Demo.scr,0"},
        {"EstimatedSize", size},
        {"NoModify", "REG_DWORD 0x1"},
        {"NoRepair", "REG_DWORD 0x1"},
        {"InstallLocation", "REG_SZ " + winFolder},
        {"UninstallString", "REG_SZ \"" + winFolder + "\\showuninst.exe\" \"Demo\""},
        // One name a line (reg shows the lines as they are; the last line
        // end is left out here).
        {"InstalledFiles", "REG_SZ Demo.epi\nDemo.epc\nDemo.scr\nshowuninst.exe"},
    };
    for (const auto& [name, expected] : values) EXPECT_EQ(Value(key, name), expected) << name;
  }

  // Confirms showuninst.exe NAME with Enter, as a user does.
  void Uninstall(const std::string& winFolder, int expectedCode = 0) {
    auto p = Start(winFolder + "\\showuninst.exe", {"Demo"});
    const std::string window = Capture("timeout 60 xdotool search --sync --onlyvisible --name '^Orvik$' | head -n1");
    ASSERT_FALSE(window.empty()) << "showuninst's dialog did not appear";
    std::this_thread::sleep_for(500ms);
    kit::Shell("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key Return");
    EXPECT_EQ(p->WaitExit(60s, 50ms), expectedCode) << Stderr();
  }

  // openbox on the suite's X server, for the tests of what a user sees on
  // a desktop; it ends with the object.
  std::unique_ptr<WindowManager> StartWindowManager() {
    auto wm = std::make_unique<WindowManager>(logs_.File("openbox.log"));
    if (!wm->Ready()) ADD_FAILURE() << wm->Why();
    return wm;
  }
  // The visible window of the title, once it is there; "" after a minute.
  static std::string WaitForWindow(const std::string& title, const std::string& other = "") {
    std::string window;
    kit::WaitFor(
        [&] {
          window = Capture("xdotool search --onlyvisible --name " + ShellQuote("^" + title + "$") +
                           " 2>/dev/null | grep -v '^" + (other.empty() ? std::string("x") : other) +
                           "$' | head -n1");
          return !window.empty();
        },
        60000ms);
    return window;
  }
  // Keys for the window, once it has the focus.
  static void Keys(const std::string& window, const std::string& keys) {
    std::this_thread::sleep_for(500ms);
    kit::Shell("xdotool windowactivate --sync " + window + " 2>/dev/null; xdotool windowfocus --sync " + window +
               " 2>/dev/null; xdotool key " + keys);
  }
  static void SaveScreen(const std::string& name) {
    std::this_thread::sleep_for(500ms);
    kit::Shell("import -window root '" + test::OutputDir() + "/" + name + ".png' 2>/dev/null");
  }
  static void SetValue(const std::string& key, const std::string& name, const std::string& text) {
    ASSERT_EQ(kit::Shell(Wine("reg add " + ShellQuote(key) + " /v " + ShellQuote(name) + " /d " + ShellQuote(text) +
                              " /f >/dev/null 2>&1")),
              0);
  }

  static test::Xvfb* xvfb_;
  static Display* display_;
  static TempDir* work_;
  static std::string prefix_, setup_, userFolder_, windowsFolder_, winUserFolder_;
  static std::vector<setup::TSetupSource> sources_;
  TempDir logs_;
};

test::Xvfb* WineSetupE2E::xvfb_ = nullptr;
Display* WineSetupE2E::display_ = nullptr;
TempDir* WineSetupE2E::work_ = nullptr;
std::string WineSetupE2E::prefix_, WineSetupE2E::setup_, WineSetupE2E::userFolder_, WineSetupE2E::windowsFolder_,
    WineSetupE2E::winUserFolder_;
std::vector<setup::TSetupSource> WineSetupE2E::sources_;

// /S /select for the user: the files in %LOCALAPPDATA%\Programs\Screen
// Savers, the entry under HKEY_CURRENT_USER, the show as the screen saver;
// the installed NAME.scr shows its first slide and its settings dialog
// opens on its values; showuninst.exe removes the
// show, its entry and itself, and keeps the user's own file; without one
// the folder goes too.
TEST_F(WineSetupE2E, SilentForTheUserSelectsItAndShowuninstTakesItAway) {
  ASSERT_EQ(RunSetup({"/S", "/select"}), setup::seInstalled) << Stderr();
  EXPECT_EQ(Stderr(), "");
  EXPECT_EQ(Files(userFolder_), (std::set<std::string>{"Demo.scr", "Demo.epc", "Demo.epi", "showuninst.exe"}));
  ExpectInstalled(userFolder_);
  ExpectEntry("HKCU\\", winUserFolder_);
  EXPECT_FALSE(KeyExists("HKLM\\" + kEntry));

  const std::string saver = Value("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE");
  ASSERT_EQ(saver.rfind("REG_SZ ", 0), 0u) << saver;
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(LinuxPath(saver.substr(7)), userFolder_ + "/Demo.scr", ec)) << saver;
  EXPECT_EQ(Value("HKCU\\Control Panel\\Desktop", "ScreenSaveActive"), "REG_SZ 1");

  {
    auto shown = Start(winUserFolder_ + "\\Demo.scr", {"/s"});
    EXPECT_TRUE(kit::WaitFor(
        [&] { return kit::ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH); }, 60000ms))
        << "the installed show did not show its first slide";
    kit::Shell("import -window root '" + test::OutputDir() + "/wine-setup-installed-show.png' 2>/dev/null");
    kit::Shell("xdotool key space");
    EXPECT_EQ(shown->WaitExit(20s, 50ms), 0);
  }

  {
    // The settings dialog opens on the installed show's values: OK writes
    // them back as they were, into a new file put in place.
    struct stat before {};
    ASSERT_EQ(::stat((userFolder_ + "/Demo.epc").c_str(), &before), 0);
    auto settings = Start(winUserFolder_ + "\\Demo.scr", {"/c"});
    const std::string dialog =
        Capture("timeout 60 xdotool search --sync --onlyvisible --name '^Screen Saver Settings$' | head -n1");
    ASSERT_FALSE(dialog.empty()) << "the settings dialog did not appear";
    std::this_thread::sleep_for(500ms);
    kit::Shell("xdotool windowfocus --sync " + dialog + " 2>/dev/null; xdotool key Return");
    EXPECT_EQ(settings->WaitExit(60s, 50ms), 0);
    struct stat after {};
    ASSERT_EQ(::stat((userFolder_ + "/Demo.epc").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "OK saved nothing";
    ExpectInstalled(userFolder_);
  }

  test::WriteFile(userFolder_ + "/notes.txt", "the user's own");
  ASSERT_NO_FATAL_FAILURE(Uninstall(winUserFolder_));
  EXPECT_EQ(Files(userFolder_), (std::set<std::string>{"notes.txt"}));
  EXPECT_FALSE(KeyExists("HKCU\\" + kEntry));

  fs::remove(userFolder_ + "/notes.txt");
  ASSERT_EQ(RunSetup({"/S"}), setup::seInstalled) << Stderr();
  ASSERT_NO_FATAL_FAILURE(Uninstall(winUserFolder_));
  EXPECT_FALSE(fs::exists(userFolder_)) << "the empty folder stayed";
  EXPECT_TRUE(fs::is_directory(fs::path(userFolder_).parent_path()));
}

// /S /allusers: the files in %WINDIR%, the entry under HKEY_LOCAL_MACHINE. A
// second run without /replace leaves the installed show as it is (a file
// changed since stays changed) and says why on stderr with its own code;
// /replace puts the setup's files back. showuninst.exe takes it away again.
TEST_F(WineSetupE2E, ForEveryoneIntoTheWindowsFolderAndNotTwiceWithoutReplace) {
  const std::string winWindows = Echo("%WINDIR%");
  ASSERT_EQ(RunSetup({"/S", "/allusers"}), setup::seInstalled) << Stderr();
  ExpectInstalled(windowsFolder_);
  ExpectEntry("HKLM\\", winWindows);
  EXPECT_FALSE(KeyExists("HKCU\\" + kEntry));
  EXPECT_EQ(Value("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE").find("Demo"), std::string::npos);

  test::WriteFile(windowsFolder_ + "/Demo.epc", "changed");
  EXPECT_EQ(RunSetup({"/S", "/allusers"}), setup::seShowExists);
  EXPECT_EQ(Stderr(), "showsetup: A show named \"Demo\" is installed in " + winWindows +
                          " already. Add /replace to replace it.\r\n");
  EXPECT_EQ(ReadFile(windowsFolder_ + "/Demo.epc"), (std::vector<unsigned char>{'c', 'h', 'a', 'n', 'g', 'e', 'd'}));
  ASSERT_EQ(RunSetup({"/S", "/allusers", "/replace"}), setup::seInstalled) << Stderr();
  ExpectInstalled(windowsFolder_);

  ASSERT_NO_FATAL_FAILURE(Uninstall(winWindows));
  for (const setup::TSetupSource& s : sources_) EXPECT_FALSE(fs::exists(windowsFolder_ + "/" + s.Name)) << s.Name;
  EXPECT_FALSE(KeyExists("HKLM\\" + kEntry));
  EXPECT_TRUE(fs::is_directory(windowsFolder_));
}

// A cut setup and an unknown option: the codes of their own, one line on
// stderr, and nothing written.
TEST_F(WineSetupE2E, ADamagedSetupAndAWrongOptionWriteNothing) {
  std::vector<unsigned char> bytes = ReadFile(setup_);
  bytes.resize(bytes.size() - 100);
  const std::string cut = work_->File("Cut-setup.exe");
  test::WriteFile(cut, bytes);
  EXPECT_EQ(RunSetup({"/S"}, cut), setup::seDamaged);
  EXPECT_EQ(Stderr(), "showsetup: " + test::wine::WinPath(cut) + ": " + setup::kSetupDamaged + "\r\n");
  EXPECT_EQ(RunSetup({"/S", "/everyone"}), setup::seWrongArguments);
  EXPECT_NE(Stderr().find("\"/everyone\" is no option of the setup"), std::string::npos) << Stderr();
  EXPECT_FALSE(fs::exists(userFolder_));
  EXPECT_FALSE(KeyExists("HKCU\\" + kEntry));
}

// The dialog: "Just for me" and "Use it as my screen saver" are chosen at
// the start and the focus is on Install, so Enter installs for the user;
// a box says it is done.
TEST_F(WineSetupE2E, TheDialogInstallsForTheUserOnEnter) {
  auto p = Start(setup_, {});
  const std::string dialog = Capture("timeout 60 xdotool search --sync --onlyvisible --name " +
                                     ShellQuote("^" + kTitle + "$") + " | head -n1");
  ASSERT_FALSE(dialog.empty()) << "the dialog did not appear";
  std::this_thread::sleep_for(500ms);
  kit::Shell("import -window root '" + test::OutputDir() + "/wine-setup-dialog.png' 2>/dev/null");
  kit::Shell("xdotool windowfocus --sync " + dialog + " 2>/dev/null; xdotool key Return");
  // The box that says it is done has the dialog's title; the dialog is gone.
  std::string box;
  ASSERT_TRUE(kit::WaitFor(
      [&] {
        box = Capture("xdotool search --onlyvisible --name " + ShellQuote("^" + kTitle + "$") + " | head -n1");
        return !box.empty() && box != dialog;
      },
      60000ms))
      << "no box at the end";
  std::this_thread::sleep_for(500ms);
  kit::Shell("import -window root '" + test::OutputDir() + "/wine-setup-done.png' 2>/dev/null");
  kit::Shell("xdotool windowfocus --sync " + box + " 2>/dev/null; xdotool key Return");
  EXPECT_EQ(p->WaitExit(60s, 50ms), setup::seInstalled) << Stderr();
  ExpectInstalled(userFolder_);
  ExpectEntry("HKCU\\", winUserFolder_);
  std::error_code ec;
  const std::string saver = Value("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE");
  EXPECT_TRUE(saver.size() > 7 && fs::equivalent(LinuxPath(saver.substr(7)), userFolder_ + "/Demo.scr", ec)) << saver;
}

// The user's screen saver (SCRNSAVE.EXE) goes with the show it names, in
// whatever form it names it: the setup's short path, the long one in other
// capitals, the Windows folder's copy. A choice of another program stays.
TEST_F(WineSetupE2E, RemovalForgetsTheScreenSaverChoiceThatNamesTheShow) {
  const std::string desktop = "HKCU\\Control Panel\\Desktop";
  const std::string winWindows = Echo("%WINDIR%");
  auto upper = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string folder;  // Windows folder of the show
    std::string chosen;  // what SCRNSAVE.EXE is set to; "" leaves the setup's /select
    bool forgotten;
  };
  for (const Case& c : {
           Case{"the setup's choice for the user", {"/S", "/select"}, winUserFolder_, "", true},
           Case{"the long path in capitals", {"/S"}, winUserFolder_, upper(winUserFolder_ + "\\Demo.scr"), true},
           Case{"with '/' and a variable", {"/S"}, winUserFolder_, "%LOCALAPPDATA%/Programs/Screen Savers/Demo.scr", true},
           Case{"the copy for everyone", {"/S", "/allusers", "/select"}, winWindows, "", true},
           Case{"another program", {"/S"}, winUserFolder_, winUserFolder_ + "\\Other.scr", false},
       }) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_EQ(RunSetup(c.args), setup::seInstalled) << Stderr();
    if (!c.chosen.empty()) {
      test::WriteFile(userFolder_ + "/Other.scr", "another saver");
      SetValue(desktop, "SCRNSAVE.EXE", c.chosen);
    }
    const std::string before = Value(desktop, "SCRNSAVE.EXE");
    ASSERT_NE(before, "");
    ASSERT_NO_FATAL_FAILURE(Uninstall(c.folder));
    EXPECT_EQ(Value(desktop, "SCRNSAVE.EXE"), c.forgotten ? "" : before);
  }
  std::error_code ec;
  fs::remove_all(userFolder_, ec);
}

// For everyone beside a copy for the user, and the other way round: the
// silent setup refuses with code 7 and a line that says what to add,
// writing nothing; with /both it installs, and the two entries in the list
// of programs differ. Each showuninst removes its own copy only.
TEST_F(WineSetupE2E, BesideACopyForTheOtherUsersOnlyWithBothAndTheEntriesDiffer) {
  const std::string winWindows = Echo("%WINDIR%");
  ASSERT_EQ(RunSetup({"/S"}), setup::seInstalled) << Stderr();
  EXPECT_EQ(RunSetup({"/S", "/allusers"}), setup::seOtherCopy);
  EXPECT_EQ(Stderr(), "showsetup: A show named \"Demo\" is installed for you alone already, in " + winUserFolder_ +
                          ". Add /both to install it for everyone as well (the list of programs then shows \"Demo "
                          "Show (just for me)\" and \"Demo Show (for everyone)\"), or remove that copy first.\r\n");
  EXPECT_FALSE(fs::exists(windowsFolder_ + "/Demo.scr"));
  EXPECT_FALSE(KeyExists("HKLM\\" + kEntry));
  EXPECT_EQ(Value("HKCU\\" + kEntry, "DisplayName"), "REG_SZ Demo Show");

  ASSERT_EQ(RunSetup({"/S", "/allusers", "/both"}), setup::seInstalled) << Stderr();
  ExpectInstalled(windowsFolder_);
  EXPECT_EQ(Value("HKLM\\" + kEntry, "DisplayName"), "REG_SZ Demo Show (for everyone)");
  EXPECT_EQ(Value("HKCU\\" + kEntry, "DisplayName"), "REG_SZ Demo Show (just for me)");

  // The user's copy goes; the other way round needs /both as well.
  ASSERT_NO_FATAL_FAILURE(Uninstall(winUserFolder_));
  EXPECT_FALSE(KeyExists("HKCU\\" + kEntry));
  ExpectInstalled(windowsFolder_);
  EXPECT_TRUE(KeyExists("HKLM\\" + kEntry));
  EXPECT_EQ(RunSetup({"/S"}), setup::seOtherCopy);
  EXPECT_NE(Stderr().find("is installed for everyone already, in " + winWindows + ". Add /both to install it for you "
                          "alone as well"),
            std::string::npos)
      << Stderr();
  EXPECT_FALSE(fs::exists(userFolder_));
  ASSERT_EQ(RunSetup({"/S", "/both"}), setup::seInstalled) << Stderr();
  EXPECT_EQ(Value("HKCU\\" + kEntry, "DisplayName"), "REG_SZ Demo Show (just for me)");
  EXPECT_EQ(Value("HKLM\\" + kEntry, "DisplayName"), "REG_SZ Demo Show (for everyone)");

  ASSERT_NO_FATAL_FAILURE(Uninstall(winWindows));
  EXPECT_FALSE(KeyExists("HKLM\\" + kEntry));
  EXPECT_FALSE(fs::exists(windowsFolder_ + "/Demo.scr"));
  ExpectInstalled(userFolder_);
  ASSERT_NO_FATAL_FAILURE(Uninstall(winUserFolder_));
}

// Under openbox, as a user meets them: the dialog asks before it installs
// for everyone beside the user's copy (No goes back to the dialog, Yes
// installs), and then each copy's removal box says which copy it removes;
// the replace question says that the user's own settings go.
TEST_F(WineSetupE2E, TheDialogAsksBeforeASecondCopyAndBeforeReplacingTheUsersSettings) {
  const auto wm = StartWindowManager();
  ASSERT_EQ(RunSetup({"/S"}), setup::seInstalled) << Stderr();
  {
    auto p = Start(setup_, {});
    const std::string dialog = WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty()) << "the dialog did not appear";
    Keys(dialog, "alt+e Return");  // "For everyone", then Install
    const std::string question = WaitForWindow(kTitle, dialog);
    ASSERT_FALSE(question.empty()) << "no question before installing beside the user's copy";
    SaveScreen("wine-setup-second-copy-question");
    Keys(question, "Return");  // No, the default
    ASSERT_TRUE(kit::WaitFor([&] { return WaitForWindow(kTitle) == dialog; }, 20000ms)) << "not back to the dialog";
    EXPECT_FALSE(KeyExists("HKLM\\" + kEntry));
    Keys(dialog, "Return");
    const std::string again = WaitForWindow(kTitle, dialog);
    ASSERT_FALSE(again.empty());
    Keys(again, "y");  // Yes
    const std::string done = WaitForWindow(kTitle, dialog);
    ASSERT_FALSE(done.empty()) << "no box at the end";
    Keys(done, "Return");
    EXPECT_EQ(p->WaitExit(60s, 50ms), setup::seInstalled) << Stderr();
  }
  EXPECT_EQ(Value("HKLM\\" + kEntry, "DisplayName"), "REG_SZ Demo Show (for everyone)");
  EXPECT_EQ(Value("HKCU\\" + kEntry, "DisplayName"), "REG_SZ Demo Show (just for me)");

  // The removal box of the copy for everyone says so; Esc keeps it.
  for (const auto& [folder, name] : {std::pair{Echo("%WINDIR%"), "everyone"}, std::pair{winUserFolder_, "user"}}) {
    auto p = Start(folder + "\\showuninst.exe", {"Demo"});
    const std::string box = WaitForWindow("Orvik");
    ASSERT_FALSE(box.empty()) << "showuninst's dialog did not appear";
    SaveScreen(std::string("wine-uninst-copy-for-") + name);
    Keys(box, "Escape");
    EXPECT_EQ(p->WaitExit(60s, 50ms), 0);
  }
  ASSERT_NO_FATAL_FAILURE(Uninstall(Echo("%WINDIR%")));

  // The user's own settings in the copy for the user: the replace question
  // says they go. No keeps them; Yes replaces them.
  test::WriteFile(userFolder_ + "/Demo.epc", std::string("the user's own settings"));
  for (const char* answer : {"Return", "y"}) {
    auto p = Start(setup_, {});
    const std::string dialog = WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty());
    Keys(dialog, "Return");
    const std::string question = WaitForWindow(kTitle, dialog);
    ASSERT_FALSE(question.empty()) << "no replace question";
    if (std::string(answer) == "Return") SaveScreen("wine-setup-replace-question");
    Keys(question, answer);
    if (std::string(answer) == "Return") {
      ASSERT_TRUE(kit::WaitFor([&] { return WaitForWindow(kTitle) == dialog; }, 20000ms));
      const std::vector<unsigned char> kept = ReadFile(userFolder_ + "/Demo.epc");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own settings");
      Keys(dialog, "Escape");
      EXPECT_EQ(p->WaitExit(60s, 50ms), setup::seCancelled);
    } else {
      const std::string done = WaitForWindow(kTitle, dialog);
      ASSERT_FALSE(done.empty());
      Keys(done, "Return");
      EXPECT_EQ(p->WaitExit(60s, 50ms), setup::seInstalled) << Stderr();
      ExpectInstalled(userFolder_);
    }
  }
  ASSERT_NO_FATAL_FAILURE(Uninstall(winUserFolder_));
}

// /? shows the usage, one option a line, in a box (or on standard output
// with /S) and ends with 0; an unknown option's box shows it too.
TEST_F(WineSetupE2E, SlashQuestionMarkShowsTheUsage) {
  const auto wm = StartWindowManager();
  for (const char* option : {"/?", "/everyone"}) {
    SCOPED_TRACE(option);
    auto p = Start(setup_, {option});
    const std::string box = WaitForWindow("Install Screen Saver");
    ASSERT_FALSE(box.empty()) << "no box";
    SaveScreen(std::string("wine-setup-") + (option[1] == '?' ? "usage" : "wrong-option"));
    Keys(box, "Return");
    EXPECT_EQ(p->WaitExit(60s, 50ms), option[1] == '?' ? setup::seInstalled : setup::seWrongArguments);
  }
  int status = -1;
  const std::string usage = Capture(Wine(ShellQuote(setup_) + " /S '/?' 2>/dev/null"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(usage.rfind("NAME-setup.exe [/S] [/allusers]\r\n    [/select] [/replace] [/both]\r\n", 0), 0u) << usage;
  for (const char* line : {"\r\n/allusers  for everyone on this", "\r\n/replace  replaces a show",
                           "\r\n/both  installs beside a copy"})
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  // Short lines: the box on a screen of 640 pixels breaks none of them.
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 38u + 1) << line;
  EXPECT_FALSE(fs::exists(userFolder_));
}

// The picture of the icon of size x size in the window's _NET_WM_ICON, as
// 0xAARRGGBB a pixel; empty when it has none of that size.
std::vector<uint32_t> WindowIcon(Display* display, unsigned long window, unsigned long size) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<uint32_t> icon;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
      !data)
    return icon;
  const auto* values = reinterpret_cast<const unsigned long*>(data);  // 32-bit items come as longs
  for (unsigned long at = 0; at + 2 <= count;) {
    const unsigned long w = values[at], h = values[at + 1];
    if (w == 0 || h == 0 || at + 2 + w * h > count) break;
    if (w == size && h == size) {
      for (unsigned long i = 0; i < w * h; ++i) icon.push_back(static_cast<uint32_t>(values[at + 2 + i]));
      break;
    }
    at += 2 + w * h;
  }
  XFree(data);
  return icon;
}

// The program's icon of that size as the .ico holds it, 0xAARRGGBB.
std::vector<uint32_t> ProgramIcon(int index, unsigned long size) {
  TempDir dir;
  const std::string raw = dir.File("icon.rgba");
  EXPECT_EQ(kit::Shell("convert '" SHOW_SOURCE_DIR "/packaging/icons/showsaver.ico[" + std::to_string(index) +
                       "]' -depth 8 rgba:" + ShellQuote(raw)),
            0);
  const std::vector<unsigned char> bytes = ReadFile(raw);
  std::vector<uint32_t> icon;
  for (size_t i = 0; i + 4 <= bytes.size() && icon.size() < size * size; i += 4)
    icon.push_back(uint32_t(bytes[i + 3]) << 24 | uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
  return icon;
}

// The title bars of the setup's dialog, the settings dialog and the
// uninstaller's dialog show the programs' icon (both sizes), not the
// system's default: compared pixel by pixel with the .ico's pictures, a
// colour step of 2 for the conversions on the way.
TEST_F(WineSetupE2E, EveryDialogShowsTheProgramsIcon) {
  const auto wm = StartWindowManager();
  const std::vector<std::pair<unsigned long, std::vector<uint32_t>>> sizes = {{32, ProgramIcon(3, 32)},
                                                                              {16, ProgramIcon(5, 16)}};
  ASSERT_EQ(sizes[0].second.size(), 32u * 32);
  ASSERT_EQ(sizes[1].second.size(), 16u * 16);
  auto expectOurIcon = [&](const std::string& window) {
    for (const auto& [size, expected] : sizes) {
      const std::vector<uint32_t> shown = WindowIcon(display_, std::stoul(window), size);
      ASSERT_EQ(shown.size(), expected.size()) << "no icon of " << size << " pixels";
      int wrong = 0;
      for (size_t i = 0; i < shown.size(); ++i) {
        const uint32_t a = shown[i], b = expected[i];
        if ((a >> 24) == 0 && (b >> 24) == 0) continue;  // transparent either way
        for (int s = 0; s < 32; s += 8)
          if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 2) {
            ++wrong;
            break;
          }
      }
      EXPECT_EQ(wrong, 0) << size << " pixels: not the program's icon";
    }
  };
  {
    auto p = Start(setup_, {});
    const std::string dialog = WaitForWindow(kTitle);
    ASSERT_FALSE(dialog.empty());
    SaveScreen("wine-setup-dialog-openbox");
    expectOurIcon(dialog);
    Keys(dialog, "Escape");
    EXPECT_EQ(p->WaitExit(60s, 50ms), setup::seCancelled);
  }
  ASSERT_EQ(RunSetup({"/S"}), setup::seInstalled) << Stderr();
  {
    auto p = Start(winUserFolder_ + "\\Demo.scr", {"/c"});
    const std::string dialog = WaitForWindow("Screen Saver Settings");
    ASSERT_FALSE(dialog.empty());
    SaveScreen("wine-settings-openbox");
    expectOurIcon(dialog);
    Keys(dialog, "Escape");
    EXPECT_EQ(p->WaitExit(60s, 50ms), 0);
  }
  {
    auto p = Start(winUserFolder_ + "\\showuninst.exe", {"Demo"});
    const std::string dialog = WaitForWindow("Orvik");
    ASSERT_FALSE(dialog.empty());
    SaveScreen("wine-uninst-openbox");
    expectOurIcon(dialog);
    Keys(dialog, "Escape");
    EXPECT_EQ(p->WaitExit(60s, 50ms), 0);
  }
  ASSERT_NO_FATAL_FAILURE(Uninstall(winUserFolder_));
}

}  // namespace
}  // namespace show
