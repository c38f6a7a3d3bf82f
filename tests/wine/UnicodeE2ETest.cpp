// The Windows programs with a show in a folder and under a name outside the
// ANSI code page (Cyrillic, CJK, an emoji), under Wine on a private X
// server: NAME.scr /s finds its show beside itself and shows the first
// slide, /c opens the settings dialog with the show's values and saves them
// back, a missing settings file is reported in a box whose caption is the
// show's name, showuninst.exe NAME removes the show's files and entry, and
// what cannot be done is said with the real path, on standard error too.
// Each folder of the table runs every test.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Requests.h"
#include "tests/wine/WineKit.h"

namespace show {
namespace {

namespace fs = std::filesystem;
namespace kit = test::kit;
using namespace std::chrono_literals;
using test::Capture;
using test::ShellQuote;
using test::wine::WineProgram;

constexpr int kScreenW = 640, kScreenH = 480;
const std::string kUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct TPlace {
  const char* label;   // for the test's name and its screenshots
  const char* folder;  // the show's folder
  const char* show;    // the show's name: NAME.scr, NAME.epc, NAME.epi
};

const TPlace kPlaces[] = {
    {"Cyrillic", "Фото", "Лето"},
    {"Cjk", "写真", "夏休み"},
    {"Emoji", "📷 Trip", "Summer 🌅"},
};

// A shell command with the build's Wine prefix.
std::string Wine(const std::string& args) {
  return "WINEPREFIX=" + ShellQuote(test::wine::kPrefix) + " WINEDEBUG=-all wine " + args;
}

// Whether the key exists, as `reg query` says; a Wine start that meets the
// previous server on its way out gives no answer, and is asked again.
bool KeyExists(const std::string& key) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    int status = -1;
    const std::string out = Capture(Wine("reg query " + ShellQuote(key) + " 2>&1"), &status);
    if (status == 0) return true;
    if (out.find("Unable to find") != std::string::npos) return false;
    std::this_thread::sleep_for(1s);
  }
  ADD_FAILURE() << "reg query " << key << " gave no answer";
  return false;
}

// The first visible window whose title is exactly title, waiting up to
// 30 seconds; empty when none came.
std::string WaitForWindow(const std::string& title) {
  return Capture("timeout 30 xdotool search --sync --onlyvisible --name " + ShellQuote("^" + title + "$") +
                 " | head -n1");
}

void Keys(const std::string& window, const std::string& keys) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key --delay 60 " + keys)
                            .c_str()),
            0);
}

class UnicodeE2E : public ::testing::TestWithParam<TPlace> {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    display_ = XOpenDisplay(nullptr);
    test::wine::EnsurePrefix();
    // One show for every folder: showpack builds it under an ASCII name,
    // the tests copy it under theirs (the program finds its show by its own
    // file name).
    built_ = new test::TempDir;
    test::wine::BuildWindowsShow(*built_, "Demo");
  }
  static void TearDownTestSuite() {
    delete built_;
    XCloseDisplay(display_);
    delete xvfb_;
  }

  void SetUp() override {
    const TPlace& p = GetParam();
    folder_ = dir_.File(p.folder);
    show_ = p.show;
    ASSERT_TRUE(fs::create_directory(folder_));
    for (const char* ext : {".scr", ".epc", ".epi"})
      fs::copy_file(built_->File(std::string("out/Demo") + ext), File(ext));
    fs::copy_file(built_->File("out/showuninst.exe"), folder_ + "/showuninst.exe");
  }

  void TearDown() override {
    process_.reset();
    Capture(Wine("reg delete " + ShellQuote(kUninstallKey + show_) + " /f >/dev/null 2>&1"));
  }

  static bool ShowsSlide() { return kit::ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH); }
  static bool ShowsErrorBox() { return kit::ShowsErrorBox(display_, DefaultRootWindow(display_), kScreenW, kScreenH); }

  // The show's file with the extension.
  std::string File(const std::string& ext) const { return folder_ + "/" + show_ + ext; }

  std::string Stderr() const {
    const std::vector<unsigned char> bytes = test::ReadFile(dir_.File("stderr.txt"));
    return std::string(bytes.begin(), bytes.end());
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.insert(e.path().filename().string());
    return names;
  }

  void Start(const std::string& exe, const std::vector<std::string>& args) {
    process_ = std::make_unique<WineProgram>(exe, args, dir_.File("stderr.txt"));
  }
  int WaitExit() { return process_->WaitExit(30s, 50ms); }

  void Screenshot(const std::string& what) {
    kit::Shell("import -window root '" + test::OutputDir() + "/wine-unicode-" + GetParam().label + "-" + what +
               ".png' 2>/dev/null");
  }

  static test::Xvfb* xvfb_;
  static Display* display_;
  static test::TempDir* built_;
  test::TempDir dir_;
  std::string folder_, show_;
  std::unique_ptr<WineProgram> process_;
};

