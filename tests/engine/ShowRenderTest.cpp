// showrender run as authors run it, on shows made here.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/SysUtils.h"
#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

// Result holds what one showrender run left behind: its exit code, everything it printed and
// everything it wrote as errors.
struct Result {
  int exitCode;
  std::string out;  // standard output
  std::string err;  // standard error
};

// RunRender runs showrender through the shell with standard error redirected to a file in its own
// temporary folder, and reads standard output through the popen pipe in 512-byte pieces until
// fread returns 0. The arguments go in as given, so every caller wraps its paths in single quotes
// itself.
Result RunRender(const std::string& args) {
  test::TempDir errDir;
  const std::string errFile = errDir.File("stderr");
  const std::string cmd = "'" SHOWRENDER_EXE "' " + args + " 2>'" + errFile + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the child to end, so the error file is read only after the program has
  // finished writing it.
  const int status = ::pclose(p);
  const auto err = test::ReadFile(errFile);
  // A run that did not exit normally, for example one killed by a signal, gives -1. This keeps a
  // crash apart from the exit code 1 that the refusal tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, std::string(err.begin(), err.end())};
}

class ShowRender : public testing::Test {
 protected:
  // Puts Show.epc and Show.epi side by side in the temporary folder. The tests then name the show
  // as Show.scr or as a bare Show beside them.
  void WriteShow(TSaverSettings s, const test::Bytes& container) {
    SaveSettingsFile(dir.File("Show.epc"), s);
    test::WriteFile(dir.File("Show.epi"), container);
  }
  // Three pictures shown in order, each fitted to the screen, with one effect switched on. The
  // runs below report that effect at index 8 as effect 9.
  static TSaverSettings ThreeSlides() {
    TSaverSettings s = ZeroSettings();
    s.ImageCount = 3;
    s.Sequential = 1;
    s.ShowTitle = 1;
    s.FitToScreen = 1;
    s.Interval = 2;
    s.Effects[8] = 1;  // Wipe Left
    return s;
  }
  test::TempDir dir;
  // The output folder sits inside the temporary folder but is not created here. The refusal test
  // relies on that when it checks that nothing was written.
  std::string out = dir.File("out");
};

TEST_F(ShowRender, WritesEveryTickAndTellsSlotAndEffect) {
  WriteShow(ThreeSlides(), test::MakeContainer({{test::MakeBmp24(16, 12, 0xFF0000), ".bmp"},
                                            {test::MakeBmp24(16, 12, 0x00FF00), ".bmp"},
                                            {test::MakeBmp24(16, 12, 0x0000FF), ".bmp"}}));
  // The expected slots run 1, 2, 3, then 0, then 1 again over five ticks. With --ticks 5 there is
  // no sixth picture.
  const Result r = RunRender("'" + dir.File("Show.scr") + "' --size 160x120 --ticks 5 -o '" + out + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out,
            "tick 1 slot 1 effect 9\ntick 2 slot 2 effect 9\ntick 3 slot 3 effect 9\n"
            "tick 4 slot 0 effect 9\ntick 5 slot 1 effect 9\n");
  // (80, 60) is the middle of the 160 x 120 frame, so each of the first three ticks shows its own
  // colour there.
  EXPECT_EQ(test::PngPixel(out + "/tick-001.png", 80, 60), 0xFF0000u);
  EXPECT_EQ(test::PngPixel(out + "/tick-002.png", 80, 60), 0x00FF00u);
  EXPECT_EQ(test::PngPixel(out + "/tick-003.png", 80, 60), 0x0000FFu);
  EXPECT_FALSE(std::filesystem::exists(out + "/tick-006.png"));
}

TEST_F(ShowRender, StepsWriteEveryDrawingOperationOfATransition) {
  WriteShow(ThreeSlides(), test::MakeContainer({{test::MakeBmp24(16, 12, 0xFF0000), ".bmp"},
                                            {test::MakeBmp24(16, 12, 0x00FF00), ".bmp"},
                                            {test::MakeBmp24(16, 12, 0x0000FF), ".bmp"}}));
  const Result r = RunRender("'" + dir.File("Show") + "' --size 100x50 --ticks 1 -o '" + out + "' --steps");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // With --steps, a tick writes four-digit numbered step files. Step 0100 exists and 0101 does
  // not, so this transition took exactly 100 steps.
  EXPECT_TRUE(std::filesystem::exists(out + "/tick-001-step-0100.png"));
  EXPECT_FALSE(std::filesystem::exists(out + "/tick-001-step-0101.png"));
  // Wipe Left uncovers the picture from the right: the middle is still old
  // after the first step and new after the last.
  EXPECT_EQ(test::PngPixel(out + "/tick-001-step-0001.png", 50, 25), 0x000000u);
  // (50, 25) is the middle of the 100 x 50 frame. On the first tick the old picture is black, and
  // it is still black there at step 40.
  EXPECT_EQ(test::PngPixel(out + "/tick-001-step-0040.png", 50, 25), 0x000000u);
  EXPECT_EQ(test::PngPixel(out + "/tick-001-step-0100.png", 50, 25), 0xFF0000u);
}

