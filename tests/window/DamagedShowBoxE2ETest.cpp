// The real program's error box on a damaged show, full screen on a private X
// server with and without a window manager (openbox): the box the user sees
// names the show's file by its base name and says what to do, pixel for
// pixel as DrawErrorBox draws it, and a key still ends the program.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/x11/X11Properties.h"
#include "showsaver/host/ErrorBox.h"
#include "tests/support/TestSupport.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

using namespace test::kit;

constexpr int kScreenW = 640, kScreenH = 480;
const std::string kName = "Vacances \u00e9t\u00e9";

class DamagedShowBoxE2E : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    server_ = new SuiteServer(kScreenW, kScreenH);
    dir_ = new test::TempDir;
    const std::string built = BuildShow(*dir_, "Good");
    const std::string out = dir_->File("out");
    // The show under a name with accents, its container cut short: the
    // index's length is read from picture data.
    std::vector<unsigned char> epi = test::ReadFile(out + "/Good.epi");
    epi.resize(1000);
    test::WriteFile(out + "/" + kName + ".epi", epi);
    test::WriteFile(out + "/" + kName + ".epc", test::ReadFile(out + "/Good.epc"));
    exe_ = out + "/" + kName + ".scr";
    EXPECT_EQ(::symlink(SHOWSAVER_EXE, exe_.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete server_;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(desktop_.Open(GetParam()));
    display_ = desktop_.display();
  }

  // The screen into b.
  void ReadScreen(TBitmap& b) {
    b.SetSize(kScreenW, kScreenH);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) b.ScanLine(y)[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
  }

  static SuiteServer* server_;
  static test::TempDir* dir_;
  static std::string exe_;
  TestDesktop desktop_;
  Display* display_ = nullptr;
};
SuiteServer* DamagedShowBoxE2E::server_ = nullptr;
test::TempDir* DamagedShowBoxE2E::dir_ = nullptr;
std::string DamagedShowBoxE2E::exe_;

TEST_P(DamagedShowBoxE2E, TheBoxNamesTheFileAndSaysWhatToDo) {
  const std::string errors = dir_->File(GetParam() ? "openbox.err" : "bare.err");
  Saver saver(exe_, {"/s"}, "", {}, errors);
  ASSERT_TRUE(WaitFor([&] { return ShowsErrorBox(display_, DefaultRootWindow(display_), kScreenW, kScreenH); }))
      << "the error box is not on the screen: " << test::Capture("cat " + test::ShellQuote(errors));

  TBitmap expected;
  expected.SetSize(kScreenW, kScreenH);
  const TRect box = DrawErrorBox(expected.Canvas(), kName, "Range check error.",
                                 kName + ".epi: Rebuild the show or copy it again.");
  TBitmap seen;
  ASSERT_NO_FATAL_FAILURE(ReadScreen(seen));
  test::WritePng(seen, test::OutputDir() + (GetParam() ? "/damaged_show_named_openbox.png" : "/damaged_show_named.png"));
  int differ = 0;
  for (int y = box.Top; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x) differ += seen.Pixel(x, y) != expected.Pixel(x, y);
  EXPECT_EQ(differ, 0) << "of the box's " << box.Width() * box.Height() << " pixels";

  Shell("xdotool key a");
  EXPECT_EQ(saver.WaitExit(5000ms), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DamagedShowBoxE2E, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "Bare"; });

}  // namespace
}  // namespace show
