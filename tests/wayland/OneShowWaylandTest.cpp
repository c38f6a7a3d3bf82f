// The full-screen show natively on a private headless sway with two outputs:
// one show at a time (a second /s ends at once, one key ends the first and
// both outputs show the desktop again), and SHOW_OUTPUT naming no output
// said on standard error.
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

constexpr int kShowW = 800, kShowH = 600;    // HEADLESS-1
constexpr int kOtherW = 640, kOtherH = 480;  // HEADLESS-2, to its right
constexpr uint32_t kDesktop = 0x203040;      // the session's background

// What an output shows now, by a grim screenshot: the slide over all of it,
// or the desktop's background all over.
class OutputShot {
 public:
  OutputShot(const test::SwaySession& sway, const std::string& output, const std::string& path) {
    if (!sway.Run("grim -o " + output + " " + test::ShellQuote(path))) return;
    surface_ = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
  }
  ~OutputShot() {
    if (surface_) cairo_surface_destroy(surface_);
  }
  OutputShot(const OutputShot&) = delete;
  OutputShot& operator=(const OutputShot&) = delete;

  bool ShowsSlide() const {
    if (!surface_) return false;
    const int w = Width(), h = Height();
    for (int q = 0; q < 4; ++q)
      for (const auto& [fx, fy] : {std::pair{0.05, 0.05}, {0.5, 0.5}, {0.95, 0.95}}) {
        const int x = (q % 2) * w / 2 + static_cast<int>(fx * (w / 2 - 1));
        const int y = (q / 2) * h / 2 + static_cast<int>(fy * (h / 2 - 1));
        if (!Near(Pixel(x, y), kQuadrant[q])) return false;
      }
    return true;
  }
  // Nothing of a show left: the background on a grid of points.
  bool ShowsDesktop() const {
    if (!surface_) return false;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j)
        if (Pixel(i * (Width() - 1) / 8, j * (Height() - 1) / 8) != kDesktop) return false;
    return true;
  }

 private:
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  uint32_t Pixel(int x, int y) const {
    const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    return d[y * (cairo_image_surface_get_stride(surface_) / 4) + x] & 0xFFFFFF;
  }
  cairo_surface_t* surface_ = nullptr;
};

class OneShowWayland : public ::testing::Test {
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
    // A keyboard on the seat from before the show, as a desktop has one.
    keyboard_ = std::make_unique<test::Process>("/usr/bin/setpriv", sway_->AsUser({"wtype", "-s", "600000"}));
    if (!WaitFor([&] { return sway_->Run("swaymsg -t get_inputs | grep -q keyboard"); }))
      SHOW_SKIP_OR_FAIL("wtype cannot give sway a virtual keyboard here");
  }

  // The program in full-screen mode as the session's user, standard error
  // into Log(name).
  std::unique_ptr<test::Process> StartSaver(const std::string& name, const std::vector<std::string>& env = {}) {
    std::vector<std::string> all{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "LSAN_OPTIONS=" + kLsanOptions};
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<test::Process>("/usr/bin/setpriv", sway_->AsUser({show_, "/s"}, all),
                                           std::vector<std::pair<std::string, std::string>>{}, Log(name));
  }
  std::string Log(const std::string& name) const { return sway_->Work() + "/" + name + ".log"; }
  std::string Said(const std::string& name) const {
    std::string text;
    for (unsigned char c : test::ReadFile(Log(name))) text += static_cast<char>(c);
    return text;
  }
  std::string ShotPath(const std::string& output) const { return sway_->Work() + "/" + output + ".png"; }
  bool ShowsSlide(const std::string& output) { return OutputShot(*sway_, output, ShotPath(output)).ShowsSlide(); }
  bool ShowsDesktop(const std::string& output) {
    return OutputShot(*sway_, output, ShotPath(output)).ShowsDesktop();
  }

  static test::TempDir* dir_;
  static std::string show_;
  std::unique_ptr<test::SwaySession> sway_;
  std::unique_ptr<test::Process> keyboard_;
};
test::TempDir* OneShowWayland::dir_ = nullptr;
std::string OneShowWayland::show_;

TEST_F(OneShowWayland, ASecondShowEndsAtOnceAndOneKeyEndsTheFirst) {
  auto first = StartSaver("first");
  ASSERT_TRUE(WaitFor([&] { return ShowsSlide("HEADLESS-1"); }, 10000ms)) << Said("first");
  auto second = StartSaver("second");
  EXPECT_EQ(second->WaitExit(5000ms), 0);
  EXPECT_EQ(Said("second"), "showsaver: a show is already on screen; this one ends\n");
  ASSERT_TRUE(first->Running()) << Said("first");
  EXPECT_TRUE(ShowsSlide("HEADLESS-1"));
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(first->WaitExit(5000ms), 0);
  EXPECT_TRUE(WaitFor([&] { return ShowsDesktop("HEADLESS-1") && ShowsDesktop("HEADLESS-2"); }))
      << "a show's surface is left on an output";
}

TEST_F(OneShowWayland, AnOutputNameThatNamesNoneIsSaidWithTheOutputsThereAre) {
  auto saver = StartSaver("saver", {"SHOW_OUTPUT=DP-9"});
  ASSERT_TRUE(WaitFor([&] { return ShowsSlide("HEADLESS-1"); }, 10000ms)) << Said("saver");
  EXPECT_EQ(Said("saver"),
            "showsaver: SHOW_OUTPUT=DP-9 names no output; the outputs are HEADLESS-1, HEADLESS-2; the show is on "
            "HEADLESS-1\n");
  ASSERT_TRUE(sway_->Run("wtype a"));
  EXPECT_EQ(saver->WaitExit(5000ms), 0);
}

}  // namespace
}  // namespace show