test::Xvfb* UnicodeE2E::xvfb_ = nullptr;
Display* UnicodeE2E::display_ = nullptr;
test::TempDir* UnicodeE2E::built_ = nullptr;

// The program's path from the system: the settings and the container beside
// it are found, and the first slide fills the screen. A key ends it.
TEST_P(UnicodeE2E, FullScreenShowsTheFirstSlide) {
  Start(File(".scr"), {"/s"});
  EXPECT_TRUE(kit::WaitFor([&] { return ShowsSlide(); }, 60000ms))
      << "the slide did not fill the screen; stderr: " << Stderr();
  Screenshot("fullscreen");
  ASSERT_TRUE(process_->Running());
  kit::Shell("xdotool key space");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Stderr().find("Cannot"), std::string::npos) << Stderr();
}

// The dialog reads the show's settings (flags other than 0 and 1 show as
// checked), and OK writes them back normalised into the same file.
TEST_P(UnicodeE2E, SettingsDialogOpensWithTheShowsValuesAndSavesThem) {
  TSaverSettings s = ZeroSettings();
  std::memcpy(s.Name, "Demo", 4);
  s.FitToScreen = 5;
  s.Interval = 7;
  s.Sequential = 3;
  s.Effects[0] = 9;
  s.Effects[19] = 1;
  std::memcpy(s.Company, "Caf\xE9 Ltd", 8);  // Windows-1252, as the file holds texts
  SaveSettingsFile(File(".epc"), s);
  Start(File(".scr"), {"/c"});
  const std::string window = WaitForWindow("Screen Saver Settings");
  ASSERT_FALSE(window.empty()) << "no settings dialog; stderr: " << Stderr();
  std::this_thread::sleep_for(500ms);
  Screenshot("settings");
  Keys(window, "Return");
  EXPECT_EQ(WaitExit(), 0);
  TSaverSettings expected = s;
  expected.FitToScreen = 1;
  expected.Sequential = 1;
  expected.Effects[0] = 1;
  const std::vector<unsigned char> saved = test::ReadFile(File(".epc"));
  const auto* e = reinterpret_cast<const unsigned char*>(&expected);
  EXPECT_EQ(saved, std::vector<unsigned char>(e, e + sizeof expected));
  // The replacement went through a temporary file beside it: none stays.
  EXPECT_EQ(Files(), (std::set<std::string>{show_ + ".scr", show_ + ".epc", show_ + ".epi", "showuninst.exe"}));
}

// Without a settings file the dialog reports it in the system's message box,
// whose caption is the show's name with all its characters; the dialog then
// opens and Esc leaves without a file.
TEST_P(UnicodeE2E, AMissingSettingsFileIsReportedUnderTheShowsName) {
  fs::remove(File(".epc"));
  Start(File(".scr"), {"/c"});
  const std::string box = WaitForWindow(show_);
  ASSERT_FALSE(box.empty()) << "no box captioned \"" << show_ << "\"";
  std::this_thread::sleep_for(500ms);
  Screenshot("settings-missing");
  Keys(box, "Return");
  const std::string window = WaitForWindow("Screen Saver Settings");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(500ms);
  Keys(window, "Escape");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(fs::exists(File(".epc")));
}