TEST_F(ShowRender, AHaltedShowIsReportedAndEndsNormally) {
  TSaverSettings s = ThreeSlides();
  s.ImageCount = 2;
  // The second picture is 16 x 0. The run must report the halt in tick 2 on standard output and
  // still exit with 0.
  WriteShow(s, test::MakeContainer({{test::MakeBmp24(16, 12, 0xFF0000), ".bmp"}, {test::MakeBmp24(16, 0, 0), ".bmp"}}));
  const Result r = RunRender("'" + dir.File("Show.scr") + "' --size 64x48 --ticks 5 -o '" + out + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("tick 1 slot 1 effect 9\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("halted in tick 2: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("tick 3"), std::string::npos) << r.out;
}

TEST_F(ShowRender, AShowThatCannotStartIsAnError) {
  // An empty container whose last byte is changed. The run must fail with exit code 1, print
  // nothing on standard output, and name the error on standard error.
  test::Bytes b = test::MakeContainer({});
  b[b.size() - 1] = 0x7F;  // an index length far beyond the file
  WriteShow(ThreeSlides(), b);
  const Result r = RunRender("'" + dir.File("Show.scr") + "' --size 64x48 --ticks 1 -o '" + out + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Range check error"), std::string::npos) << r.err;
}

// A path that names no show (no settings file beside it: a typo, a folder)
// is refused before anything is written.
TEST_F(ShowRender, APathThatNamesNoShowIsRefused) {
  // Three paths are tried: a missing .scr in an existing folder, the folder itself, and a path
  // under a folder that does not exist.
  for (const std::string show : {dir.File("Nope.scr"), dir.Path(), std::string("/no/such/Nope.scr")}) {
    const Result r = RunRender("'" + show + "' --size 64x48 --ticks 1 -o '" + out + "'");
    EXPECT_EQ(r.exitCode, 1) << show;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is not a show"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << show;
  }
}

TEST_F(ShowRender, PreviewComposesAtScreenSizeAndScalesDown) {
  WriteShow(ThreeSlides(), test::MakeContainer({{test::MakeBmp24(16, 12, 0xFF0000), ".bmp"},
                                            {test::MakeBmp24(16, 12, 0x00FF00), ".bmp"},
                                            {test::MakeBmp24(16, 12, 0x0000FF), ".bmp"}}));
  // The frame is composed at 400 x 300 and written at 40 x 30. Its middle, at (20, 15), is still
  // the first picture's red.
  const Result r =
      RunRender("'" + dir.File("Show.scr") + "' --size 40x30 --ticks 1 --preview --screen 400x300 -o '" + out + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(test::PngPixel(out + "/tick-001.png", 20, 15), 0xFF0000u);
}

// The whole path an author takes: a description, showpack, then showrender
// on the show it wrote.
TEST_F(ShowRender, ShowsBuiltByShowpackAppearWhereTheyBelong) {
  test::WriteFile(dir.File("red.bmp"), test::MakeBmp24(40, 20, 0xFF0000));
  test::WriteFile(dir.File("green.bmp"), test::MakeBmp24(40, 20, 0x00FF00));
  test::WriteFile(dir.File("show.json"), std::string(R"({
    "name": "Packed", "file": "Packed", "fit": "original", "interval": 1,
    "background": "#0000FF", "effects": ["Wipe Down"],
    "slides": ["red.bmp", {"image": "green.bmp",
                            "caption": {"text": "Hi", "placement": "top-left", "color": "#FFFF00"}}]
  })"));
  const std::string folder = dir.File("installed");
  const std::string pack = "'" SHOWPACK_EXE "' build '" + dir.File("show.json") + "' -o '" + folder +
                           "' --saver '" SHOWSAVER_EXE "' --uninstaller '" SHOWUNINST_EXE "'";
  // ASSERT stops the test here, because the render checks below mean nothing without the packed
  // show.
  ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

  const Result r = RunRender("'" + folder + "/Packed.scr' --size 200x100 --ticks 3 -o '" + out + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The two slides alternate, and Wipe Down is reported as effect 12.
  EXPECT_EQ(r.out, "tick 1 slot 1 effect 12\ntick 2 slot 2 effect 12\ntick 3 slot 1 effect 12\n");
  // Each 40 x 20 picture at its own size in the middle, background around
  // it. The frame is stretched onto a window bitmap one pixel larger, so
  // edges blend: the checks stay two pixels away from them.
  EXPECT_EQ(test::PngPixel(out + "/tick-001.png", 100, 50), 0xFF0000u);
  // With "original" fit, a 40 x 20 picture in a 200 x 100 frame covers x 80 to 119 and y 40 to 59.
  // So (82, 42) lies two pixels inside its top-left corner, and (77, 50) lies three pixels left of
  // it, on the blue background.
  EXPECT_EQ(test::PngPixel(out + "/tick-001.png", 82, 42), 0xFF0000u);
  EXPECT_EQ(test::PngPixel(out + "/tick-001.png", 77, 50), 0x0000FFu);
  EXPECT_EQ(test::PngPixel(out + "/tick-002.png", 100, 50), 0x00FF00u);
  // (117, 57) lies two pixels inside the bottom-right corner, and (123, 62) lies outside it.
  EXPECT_EQ(test::PngPixel(out + "/tick-002.png", 117, 57), 0x00FF00u);
  EXPECT_EQ(test::PngPixel(out + "/tick-002.png", 123, 62), 0x0000FFu);
  // The caption stands at (16, 16) on the second slide only: yellow ink on a
  // band of the background colour.
  auto yellowish = [](uint32_t p) { return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) < 0x60; };
  bool ink = false;
  // Scans the 20 x 16 block from (16, 16). One yellowish pixel anywhere in it is enough.
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 36; ++x) ink = ink || yellowish(test::PngPixel(out + "/tick-002.png", x, y));
  EXPECT_TRUE(ink);
  // The same corner on the first slide is plain background, so no caption is drawn there.
  EXPECT_EQ(test::PngPixel(out + "/tick-001.png", 20, 20), 0x0000FFu);
}

}  // namespace
}  // namespace show
