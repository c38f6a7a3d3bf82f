// The settings dialog's keyboard, in-process on a private X server: Tab and
// Shift+Tab, sent to the dialog's window as key events of the X server, walk
// every control that takes the focus, OK and Cancel included, in the tab
// order of the form, and come round again.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/settings/CaSaverConfigs.h"
#include "tests/settings/RecordedBoxes.h"
#include "tests/settings/TabStops.h"
#include "tests/support/TestSupport.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <FL/x.H>
#include <X11/keysym.h>

namespace show {
namespace {

class SaverConfigKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new test::Xvfb(800, 600); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    SetExeName(dir.File("Show.scr").c_str());
  }

  void WriteShow(const test::TTabCase& c) {
    TSaverSettings s = ZeroSettings();
    s.Interval = 7;
    s.HasSound = c.hasSound;
    s.Sequential = c.sequential;
    s.SoundOn = c.soundOn;
    s.Effects[2] = 1;
    SaveSettingsFile(dir.File("Show.epc"), s);
  }

  // Shows the dialog and gives its window the input focus, as a window
  // manager does; the dialog then focuses its first control.
  std::unique_ptr<TCaSaverConfig> Open() {
    auto form = std::make_unique<TCaSaverConfig>(boxes);
    form->show();
    Pump([&] { return form->visible() && fl_xid(form.get()); });
    XSetInputFocus(fl_display, fl_xid(form.get()), RevertToParent, CurrentTime);
    Pump([] { return Fl::focus() != nullptr; });
    return form;
  }

  // Runs the event loop until done() or 10 seconds have passed.
  template <class F>
  static void Pump(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) Fl::wait(0.02);
  }

  // Tab, or Shift+Tab, pressed and released in the dialog's window; returns
  // once the dialog has handled both.
  static void PressTab(TCaSaverConfig& form, bool shift) {
    const Window window = fl_xid(&form);
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.display = fl_display;
      e.xkey.window = window;
      e.xkey.root = RootWindow(fl_display, fl_screen);
      e.xkey.time = CurrentTime;
      e.xkey.same_screen = True;
      e.xkey.state = shift ? ShiftMask : 0;
      e.xkey.keycode = XKeysymToKeycode(fl_display, XK_Tab);
      XSendEvent(fl_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XSync(fl_display, False);
    while (Fl::wait(0) > 0) {
    }
  }

  // The name of the focused control.
  static std::string Focused(const TCaSaverConfig& form) {
    for (const std::string& name : TabOrder())
      if (form.FindComponent(name) == Fl::focus()) return name;
    return Fl::focus() ? "(another widget)" : "(none)";
  }

  static test::Xvfb* xvfb_;
  test::TempDir dir;
  test::TRecordedBoxes boxes;
};

test::Xvfb* SaverConfigKeysTest::xvfb_ = nullptr;

// A full round forwards from the first control and one backwards, control by
// control; the sound buttons of a show without sound are passed over.
TEST_F(SaverConfigKeysTest, TabAndShiftTabGoRoundEveryControlInTabOrder) {
  for (const test::TTabCase& c : test::kTabCases) {
    SCOPED_TRACE(c.what);
    WriteShow(c);
    auto form = Open();
    const std::vector<std::string> stops = test::TabStops(c);
    const size_t n = stops.size();
    ASSERT_EQ(Focused(*form), stops[0]);
    for (size_t i = 1; i <= n; ++i) {
      PressTab(*form, false);
      ASSERT_EQ(Focused(*form), stops[i % n]) << "Tab number " << i;
    }
    for (size_t i = 1; i <= n; ++i) {
      PressTab(*form, true);
      ASSERT_EQ(Focused(*form), stops[(n - i) % n]) << "Shift+Tab number " << i;
    }
    form->hide();
  }
}

}  // namespace
}  // namespace show
