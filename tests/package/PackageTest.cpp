// The Debian package as cpack makes it from this build folder, unpacked into a
// temporary root with dpkg-deb: the control fields, the files it holds, and
// its programs at work (showpack finds its own showsaver, the show comes up
// on a private X server).
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Graphics.h"
#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Requests.h"

namespace show {
namespace {

using namespace std::chrono_literals;
using test::Capture;
using test::ShellQuote;

const std::set<std::string> kPrograms = {"showsaver", "showuninst", "showpack", "showrender", "showmaker",
                                          "showidle"};

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    int status = 0;
    const std::string log = Capture("cpack --config " + ShellQuote(SHOW_BINARY_DIR "/CPackConfig.cmake") + " -B " +
                                        ShellQuote(dir_->File("pkg")) + " 2>&1",
                                    &status);
    ASSERT_EQ(status, 0) << log;
    deb_ = dir_->File("pkg/showsaver_" SHOW_VERSION "_" + Capture("dpkg --print-architecture") + ".deb");
    ASSERT_TRUE(std::filesystem::exists(deb_)) << log;
    root_ = dir_->File("root");
    ASSERT_EQ(Capture("dpkg-deb -x " + ShellQuote(deb_) + " " + ShellQuote(root_), &status), "");
    ASSERT_EQ(status, 0);
  }
  static void TearDownTestSuite() { delete dir_; }

