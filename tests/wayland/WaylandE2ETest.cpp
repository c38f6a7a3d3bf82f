// The real program's full-screen show natively on Wayland, under a private
// headless sway with two outputs of different sizes: screenshots by grim,
// keys by wtype, pointer moves by our own wlpointer. Also one show at a time
// (a second /s ends at once, one key ends the first and both outputs show
// the desktop again), and SHOW_OUTPUT naming no output said on standard
// error.
#include <gtest/gtest.h>
// Xlib before the kit, which reads windows of an X server.
#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/Skips.h"
#include "tests/wayland/SwaySession.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

using namespace test::kit;

// How long a program may take to end once told to: generous, as a busy
// machine or the sanitizer's leak check at exit can take seconds. How fast
// it ends is BM_KeyToExit's figure (bench/window).
constexpr auto kEndLimit = 10000ms;

constexpr int kShowW = 800, kShowH = 600;    // HEADLESS-1, the show's
constexpr int kOtherW = 640, kOtherH = 480;  // HEADLESS-2, to its right
constexpr uint32_t kDesktop = 0x203040;      // the session's background

// A screenshot of one output, read back.
class Shot {
 public:
  Shot(const test::SwaySession& sway, const std::string& output, const std::string& path) {
    if (!sway.Run("grim -o " + output + " " + test::ShellQuote(path))) return;
    surface_ = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
  }
  ~Shot() {
    if (surface_) cairo_surface_destroy(surface_);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;

  bool Taken() const { return surface_ != nullptr; }
  int Width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
  int Height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }
  uint32_t Pixel(int x, int y) const {
    const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    return d[y * (cairo_image_surface_get_stride(surface_) / 4) + x] & 0xFFFFFF;
  }
  // The slide scaled over the whole picture: each quadrant's colour near its
  // corners and its middle.
  bool ShowsSlide() const {
    if (!surface_) return false;
    const int w = Width(), h = Height();
    for (int q = 0; q < 4; ++q)
      for (const auto& [fx, fy] : {std::pair{0.05, 0.05}, {0.5, 0.5}, {0.95, 0.95}, {0.05, 0.95}, {0.95, 0.05}}) {
        const int x = (q % 2) * w / 2 + static_cast<int>(fx * (w / 2 - 1));
        const int y = (q / 2) * h / 2 + static_cast<int>(fy * (h / 2 - 1));
        if (!Near(Pixel(x, y), kQuadrant[q])) return false;
      }
    return true;
  }
  // One colour all over: a grid of points, the corners among them.
  bool All(uint32_t colour) const {
    if (!surface_) return false;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j)
        if (Pixel(i * (Width() - 1) / 8, j * (Height() - 1) / 8) != colour) return false;
    return true;
  }
  bool Black() const { return All(0); }
  // Nothing of a show left: the session's background all over.
  bool ShowsDesktop() const { return All(kDesktop); }

 private:
  cairo_surface_t* surface_ = nullptr;
};

