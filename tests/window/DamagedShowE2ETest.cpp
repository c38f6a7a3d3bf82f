// The real program in full-screen mode on shows whose files are damaged, on
// a private X server with and without a window manager (openbox): whatever
// is wrong with the files, a key ends the program with exit code 0, and
// standard error names the file.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Graphics.h"
#include "platform/x11/X11Properties.h"
#include "tests/support/TestSupport.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace kit;

// How long a program may take to end once told to: generous, as a busy
// machine or the sanitizer's leak check at exit can take seconds. How fast
// it ends is BM_KeyToExit's figure (bench/window).
constexpr auto kEndLimit = 10000ms;
// How long the screen may take to show what a case expects.
constexpr auto kShowLimit = 20000ms;
// What the JPEG decoder fills a picture's missing rows with.
constexpr uint32_t kCutGrey = 0x808080;
using Bytes = std::vector<unsigned char>;

constexpr int kScreenW = 640, kScreenH = 480;

Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(gen());
  return b;
}

// What is done to a good show's files: the container's bytes, or the
// settings file's.
struct Damage {
  const char* name;
  std::function<void(Bytes& epi, Bytes& epc)> apply;
  // What standard error names after "showsaver: FOLDER/NAME" (nullptr:
  // nothing failed, nothing is said), and whether the error box shows on
  // the screen (the start failed).
  const char* named;
  bool box = false;
  // Done to the files in place while the show runs, after its first slide.
  bool whileRunning = false;
  // The first slide shows its picture's upper half, the rest grey.
  bool cutSlide = false;
};

const Damage kDamages[] = {
    {.name = "CutAfterTheSignature",
     .apply = [](Bytes& epi, Bytes&) { epi.resize(1000); },
     .named = ".epi: Range check error",
     .box = true},
    {.name = "CutInTheMiddle",
     .apply = [](Bytes& epi, Bytes&) { epi.resize(epi.size() / 2); },
     .named = ".epi: Range check error",
     .box = true},
    {.name = "CutInTheIndexLength",
     .apply = [](Bytes& epi, Bytes&) { epi.resize(epi.size() - 2); },
     .named = ".epi: Range check error",
     .box = true},
    {.name = "GarbageAfterTheSignature",
     .apply =
         [](Bytes& epi, Bytes&) {
           const Bytes junk = Random(epi.size() - 15, 7);
           std::copy(junk.begin(), junk.end(), epi.begin() + 15);
         },
     .named = ".epi"},
    // No signature: a container without pictures, whose empty slides halt
    // the fitted show.
    {.name = "RandomBytes", .apply = [](Bytes& epi, Bytes&) { epi = Random(epi.size(), 11); }, .named = ".epi, slide 1: "},
    {.name = "IndexPointsPastTheEnd", .apply = [](Bytes& epi, Bytes&) { PointPastTheEnd(epi, 1); },
     .named = ".epi, slide 1: "},
    // The decoder works round data that ends early: a grey-padded picture,
    // and nothing to say.
    {.name = "JpegCutInItsMiddle",
     .apply =
         [](Bytes& epi, Bytes&) {
           const uint32_t start = PictureOffset(epi, 1), end = PictureOffset(epi, 2);
           std::fill(epi.begin() + (start + end) / 2, epi.begin() + end, 0);
         },
     .named = nullptr,
     .cutSlide = true},
    // A short settings file counts as far as it goes, the rest zero: a show
    // without slides, nothing failed.
    {.name = "SettingsCutShort", .apply = [](Bytes&, Bytes& epc) { epc.resize(100); }, .named = nullptr},
    // The slide read next fails: slide 2, or slide 1 again when slide 2 was
    // composed ahead (as soon as slide 1 stood) before the damage came.
    {.name = "ContainerOverwrittenWhileRunning",
     .apply = [](Bytes& epi, Bytes&) { epi = Random(2000, 13); },
     .named = ".epi, slide ",
     .whileRunning = true},
};

class DamagedShowE2E : public ::testing::TestWithParam<std::tuple<Damage, bool>> {
 protected:
  static void SetUpTestSuite() {
    server_ = new SuiteServer(kScreenW, kScreenH);
    dir_ = new test::TempDir;
    // Two JPEG slides, a new one every three seconds: time enough to see
    // slide 1 on the screen and damage the files before another slide is
    // read.
    WriteSlide(dir_->File("quad.png"));
    test::WriteFile(dir_->File("Good.json"), R"({"name": "Good", "file": "Good", "background": "#000080",
      "fit": "screen", "interval": 3, "order": "sequential", "effects": ["Wipe Down"], "title_screen": false,
      "slides": [{"image": "quad.png"}, {"image": "quad.png"}]})");
    EXPECT_EQ(Shell("'" SHOWPACK_EXE "' build '" + dir_->File("Good.json") + "' -o '" + dir_->File("good") +
                    "' --saver '" SHOWSAVER_EXE "' --uninstaller '" SHOWUNINST_EXE "' >/dev/null"),
              0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete server_;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(desktop_.Open(std::get<1>(GetParam())));
    display_ = desktop_.display();
  }