  // A control field of the package.
  static std::string Field(const std::string& name) {
    return Capture("dpkg-deb -f " + ShellQuote(deb_) + " " + name);
  }
  // The alternatives of a Depends-like field, package names only: "a (>= 1),
  // b | c" gives {a, b, c}.
  static std::set<std::string> Names(const std::string& field) {
    std::set<std::string> names;
    std::string token;
    std::istringstream in(field);
    bool inVersion = false;
    for (char c; in.get(c);) {
      if (c == '(') inVersion = true;
      if (!inVersion && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+' || c == ':'))
        token += c;
      else if (!token.empty()) names.insert(token), token.clear();
      if (c == ')') inVersion = false;
    }
    if (!token.empty()) names.insert(token);
    return names;
  }

  static test::TempDir* dir_;
  static std::string deb_, root_;
};
test::TempDir* PackageTest::dir_ = nullptr;
std::string PackageTest::deb_, PackageTest::root_;

TEST_F(PackageTest, ControlFieldsNameThePackageAndItsRunTimeNeeds) {
  EXPECT_EQ(Field("Package"), "showsaver");
  EXPECT_EQ(Field("Version"), SHOW_VERSION);
  const std::set<std::string> depends = Names(Field("Depends"));
  // Computed from the programs by dpkg-shlibdeps.
  for (const char* library : {"libc6", "libstdc++6", "libjpeg62-turbo", "libcairo2", "libfltk1.3", "libx11-6",
                              "libxrandr2", "libsdl2-mixer-2.0-0", "libsdl2-2.0-0", "libsystemd0"})
    EXPECT_TRUE(depends.count(library)) << library << " missing from Depends: " << Field("Depends");
  // Opened at run time, linked by no program.
  for (const char* data : {"fonts-liberation", "fonts-dejavu-core", "timgm6mb-soundfont", "libfluidsynth3"})
    EXPECT_TRUE(depends.count(data)) << data << " missing from Depends";
  for (const std::string& name : depends) {
    EXPECT_FALSE(name.ends_with("-dev")) << "build-only package in Depends: " << name;
    EXPECT_NE(name, "xvfb");
    EXPECT_NE(name, "cmake");
  }
}

TEST_F(PackageTest, HoldsTheProgramsTheirManualPagesTheDemoTheCopyrightAndTheChangelog) {
  std::map<std::string, std::string> files;  // path -> permissions
  std::istringstream list(Capture("dpkg-deb -c " + ShellQuote(deb_)));
  for (std::string line; std::getline(list, line);) {
    const std::string path = line.substr(line.rfind(' ') + 1);
    if (!path.ends_with("/")) files[path.substr(1)] = line.substr(0, 10);
  }
  std::map<std::string, std::string> expected = {
      {"/usr/share/doc/showsaver/changelog.gz", "-rw-r--r--"},
      {"/usr/share/doc/showsaver/copyright", "-rw-r--r--"},
      {"/usr/share/showsaver/demo/demo.json", "-rw-r--r--"},
      {"/usr/share/showsaver/demo/make-demo.sh", "-rwxr-xr-x"},
      {"/usr/share/applications/showmaker.desktop", "-rw-r--r--"},
      {"/usr/share/icons/hicolor/256x256/apps/showsaver.png", "-rw-r--r--"},
      {"/usr/lib/systemd/user/showidle.service", "-rw-r--r--"},
  };
  for (const std::string& program : kPrograms) {
    expected["/usr/bin/" + program] = "-rwxr-xr-x";
    expected["/usr/share/man/man1/" + program + ".1.gz"] = "-rw-r--r--";
  }
  EXPECT_EQ(files, expected);
  // The menu entry starts the installed maker with the package's icon.
  const std::string entry = Capture("cat " + ShellQuote(root_ + "/usr/share/applications/showmaker.desktop"));
  EXPECT_NE(entry.find("\nExec=showmaker "), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=showsaver\n"), std::string::npos) << entry;

  // The changelog's latest entry is the one of this version.
  const std::string latest = Capture("zcat " + ShellQuote(root_ + "/usr/share/doc/showsaver/changelog.gz") + " | head -n 1");
  EXPECT_TRUE(latest.starts_with("showsaver (" SHOW_VERSION ") ")) << latest;

  // Stripped: no debugging sections and no compiler notes in the installed programs.
  for (const std::string& program : kPrograms)
    EXPECT_EQ(Capture("readelf -S " + ShellQuote(root_ + "/usr/bin/" + program) + " | grep -c -E 'debug_info|\\.comment'"),
              "0")
        << program;
  // Each manual page is a page of its own program.
  for (const std::string& program : kPrograms) {
    const std::string page = Capture("LC_ALL=C MANWIDTH=80 man -l " + ShellQuote(root_ + "/usr/share/man/man1/" + program +
                                                                      ".1.gz") + " 2>/dev/null");
    EXPECT_NE(page.find("NAME\n       " + program + " - "), std::string::npos) << page.substr(0, 300);
  }
}

// Debian's package checker finds neither an error nor a warning (its
// informational tags are advice and are not counted).
TEST_F(PackageTest, LintianFindsNoErrorOrWarning) {
  int status = 0;
  const std::string report = Capture("lintian --fail-on error,warning " + ShellQuote(deb_) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
}

TEST_F(PackageTest, TheInstalledShowpackBuildsAShowWhoseSaverShowsTheFirstSlide) {
  const std::string bin = root_ + "/usr/bin";
  TBitmap slide;
  slide.SetSize(320, 240);
  slide.Canvas().Brush.Color = static_cast<TColor>(0x20C040);  // BGR: R 0x40, G 0xC0, B 0x20
  slide.Canvas().FillRect(Bounds(0, 0, 320, 240));
  test::WritePng(slide, dir_->File("slide.png"));
  test::WriteFile(dir_->File("show.json"),
                  R"({"name": "Green", "file": "Green", "fit": "screen", "interval": 60, "order": "sequential",
                      "effects": ["Wipe Down"], "title_screen": false, "lossless": true,
                      "slides": [{"image": "slide.png"}]})");
  int status = 0;
  const std::string out = dir_->File("show");
  const std::string built = Capture(ShellQuote(bin + "/showpack") + " build " + ShellQuote(dir_->File("show.json")) +
                                        " -o " + ShellQuote(out) + " 2>&1",
                                    &status);
  ASSERT_EQ(status, 0) << built;
  // The links point at the programs beside showpack.
  EXPECT_EQ(std::filesystem::read_symlink(out + "/Green.scr"), bin + "/showsaver");
  EXPECT_EQ(std::filesystem::read_symlink(out + "/showuninst"), bin + "/showuninst");

  test::Xvfb xvfb(320, 240);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  test::Process saver(out + "/Green.scr", {"/s"}, {{"SDL_AUDIODRIVER", "disk"}});
  const Window root = DefaultRootWindow(display);
  const auto end = std::chrono::steady_clock::now() + 10s;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < end) {
    shown = test::WindowPixel(root, 160, 120, display) == 0x40C020 && test::WindowPixel(root, 2, 2, display) == 0x40C020;
    if (!shown) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(shown) << "the slide did not cover the screen";
  EXPECT_TRUE(saver.Running());
  Capture("xdotool key space");
  EXPECT_EQ(saver.WaitExit(5000ms), 0);
  XCloseDisplay(display);
}

TEST_F(PackageTest, TheInstalledDemoScriptBuildsTheDemoShowWithTheInstalledPrograms) {
  const std::string out = dir_->File("demo");
  int status = 0;
  const std::string log =
      Capture(ShellQuote(root_ + "/usr/share/showsaver/demo/make-demo.sh") + " " + ShellQuote(out) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << log;
  for (const char* file : {"Demo.epc", "Demo.epi", "Demo.mid"}) EXPECT_TRUE(std::filesystem::exists(out + "/" + file));
  EXPECT_EQ(std::filesystem::read_symlink(out + "/Demo.scr"), root_ + "/usr/bin/showsaver");
}

}  // namespace
}  // namespace show
