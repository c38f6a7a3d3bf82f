// "Use as my screen saver" in the box after a build, on a private X server
// and in a home of the test's own: the button, clicked as the user clicks
// it, writes the choice with the minutes given and the autostart entry that
// starts showidle, the service comes up, and the box's status line says so
// in one line; a show that cannot be used is refused there and nothing is
// written.
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tools/showidle/IdleInstall.h"
#include "tools/showidle/IdleStatus.h"
#include "tools/showmaker/MakerWindow.h"
#include "tools/showmaker/UseAsSaver.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <FL/Fl_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace show {
namespace {

namespace fs = std::filesystem;
using maker::TSystem;

std::string Text(const std::string& path) {
  const std::vector<unsigned char> bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Every path under root with its content, for before-and-after checks; not
// FLTK's own preferences, which it writes in the home.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string line = e.path().string().substr(root.size());
    if (line.find("/.fltk") != std::string::npos) continue;
    if (e.is_symlink()) line += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) line += " = " + Text(e.path());
    tree.insert(line);
  }
  return tree;
}

template <class F>
bool Pump(F done, int seconds = 15) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Fl::wait(0.02);
  }
  return true;
}

// The widget of type W in the window whose label starts with `label`, or
// that has none when `label` is empty.
template <class W>
W* Find(Fl_Group& group, const std::string& label) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* c = group.child(i);
    const std::string has = c->label() ? c->label() : "";
    if (auto* w = dynamic_cast<W*>(c); w && (label.empty() ? has.empty() : has.rfind(label, 0) == 0)) return w;
    if (auto* g = c->as_group())
      if (W* w = Find<W>(*g, label)) return w;
  }
  return nullptr;
}

class UseAsSaverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new test::Xvfb(1024, 768); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  // A session of the test's own: its home and configuration, a runtime
  // folder, buses that cannot be reached (no user manager: the autostart
  // entry is the way), showidle found on PATH.
  void SetUp() override {
    home_ = dir_.File("home");
    config_ = dir_.File("config");
    runtime_ = dir_.File("runtime");
    bin_ = dir_.File("bin");
    for (const std::string& f : {home_, config_, runtime_, bin_}) fs::create_directories(f);
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::create_symlink(SHOWIDLE_EXE, bin_ + "/showidle");
    show_ = dir_.File("Holiday.scr");
    test::WriteFile(show_, "#!/bin/sh\nexec sleep 600\n");
    ::chmod(show_.c_str(), 0755);
    Set("HOME", home_);
    Set("XDG_CONFIG_HOME", config_);
    Set("XDG_RUNTIME_DIR", runtime_);
    Set("PATH", bin_ + ":/usr/bin:/bin");
    Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    Set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    for (const char* name : {"WAYLAND_DISPLAY", "SWAYSOCK", "XDG_CURRENT_DESKTOP"}) Set(name, "");
  }
  void TearDown() override {
    // Whatever the button started ends with the test.
    if (ReadIdleStatus().Running) IdleOff();
    while (Fl_Window* w = Fl::first_window()) delete w;
    for (auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
  }

  // The box after a build of show, shown.
  Fl_Window& OpenBox(const std::string& scr) {
    maker::ShowSaverUses(maker::ShowUsesFor(TSystem::Linux, scr, ""));
    Fl_Window* box = Fl::first_window();
    EXPECT_TRUE(box);
    Pump([&] { return box->visible() && fl_xid(box); });
    return *box;
  }

  // A click on the button as the X server delivers it.
  static void Click(Fl_Window& box, Fl_Widget& button) {
    Pump([&] { return box.shown() && button.visible_r(); }, 5);
    // Where the server has the window, which no window manager placed.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(fl_display, fl_xid(&box), RootWindow(fl_display, fl_screen), button.x() + button.w() / 2,
                          button.y() + button.h() / 2, &x, &y, &child);
    int status = -1;
    // From elsewhere: --sync waits for a move, and the pointer may already
    // be where the last test's box had its button.
    const std::string said = test::Capture("xdotool mousemove --sync 0 0 mousemove --sync " + std::to_string(x) +
                                               " " + std::to_string(y) + " click 1 2>&1",
                                           &status);
    ASSERT_EQ(status, 0) << said;
  }

  static test::Xvfb* xvfb_;
  test::TempDir dir_;
  std::string home_, config_, runtime_, bin_, show_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