  // A copy of the good show under another name; returns the path of its
  // program.
  std::string CopyShow(const std::string& name) {
    test::WriteFile(dir_->File("good/" + name + ".epi"), test::ReadFile(dir_->File("good/Good.epi")));
    test::WriteFile(dir_->File("good/" + name + ".epc"), test::ReadFile(dir_->File("good/Good.epc")));
    const std::string exe = dir_->File("good/" + name + ".scr");
    ::unlink(exe.c_str());
    EXPECT_EQ(::symlink(SHOWSAVER_EXE, exe.c_str()), 0);
    return exe;
  }
  // The show's files as damage leaves them, each written over in place.
  void Apply(const std::string& name, const Damage& damage) {
    Bytes epi = test::ReadFile(dir_->File("good/" + name + ".epi"));
    Bytes epc = test::ReadFile(dir_->File("good/" + name + ".epc"));
    damage.apply(epi, epc);
    test::WriteFile(dir_->File("good/" + name + ".epi"), epi);
    test::WriteFile(dir_->File("good/" + name + ".epc"), epc);
  }

  std::string Errors(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool ScreenShowsBox() { return ShowsErrorBox(display_, DefaultRootWindow(display_), kScreenW, kScreenH); }
  // The first slide with its JPEG's second half zeroed: the upper quadrants
  // (red, green) down to a quarter of the screen, the decoder's grey at the
  // bottom instead of the lower ones (blue, yellow).
  bool ScreenShowsCutSlide() {
    const Window root = DefaultRootWindow(display_);
    for (int x : {kScreenW / 8, kScreenW / 4, kScreenW * 3 / 8})
      for (int y : {kScreenH / 16, kScreenH / 4 - 8}) {
        if (!Near(test::WindowPixel(root, x, y, display_), kQuadrant[0])) return false;
        if (!Near(test::WindowPixel(root, x + kScreenW / 2, y, display_), kQuadrant[1])) return false;
      }
    for (int x : {kScreenW / 8, kScreenW * 5 / 8})
      if (!Near(test::WindowPixel(root, x, kScreenH - 8, display_), kCutGrey)) return false;
    return true;
  }

  void SaveScreen(const std::string& name) {
    Shell("import -window root '" + test::OutputDir() + "/" + name + ".png' 2>/dev/null");
  }

  static SuiteServer* server_;
  static test::TempDir* dir_;
  TestDesktop desktop_;
  Display* display_ = nullptr;
};
SuiteServer* DamagedShowE2E::server_ = nullptr;
test::TempDir* DamagedShowE2E::dir_ = nullptr;

TEST_P(DamagedShowE2E, AKeyEndsTheShowAndStandardErrorNamesTheFile) {
  const auto& [damage, wm] = GetParam();
  const std::string name = std::string(damage.name) + (wm ? "Wm" : "");
  const std::string exe = CopyShow(name);
  if (!damage.whileRunning) Apply(name, damage);
  const std::string errors = dir_->File(name + ".err");
  Saver saver(exe, {"/s"}, "", {}, errors);
  if (damage.whileRunning) {
    // Once slide 1 is whole on the screen, a slide is still to be read.
    ASSERT_TRUE(WaitFor([&] { return ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH); },
                        kShowLimit))
        << "slide 1 did not come " << Errors(errors);
    Apply(name, damage);
  }
  if (damage.box) {
    EXPECT_TRUE(WaitFor([&] { return ScreenShowsBox(); }, kShowLimit)) << "the error box is not on the screen";
    if (std::string(damage.name) == "CutInTheMiddle") SaveScreen(wm ? "damaged_show_openbox" : "damaged_show");
  } else if (damage.cutSlide) {
    EXPECT_TRUE(WaitFor([&] { return ScreenShowsCutSlide(); }, kShowLimit)) << "the cut slide is not on the screen";
    SaveScreen(wm ? "damaged_jpeg_openbox" : "damaged_jpeg");
  }
  if (damage.named) {
    EXPECT_TRUE(WaitFor([&] { return Errors(errors).find("showsaver: ") != std::string::npos; }, kShowLimit))
        << "standard error said nothing";
  } else {
    // Nothing to wait for: whatever would fail comes with the first slides.
    std::this_thread::sleep_for(2500ms);
  }
  ASSERT_TRUE(saver.Running()) << Errors(errors);
  Shell("xdotool key a");
  EXPECT_EQ(saver.WaitExit(kEndLimit), 0);
  const std::string said = Errors(errors);
  if (!damage.named) {
    EXPECT_EQ(said.find("showsaver: "), std::string::npos) << said;
    return;
  }
  EXPECT_NE(said.find("showsaver: " + dir_->File("good/" + name) + damage.named), std::string::npos) << said;
  // Said once, however often the window was activated.
  EXPECT_EQ(said.find("showsaver: ", said.find("showsaver: ") + 1), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedShowE2E, ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::Values(false, true)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_UnderOpenbox" : "_Bare");
                         });

}  // namespace
}  // namespace show