class WaylandE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    ::chmod(dir_->Path().c_str(), 0755);  // the session's user reads the show
    show_ = BuildShow(*dir_, "Quad");
  }
  static void TearDownTestSuite() { delete dir_; }

  void SetUp() override {
    sway_ = std::make_unique<test::SwaySession>(kShowW, kShowH);
    if (!sway_->Ready()) SHOW_SKIP_OR_FAIL("no headless sway here: " + sway_->Why());
    ASSERT_TRUE(sway_->Msg("create_output"));
    ASSERT_TRUE(sway_->Msg("output HEADLESS-2 mode " + std::to_string(kOtherW) + "x" + std::to_string(kOtherH) +
                           " position " + std::to_string(kShowW) + " 0"));
    // A keyboard on the seat from before the show, as a desktop has one: a
    // wtype that holds its virtual keyboard while it sleeps. Without one,
    // each wtype brings the seat's keyboard and takes it along, and its key
    // would go out before the program could bind the keyboard.
    keyboard_ = std::make_unique<test::Process>("/usr/bin/setpriv", sway_->AsUser({"wtype", "-s", "600000"}));
    if (!WaitFor([&] { return sway_->Run("swaymsg -t get_inputs | grep -q keyboard"); }, 10000ms))
      SHOW_SKIP_OR_FAIL("wtype cannot give sway a virtual keyboard here\n" + sway_->Log());
  }

  // The program in full-screen mode as the session's user, standard error
  // into Log(name).
  std::unique_ptr<test::Process> StartSaver(const std::vector<std::string>& env = {},
                                            const std::string& name = "saver") {
    std::vector<std::string> all{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "LSAN_OPTIONS=" + kLsanOptions};
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<test::Process>("/usr/bin/setpriv", sway_->AsUser({show_, "/s"}, all),
                                           std::vector<std::pair<std::string, std::string>>{}, Log(name));
  }
  std::string Log(const std::string& name) const { return sway_->Work() + "/" + name + ".log"; }
  std::string Said(const std::string& name = "saver") const {
    std::string text;
    for (unsigned char c : test::ReadFile(Log(name))) text += static_cast<char>(c);
    return text;
  }
  std::string ShotPath(const std::string& name) const { return sway_->Work() + "/" + name + ".png"; }
  bool OutputShowsSlide(const std::string& output) {
    return Shot(*sway_, output, ShotPath(output)).ShowsSlide();
  }
  bool OutputBlack(const std::string& output) { return Shot(*sway_, output, ShotPath(output)).Black(); }
  bool OutputShowsDesktop(const std::string& output) {
    return Shot(*sway_, output, ShotPath(output)).ShowsDesktop();
  }
  // Keeps the screenshot where people look at them.
  void Keep(const std::string& output, const std::string& name) {
    Shot(*sway_, output, ShotPath(output));
    Shell("cp " + test::ShellQuote(ShotPath(output)) + " " + test::ShellQuote(test::OutputDir() + "/" + name));
  }
  bool MovePointer(const std::vector<std::string>& positions) {
    std::string line = "'" WLPOINTER_EXE "' " + std::to_string(kShowW + kOtherW) + "x" + std::to_string(kShowH);
    for (const std::string& p : positions) line += " " + p;
    return sway_->Run(line);
  }

  static test::TempDir* dir_;
  static std::string show_;
  std::unique_ptr<test::SwaySession> sway_;
  std::unique_ptr<test::Process> keyboard_;
};
test::TempDir* WaylandE2E::dir_ = nullptr;
std::string WaylandE2E::show_;

TEST_F(WaylandE2E, TheShowFillsTheFirstOutputTheOtherIsBlackAndAKeyEndsIt) {
  {
    const Shot before(*sway_, "HEADLESS-2", ShotPath("before"));
    ASSERT_TRUE(before.Taken()) << "grim took no screenshot";
    ASSERT_FALSE(before.Black()) << "the desktop's background should show before the show";
  }
  auto saver = StartSaver();
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms))
      << "the slide did not cover HEADLESS-1 at its full size";
  EXPECT_TRUE(WaitFor([&] { return OutputBlack("HEADLESS-2"); })) << "HEADLESS-2 was not covered in black";
  Keep("HEADLESS-1", "wayland_show.png");
  Keep("HEADLESS-2", "wayland_cover.png");
  EXPECT_TRUE(saver->Running());
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(saver->WaitExit(kEndLimit), 0);
}

TEST_F(WaylandE2E, TheOutputNamedBySHOW_OUTPUTGetsTheShowAtItsOwnSize) {
  auto saver = StartSaver({"SHOW_OUTPUT=HEADLESS-2"});
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-2"); }, 10000ms))
      << "the slide did not cover HEADLESS-2 at its full size";
  EXPECT_TRUE(OutputBlack("HEADLESS-1"));
  ASSERT_TRUE(sway_->Run("wtype -k Escape"));
  EXPECT_EQ(saver->WaitExit(kEndLimit), 0);
}

