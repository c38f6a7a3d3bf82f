// One full-screen show at a time, on a private X server with and without a
// window manager (openbox): a second /s ends at once and leaves the screen to
// the first, which one key still ends; and two shows that both run (each
// with a lock folder of its own, as two sessions' programs would) both end
// on the same input, whichever of them holds the keyboard.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/X11Properties.h"
#include "tests/support/TestSupport.h"
#include "tests/window/SaverTestKit.h"

namespace show {
namespace {

namespace kit = test::kit;
using namespace kit;

constexpr int kScreenW = 640, kScreenH = 480;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The viewable windows of class "showsaver" anywhere in the tree (a window
// manager reparents them into its frames).
int ShowWindowsOnScreen(Display* d, Window w) {
  int n = 0;
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    XWindowAttributes wa;
    if (hint.res_class && std::string(hint.res_class) == "showsaver" && XGetWindowAttributes(d, w, &wa) &&
        wa.map_state == IsViewable)
      ++n;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) n += ShowWindowsOnScreen(d, children[i]);
    if (children) XFree(children);
  }
  return n;
}

class OneShowE2E : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    server_ = new SuiteServer(kScreenW, kScreenH);
    dir_ = new test::TempDir;
    show_ = BuildShow(*dir_, "Quad");
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete server_;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(desktop_.Open(GetParam()));
    display_ = desktop_.display();
  }

  // A show run by a session whose runtime folder (where the lock lies) is
  // dir/runtime-NAME; standard error into dir/NAME.err.
  std::unique_ptr<Saver> Start(const std::string& name, const std::string& runtime) {
    const std::string folder = dir_->File("runtime-" + runtime);
    ::mkdir(folder.c_str(), 0700);
    return std::make_unique<Saver>(show_, std::vector<std::string>{"/s"}, "",
                                   std::vector<std::pair<std::string, std::string>>{{"XDG_RUNTIME_DIR", folder}},
                                   Err(name));
  }
  std::string Err(const std::string& name) const { return dir_->File(name + ".err"); }

  bool ScreenShowsSlide() { return kit::ShowsSlide(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH); }
  int ShowWindows() { return ShowWindowsOnScreen(display_, DefaultRootWindow(display_)); }
  void SaveScreen(const std::string& name) {
    Shell("import -window root '" + test::OutputDir() + "/" + name + ".png' 2>/dev/null");
  }
  std::string Suffix() const { return GetParam() ? "_openbox" : "_bare"; }

  // Both shows have drawn their first slide: the second covers the first.
  void StartTwoShows(std::unique_ptr<Saver>& first, std::unique_ptr<Saver>& second) {
    first = Start("first", "a");
    ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); })) << "the first show did not cover the screen";
    const int before = ShowWindows();
    second = Start("second", "b");
    ASSERT_TRUE(WaitFor([&] { return ShowWindows() > before; })) << ReadText(Err("second"));
    ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); })) << "the second show did not cover the screen";
    ASSERT_TRUE(first->Running()) << ReadText(Err("first"));
    ASSERT_TRUE(second->Running()) << ReadText(Err("second"));
  }

  // Nothing of any show is left: no window, and the slide is gone.
  void ExpectScreenLeft() {
    EXPECT_TRUE(WaitFor([&] { return ShowWindows() == 0; })) << ShowWindows() << " show windows left";
    EXPECT_FALSE(ScreenShowsSlide());
  }

  static SuiteServer* server_;
  static test::TempDir* dir_;
  static std::string show_;
  TestDesktop desktop_;
  Display* display_ = nullptr;
};
SuiteServer* OneShowE2E::server_ = nullptr;
test::TempDir* OneShowE2E::dir_ = nullptr;
std::string OneShowE2E::show_;

