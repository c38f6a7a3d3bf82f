// showmaker's window as a Windows program under Wine: it opens a show's
// description and builds the same show, byte for byte, as showpack.exe and
// the Linux showpack build from it, with the description, its pictures and
// the folder built into all named outside the ANSI code page. The window
// itself runs in-process in test_win32maker.exe (MakerOnWindows.cpp); this
// side prepares the case, takes the screenshot and compares the files.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/showpack/PictureFiles.h"
#include "tests/showpack/ShowpackRun.h"
#include "tests/support/TestSupport.h"
#include "tests/wine/WineKit.h"
#include "tools/showpack/ShowImages.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadFile;
using test::wine::WinPath;

// The files of a folder by name.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class ShowmakerWine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(1280, 900);
    test::wine::EnsurePrefix();
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    // A landscape, a portrait the camera stored on its side, a busy picture.
    fs::create_directories(dir.File("Фото"));
    test::WriteFile(dir.File("Фото/пляж.jpg"), pack::EncodeJpeg(test::Quarters(64, 48), 92));
    test::WriteFile(dir.File("Фото/башня.jpg"),
                    test::WithExif(pack::EncodeJpeg(test::AsCameraStores(test::Quarters(48, 64), 6), 92), 6));
    test::WriteFile(dir.File("Фото/гавань.jpg"), pack::EncodeJpeg(test::Busy(80, 48), 88));
  }
  // The show's description at `path`, its pictures named from there as
  // `photos` + file name.
  void WriteDescription(const std::string& path, const std::string& photos) {
    test::WriteFile(path, R"({
      "name": "Été à la mer", "file": "Été", "description": "Deux semaines\r\nau bord de la mer",
      "url": "https://example.org/ete", "company": "Les Martin", "copyright": "© 2026 Les Martin",
      "background": "#203040", "fit": "screen", "interval": 7, "effects": ["Slide Left", "Zoom In"],
      "title_screen": true,
      "slides": [{"image": ")" + photos + R"(пляж.jpg"},
                 {"image": ")" + photos + R"(башня.jpg", "caption": {"text": "La tour", "size": 28,
                                                               "color": "#FFCC00", "placement": "top-left"}},
                 {"image": ")" + photos + R"(гавань.jpg", "caption": {"text": "Le port"}}]})");
  }
  static test::Xvfb* xvfb_;
  test::TempDir dir;
};

test::Xvfb* ShowmakerWine::xvfb_ = nullptr;

// showmaker.exe itself starts as a window program and opens the
// description its argument names, in a folder outside the ANSI code page:
// the window's title names the file.
TEST_F(ShowmakerWine, ProgramOpensTheDescriptionItIsGiven) {
  fs::create_directories(dir.File("Ελλάδα"));
  WriteDescription(dir.File("Ελλάδα/Été.json"), "../Фото/");
  test::Process maker("/usr/bin/wine", {test::wine::kWinBin + "/showmaker.exe", WinPath(dir.File("Ελλάδα/Été.json"))},
                      test::wine::WineEnv());
  std::string found;
  for (auto until = std::chrono::steady_clock::now() + 60s; found.empty() && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(200ms);
    found = test::Capture("xdotool search --name 'Été\\.json' 2>/dev/null");
  }
  const std::string titles = test::Capture(
      "for w in $(xdotool search --name . 2>/dev/null); do xdotool getwindowname $w; done 2>/dev/null");
  EXPECT_NE(found, "") << "no window names the description; the windows: " << titles;
  test::Capture("WINEPREFIX=" + test::ShellQuote(test::wine::kPrefix) + " wineserver -k 2>/dev/null");
}

TEST_F(ShowmakerWine, OpensADescriptionAndBuildsTheShowShowpackBuilds) {
  WriteDescription(dir.File("Été.json"), "Фото/");

  // The references: showpack.exe, which takes the saver, the uninstaller and
  // the setup's stub from its own folder, and the Linux showpack.
  const test::TRun linux = test::Showpack({"build", dir.File("Été.json"), "-o", dir.File("linux"), "--saver",
                                           SHOWSAVER_EXE, "--uninstaller", SHOWUNINST_EXE});
  ASSERT_EQ(linux.Code, 0) << linux.Err;
  std::string cmd;
  for (const auto& [name, value] : test::wine::WineEnv()) cmd += name + "=" + test::ShellQuote(value) + " ";
  cmd += "wine " + test::ShellQuote(test::wine::kWinBin + "/showpack.exe") + " build " +
         test::ShellQuote(WinPath(dir.File("Été.json"))) + " -o " + test::ShellQuote(WinPath(dir.File("windows"))) +
         " --setup >/dev/null 2>" + test::ShellQuote(dir.File("showpack.err")) + " </dev/null";
  const int packed = std::system(cmd.c_str());
  const std::vector<unsigned char> packErr = ReadFile(dir.File("showpack.err"));
  ASSERT_EQ(packed, 0) << std::string(packErr.begin(), packErr.end());

  // The window opens the description and builds; its screenshot is taken
  // once it has built.
  std::vector<std::pair<std::string, std::string>> env = test::wine::WineEnv();
  env.emplace_back("SHOW_MAKER_CASE", WinPath(dir.Path()));
  const std::string log = dir.File("maker.log");
  test::Process maker("/usr/bin/wine", {test::wine::kWinBin + "/test_win32maker.exe"}, env, log);
  const std::string shot = test::OutputDir() + "/wine-showmaker.png";
  fs::remove(shot);
  for (auto until = std::chrono::steady_clock::now() + 180s;
       !fs::exists(dir.File("built")) && maker.Running() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(100ms);
  if (fs::exists(dir.File("built"))) {
    EXPECT_EQ(test::Capture("import -window root " + test::ShellQuote(shot) + " 2>&1; echo $?"), "0");
    test::WriteFile(dir.File("seen"), std::string());
  }
  const int code = maker.WaitExit(120000ms);
  const std::vector<unsigned char> said = ReadFile(log);
  ASSERT_EQ(code, 0) << std::string(said.begin(), said.end());
  EXPECT_TRUE(fs::exists(shot));

  // The show's files (no temporary one left), each the same as
  // showpack.exe writes; its data as on Linux; the programs copied from
  // beside the maker.
  const std::string built = dir.File("Готово Ελλάδα");
  ASSERT_TRUE(fs::is_directory(built));
  const std::set<std::string> made = Names(built), windows = Names(dir.File("windows"));
  for (const char* file : {"Été.epc", "Été.epi", "Été.scr", "showuninst.exe"}) EXPECT_TRUE(made.count(file)) << file;
  for (const std::string& file : made) {
    ASSERT_TRUE(windows.count(file)) << file << " is not a file of the show";
    EXPECT_TRUE(ReadFile(built + "/" + file) == ReadFile(dir.File("windows/" + file))) << file << " differs";
  }
  for (const char* file : {"Été.epc", "Été.epi"})
    EXPECT_TRUE(ReadFile(built + "/" + file) == ReadFile(dir.File(std::string("linux/") + file))) << file;
  EXPECT_TRUE(ReadFile(built + "/Été.scr") == ReadFile(test::wine::kWinBin + "/showsaver.scr"));
  EXPECT_TRUE(ReadFile(built + "/showuninst.exe") == ReadFile(test::wine::kWinBin + "/showuninst.exe"));
}

}  // namespace
}  // namespace show