// At scale 2 the surface is half the output's pixels in each direction: the
// show is composed at the output's pixels and committed at buffer scale 2,
// so it neither fills only a quarter of the output nor spills over it (one
// quadrant enlarged over all of it).
TEST_F(WaylandE2E, OnAScaledOutputTheShowFillsItAtItsPixels) {
  ASSERT_TRUE(sway_->Msg("output HEADLESS-1 scale 2"));
  auto saver = StartSaver();
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms))
      << "the slide did not cover the scaled output";
  const Shot shot(*sway_, "HEADLESS-1", ShotPath("scaled"));
  EXPECT_EQ(shot.Width(), kShowW);
  EXPECT_EQ(shot.Height(), kShowH);
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(saver->WaitExit(kEndLimit), 0);
}

TEST_F(WaylandE2E, ThreePointerMovesLeaveTheShowRunningAndTheFourthEndsIt) {
  // The pointer rests on the show's output before the show starts.
  ASSERT_TRUE(MovePointer({"100,100"}));
  auto saver = StartSaver();
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms));
  ASSERT_TRUE(MovePointer({"110,100", "120,100", "130,100"}));
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(saver->Running()) << "three moves ended the show";
  EXPECT_TRUE(OutputShowsSlide("HEADLESS-1"));
  ASSERT_TRUE(MovePointer({"200,200"}));
  EXPECT_EQ(saver->WaitExit(kEndLimit), 0);
}

TEST_F(WaylandE2E, AnOutputAddedWhileTheShowRunsIsCoveredToo) {
  auto saver = StartSaver();
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms));
  ASSERT_TRUE(sway_->Msg("create_output"));
  ASSERT_TRUE(sway_->Msg("output HEADLESS-3 mode 320x240 position " + std::to_string(kShowW + kOtherW) + " 0"));
  EXPECT_TRUE(WaitFor([&] { return OutputBlack("HEADLESS-3"); })) << "the new output was not covered";
  EXPECT_TRUE(OutputShowsSlide("HEADLESS-1"));
  EXPECT_TRUE(saver->Running());
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(saver->WaitExit(kEndLimit), 0);
}

// The README's recipe: swayidle (without -w) runs the show after the idle
// time; a key ends it.
TEST_F(WaylandE2E, SwayidleStartsTheShowAfterTheIdleTime) {
  if (!sway_->Run("command -v swayidle")) SHOW_SKIP_OR_FAIL("swayidle is not installed (scripts/setup.sh installs it)");
  {
    test::Process idle("/usr/bin/setpriv", sway_->AsUser({"swayidle", "timeout", "1", show_ + " /s"}));
    ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms))
        << "swayidle did not start the show";
    EXPECT_TRUE(OutputBlack("HEADLESS-2"));
  }  // no second show after this one
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_TRUE(WaitFor([&] { return Shot(*sway_, "HEADLESS-1", ShotPath("after")).Taken() &&
                                   !OutputShowsSlide("HEADLESS-1"); }))
      << "the key did not end the show";
}

TEST_F(WaylandE2E, ASecondShowEndsAtOnceAndOneKeyEndsTheFirst) {
  auto first = StartSaver({}, "first");
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms)) << Said("first");
  auto second = StartSaver({}, "second");
  EXPECT_EQ(second->WaitExit(5000ms), 0);
  EXPECT_EQ(Said("second"), "showsaver: a show is already on screen; this one ends\n");
  ASSERT_TRUE(first->Running()) << Said("first");
  EXPECT_TRUE(OutputShowsSlide("HEADLESS-1"));
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(first->WaitExit(kEndLimit), 0);
  EXPECT_TRUE(WaitFor([&] { return OutputShowsDesktop("HEADLESS-1") && OutputShowsDesktop("HEADLESS-2"); }))
      << "a show's surface is left on an output";
}

TEST_F(WaylandE2E, AnOutputNameThatNamesNoneIsSaidWithTheOutputsThereAre) {
  auto saver = StartSaver({"SHOW_OUTPUT=DP-9"});
  ASSERT_TRUE(WaitFor([&] { return OutputShowsSlide("HEADLESS-1"); }, 10000ms)) << Said();
  EXPECT_EQ(Said(),
            "showsaver: SHOW_OUTPUT=DP-9 names no output; the outputs are HEADLESS-1, HEADLESS-2; the show is on "
            "HEADLESS-1\n");
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(saver->WaitExit(kEndLimit), 0);
}

}  // namespace
}  // namespace show