test::Xvfb* UseAsSaverTest::xvfb_ = nullptr;

TEST_F(UseAsSaverTest, ButtonChoosesTheShowStartsTheServiceAndShowsItsStatus) {
  EXPECT_EQ(maker::FindIdleProgram(), bin_ + "/showidle");
  const std::set<std::string> before = Tree(home_), beforeConfig = Tree(config_);
  Fl_Window& box = OpenBox(show_);
  auto* use = Find<Fl_Button>(box, "Use as my screen saver");
  auto* minutes = Find<Fl_Spinner>(box, "");
  auto* status = Find<Fl_Box>(box, "The idle service");
  ASSERT_TRUE(use && minutes && status);
  EXPECT_TRUE(use->active());
  EXPECT_STREQ(status->label(), "The idle service is not running.");
  minutes->value(3);
  Click(box, *use);

  const std::string conf = config_ + "/showsaver/idle.conf";
  const std::string entry = config_ + "/autostart/showidle.desktop";
  ASSERT_TRUE(Pump([&] { return fs::exists(conf); })) << status->label();
  EXPECT_NE(Text(conf).find("show=" + show_ + "\nafter=180\nlock-after=no\n"), std::string::npos) << Text(conf);
  EXPECT_NE(Text(entry).find("\nExec=" + bin_ + "/showidle run\n"), std::string::npos) << Text(entry);
  // Nothing lands in the home when XDG_CONFIG_HOME is set.
  EXPECT_EQ(Tree(home_), before);
  auto* done = Find<Fl_Output>(box, "");
  ASSERT_TRUE(done);
  EXPECT_NE(std::string(done->value()).find("comes on after 3 minutes idle"), std::string::npos) << done->value();

  // The service the button started, as its status line tells it.
  EXPECT_TRUE(Pump([&] {
    return std::string(status->label()) == "The idle service runs, idle from X11 (XSync IDLETIME): waiting for the "
                                           "idle time.";
  })) << status->label();
  EXPECT_EQ(std::string(status->label()).find('\n'), std::string::npos);
  box.redraw();
  for (int i = 0; i < 5; ++i) Fl::wait(0.02);
  const std::string shot = test::OutputDir() + "/use-as-saver.png";
  test::Capture("import -window " + std::to_string(fl_xid(&box)) + " " + test::ShellQuote(shot) + " 2>&1");

  // `off` undoes it all, and the line follows.
  IdleOff();
  EXPECT_TRUE(Pump([&] { return std::string(status->label()) == "The idle service is not running."; }))
      << status->label();
  EXPECT_EQ(Tree(home_), before);
  EXPECT_EQ(Tree(config_), beforeConfig);
}

TEST_F(UseAsSaverTest, AShowThatCannotRunIsRefusedInTheBoxAndNothingIsWritten) {
  ::chmod(show_.c_str(), 0644);
  const std::set<std::string> before = Tree(dir_.Path());
  Fl_Window& box = OpenBox(show_);
  auto* use = Find<Fl_Button>(box, "Use as my screen saver");
  auto* status = Find<Fl_Box>(box, "The idle service");
  ASSERT_TRUE(use && status);
  Click(box, *use);
  EXPECT_TRUE(Pump([&] { return std::string(status->label()).find("not a show's program") != std::string::npos; }))
      << status->label();
  EXPECT_EQ(std::string(status->label()), show_ + ": not a show's program; give the NAME.scr that showpack or "
                                                  "showmaker built");
  EXPECT_EQ(Tree(dir_.Path()), before);
  EXPECT_FALSE(ReadIdleStatus().Running);
}

// Without showidle the button is off and the box says why.
TEST_F(UseAsSaverTest, WithoutTheServiceTheButtonIsOff) {
  fs::remove(bin_ + "/showidle");
  Set("PATH", bin_);
  EXPECT_EQ(maker::FindIdleProgram(), "");
  Fl_Window& box = OpenBox(show_);
  auto* use = Find<Fl_Button>(box, "Use as my screen saver");
  ASSERT_TRUE(use);
  EXPECT_FALSE(use->active());
  EXPECT_TRUE(Find<Fl_Box>(box, "The idle service showidle is not installed"));
}

}  // namespace
}  // namespace show
