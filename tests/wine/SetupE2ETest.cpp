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

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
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

}  // namespace
}  // namespace show