TEST_P(OneShowE2E, ASecondShowEndsAtOnceAndOneKeyEndsTheFirst) {
  auto first = Start("first", "same");
  ASSERT_TRUE(WaitFor([&] { return ScreenShowsSlide(); })) << "the show did not cover the screen";
  auto second = Start("second", "same");
  EXPECT_EQ(second->WaitExit(5000ms), 0);
  EXPECT_EQ(ReadText(Err("second")), "showsaver: a show is already on screen; this one ends\n");
  ASSERT_TRUE(first->Running()) << ReadText(Err("first"));
  EXPECT_EQ(ShowWindows(), 1);
  EXPECT_TRUE(ScreenShowsSlide());
  Shell("xdotool key a");
  EXPECT_EQ(first->WaitExit(5000ms), 0);
  ExpectScreenLeft();
  // The lock went with the first show: a new one runs.
  auto third = Start("third", "same");
  EXPECT_TRUE(WaitFor([&] { return ScreenShowsSlide(); })) << ReadText(Err("third"));
  Shell("xdotool key a");
  EXPECT_EQ(third->WaitExit(5000ms), 0);
  ExpectScreenLeft();
}

// Two shows that the lock did not keep apart: the one that holds the
// keyboard and the one that does not both end on one key.
TEST_P(OneShowE2E, TwoShowsThatBothRunEndOnOneKey) {
  std::unique_ptr<Saver> first, second;
  ASSERT_NO_FATAL_FAILURE(StartTwoShows(first, second));
  SaveScreen("two_shows" + Suffix());
  Shell("xdotool key space");
  EXPECT_EQ(first->WaitExit(5000ms), 0) << ReadText(Err("first"));
  EXPECT_EQ(second->WaitExit(5000ms), 0) << ReadText(Err("second"));
  ExpectScreenLeft();
  SaveScreen("two_shows_ended" + Suffix());
}

// Moves as a mouse makes them (relative: a warp to a position is no device
// input, and the show that does not hold the pointer would not see it).
TEST_P(OneShowE2E, TwoShowsThatBothRunEndOnTheFourthMouseMove) {
  std::unique_ptr<Saver> first, second;
  ASSERT_NO_FATAL_FAILURE(StartTwoShows(first, second));
  for (int i = 1; i <= 3; ++i) Shell("xdotool mousemove_relative 40 10");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(first->Running()) << "three moves ended the first show";
  EXPECT_TRUE(second->Running()) << "three moves ended the second show";
  Shell("xdotool mousemove_relative 40 10");
  EXPECT_EQ(first->WaitExit(5000ms), 0) << ReadText(Err("first"));
  EXPECT_EQ(second->WaitExit(5000ms), 0) << ReadText(Err("second"));
  ExpectScreenLeft();
}

// A show without its files runs as the rules say (black without settings
// and pictures, the slides' backgrounds without pictures) and says which
// file it runs without.
TEST_P(OneShowE2E, AShowWithoutItsFilesSaysWhichOnStandardError) {
  struct Case {
    const char* name;
    bool epc;
    uint32_t middle;  // the screen's middle
  };
  const std::string advice = "; start a show by its NAME.scr, beside its NAME.epc and NAME.epi\n";
  for (const Case& c : {Case{"Nothing", false, 0x000000}, Case{"NoPictures", true, kBackground}}) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_->File(std::string("out/") + c.name + Suffix());
    if (c.epc) test::WriteFile(base + ".epc", test::ReadFile(dir_->File("out/Quad.epc")));
    ASSERT_EQ(::symlink(SHOWSAVER_EXE, (base + ".scr").c_str()), 0);
    const std::string folder = dir_->File("runtime-files");
    ::mkdir(folder.c_str(), 0700);
    Saver saver(base + ".scr", {"/s"}, "", {{"XDG_RUNTIME_DIR", folder}}, Err(c.name));
    ASSERT_TRUE(WaitFor([&] { return ShowWindows() == 1; })) << ReadText(Err(c.name));
    EXPECT_TRUE(WaitFor([&] {
      return test::WindowPixel(DefaultRootWindow(display_), kScreenW / 2, kScreenH / 2, display_) == c.middle;
    }));
    std::string said = c.epc ? "" : "showsaver: " + base + ".epc: no such file, so the show runs without its settings" + advice;
    said += "showsaver: " + base + ".epi: no such file, so the slides show without their pictures" + advice;
    EXPECT_EQ(ReadText(Err(c.name)), said);
    Shell("xdotool key a");
    EXPECT_EQ(saver.WaitExit(5000ms), 0);
    ExpectScreenLeft();
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, OneShowE2E, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "Bare"; });

}  // namespace
}  // namespace show