// The name comes from the wide command line: the show's files and its
// uninstall entry go, the user's file and the uninstaller stay.
TEST_P(UnicodeE2E, UninstallerRemovesTheShowsFilesAndEntry) {
  test::WriteFile(folder_ + "/notes.txt", "mine");
  int status = -1;
  Capture(Wine("reg add " + ShellQuote(kUninstallKey + show_) + " /v DisplayName /d " + ShellQuote(show_) +
               " /f >/dev/null 2>&1"),
          &status);
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(KeyExists(kUninstallKey + show_));
  Start(folder_ + "/showuninst.exe", {show_});
  const std::string window = WaitForWindow("Orvik");
  ASSERT_FALSE(window.empty()) << "no uninstaller dialog; stderr: " << Stderr();
  std::this_thread::sleep_for(500ms);
  Keys(window, "Return");
  EXPECT_EQ(WaitExit(), 0) << Stderr();
  EXPECT_EQ(Files(), (std::set<std::string>{"notes.txt", "showuninst.exe"}));
  EXPECT_FALSE(KeyExists(kUninstallKey + show_));
}

// A file the system will not delete (read-only) is named in the box and on
// standard error with its real path and the system's reason (Wine's words
// for ERROR_ACCESS_DENIED); the entry stays.
TEST_P(UnicodeE2E, AFileThatStaysIsNamedWithItsPathAndTheSystemsReason) {
  Capture(Wine("reg add " + ShellQuote(kUninstallKey + show_) + " /v DisplayName /d " + ShellQuote(show_) +
               " /f >/dev/null 2>&1"));
  ASSERT_EQ(::chmod(File(".epi").c_str(), 0444), 0);  // Wine's read-only attribute
  Start(folder_ + "/showuninst.exe", {show_});
  const std::string window = WaitForWindow("Orvik");
  ASSERT_FALSE(window.empty()) << "no uninstaller dialog; stderr: " << Stderr();
  std::this_thread::sleep_for(500ms);
  Keys(window, "Return");
  const std::string box = WaitForWindow("Uninstall Screen Saver");
  ASSERT_FALSE(box.empty()) << "no message box; stderr: " << Stderr();
  std::this_thread::sleep_for(500ms);
  Screenshot("uninstall-stays");
  Keys(box, "Return");
  EXPECT_EQ(WaitExit(), 1);
  EXPECT_NE(Stderr().find("\n" + test::wine::WinPath(File(".epi")) + ": Access denied\r\n"), std::string::npos)
      << Stderr();
  EXPECT_TRUE(KeyExists(kUninstallKey + show_));
  ::chmod(File(".epi").c_str(), 0644);
}

// A damaged container fails the start: the box is drawn on the show's
// window, and the log names the container by its real path.
TEST_P(UnicodeE2E, ADamagedShowIsLoggedUnderItsPath) {
  std::vector<unsigned char> epi = test::ReadFile(File(".epi"));
  std::fill(epi.end() - 4, epi.end(), 0xFF);  // an index length past the file's start
  test::WriteFile(File(".epi"), epi);
  Start(File(".scr"), {"/s"});
  const std::string said = test::wine::WinPath(File(".epi")) + ": Range check error";
  EXPECT_TRUE(kit::WaitFor([&] { return Stderr().find(said) != std::string::npos; }, 60000ms)) << Stderr();
  EXPECT_TRUE(kit::WaitFor([&] { return ShowsErrorBox(); }, 10000ms));
  Screenshot("damaged");
  ASSERT_TRUE(process_->Running());
  kit::Shell("xdotool key space");
  EXPECT_EQ(WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnicodeE2E, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<TPlace>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace show
