// The real showsaver in its settings mode under a private X server: a show's
// files beside a link to the program, the dialog driven with xdotool (mouse
// at the controls' places within the dialog, keys to the window under the
// pointer), and the bytes the program leaves in the settings file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/X11Requests.h"
#include "tests/support/TestSupport.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace show {
namespace {

using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

const char* const kDialog = "Screen Saver Settings";

Bytes ToBytes(const TSaverSettings& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(&s);
  return Bytes(p, p + sizeof s);
}

// A show's record with something in every byte that the dialog leaves alone.
TSaverSettings ShowRecord() {
  TSaverSettings s;
  auto* p = reinterpret_cast<unsigned char*>(&s);
  for (size_t i = 0; i < sizeof s; ++i) p[i] = static_cast<unsigned char>(i * 13 + 1);
  s.FitToScreen = 0;
  s.Interval = 7;
  s.Sequential = 1;
  s.HasSound = 1;
  s.SoundOn = 1;
  std::memset(s.Effects, 0, sizeof s.Effects);
  s.Effects[0] = 1;
  std::memset(s.Url, 0, sizeof s.Url);
  std::strcpy(s.Url, "http://www.example.com/shows/sunset");
  std::memset(s.Company, 0, sizeof s.Company);
  std::strcpy(s.Company, "Example Pictures Ltd.");
  std::memset(s.Copyright, 0, sizeof s.Copyright);
  std::strcpy(s.Copyright, "Copyright (C) 2003 Example Pictures");
  return s;
}

std::string Shell(const std::string& cmd) {
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The first mapped window whose name is exactly name, waiting up to about
// 20 seconds (the machine may be busy) or the given number of 50 ms rounds;
// 0 when none came.
unsigned long FindWindow(const std::string& name, int rounds = 400) {
  for (int i = 0; i < rounds; ++i) {
    const std::string out = Shell("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
    if (!out.empty()) {
      std::this_thread::sleep_for(200ms);  // let the program draw it and take input
      return std::stoul(out);
    }
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

// Waits up to 20 seconds until no mapped window has that name.
bool WindowGone(const std::string& name) {
  for (int i = 0; i < 400; ++i) {
    if (Shell("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").empty()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class SettingsDialogScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::symlink(SHOWSAVER_EXE, dir.File("Show.scr").c_str()), 0);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::string Epc() const { return dir.File("Show.epc"); }

  // Starts Show.scr with one argument and waits for the dialog.
  void Start(const std::string& arg) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string exe = dir.File("Show.scr");
      ::execl(exe.c_str(), exe.c_str(), arg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // False when the dialog did not open. Waits until it is drawn (its face
  // colour at an empty spot), so that what tests read from it is real.
  [[nodiscard]] bool WaitForDialog() {
    dialog_ = FindWindow(kDialog);
    if (dialog_ == 0) return false;
    for (int i = 0; i < 200 && DialogPixel(300, 362) != 0xD4D0C8; ++i) std::this_thread::sleep_for(50ms);
    return true;
  }
  // What the dialog shows at (x, y), as 0x00RRGGBB.
  uint32_t DialogPixel(int x, int y) { return test::WindowPixel(dialog_, x, y); }
  // Clicks OK (Enter, the default button, is driven in the tests of keys).
  void ClickOk() { Click(dialog_, 472 + 37, 344 + 12); }
  // The program's exit code, waiting up to 20 seconds; -1 when it still runs.
  int WaitForExit() {
    for (int i = 0; i < 400; ++i) {
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  bool Running() {
    int status;
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
  }
  // Left click at (x, y) within window w.
  static void Click(unsigned long w, int x, int y) {
    Shell("xdotool mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
    std::this_thread::sleep_for(60ms);
  }
  // Keys go to w: it takes the input focus first (a message box that just
  // closed may have left the focus nowhere), and the pointer rests on an
  // empty spot of it (the dialog's bottom left; a message box's top left).
  static void Keys(unsigned long w, const std::string& keys, int x = 300, int y = 362) {
    Shell("xdotool windowfocus --sync " + std::to_string(w) + " mousemove --window " + std::to_string(w) + " " +
          std::to_string(x) + " " + std::to_string(y) + " key --delay 30 " + keys);
    std::this_thread::sleep_for(100ms);
  }
  static void Type(const std::string& text) {
    Shell("xdotool type --delay 30 '" + text + "'");
    std::this_thread::sleep_for(100ms);
  }
  // The top-left corner of effect check box k within the dialog.
  static std::pair<int, int> EffectBox(int k) {
    const int columns[] = {8, 132, 256, 380, 508}, rows[] = {8, 32, 56, 80};
    return {8 + columns[(k - 1) / 4], 128 + rows[(k - 1) % 4]};
  }
  // Whether the dialog shows a check mark in box k (the mark's middle is
  // dark, an empty box is white there).
  bool EffectShownChecked(int k) {
    const auto [x, y] = EffectBox(k);
    const uint32_t p = DialogPixel(x + 7, y + 8);
    return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 80;
  }
  // Clicks the square of effect check box k and waits until the dialog
  // shows the new state. A click that lands while the dialog still comes
  // back from a message box can be lost on a busy machine: it is given again.
  void ClickEffect(int k) {
    const auto [x, y] = EffectBox(k);
    const bool want = !EffectShownChecked(k);
    for (int attempt = 0; attempt < 3; ++attempt) {
      Click(dialog_, x + 6, y + 8);
      for (int i = 0; i < 60 && EffectShownChecked(k) != want; ++i) std::this_thread::sleep_for(50ms);
      if (EffectShownChecked(k) == want) return;
    }
    ADD_FAILURE() << "check box " << k << " did not change";
  }
  void Screenshot(unsigned long w, const std::string& name) {
    if (w == 0) return;  // import would wait for a window to be picked
    Shell("import -window " + std::to_string(w) + " '" + test::OutputDir() + "/" + name + "' 2>/dev/null");
  }

  test::Xvfb xvfb;
  test::TempDir dir;
  pid_t pid_ = -1;
  unsigned long dialog_ = 0;
};

// Places within the dialog (the control's place in its parent plus the
// parent's place in the form).
constexpr int kUpArrowX = 8 + 421 + 7, kUpArrowY = 16 + 12 + 5;
constexpr int kDownArrowX = kUpArrowX, kDownArrowY = 16 + 12 + 17;
constexpr int kIntervalX = 8 + 392 + 14, kIntervalY = 16 + 12 + 11;
constexpr int kImageSizeX = 8 + 120 + 70, kImageSizeY = 16 + 13 + 11;
constexpr int kSeqRndX = 8 + 168 + 8, kSeqRndY = 76 + 16 + 8;
constexpr int kSoundOffX = 312 + 168 + 8, kSoundOffY = 76 + 16 + 8;

TEST_F(SettingsDialogScreen, ChangesWithMouseAndKeyboardAreSavedOnEnter) {
  const TSaverSettings s = ShowRecord();
  test::WriteFile(Epc(), ToBytes(s));
  Start("/c");
  ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";
  Screenshot(dialog_, "settings-dialog.png");

  // Interval: typed 42, then three steps up and one down from the typed value,
  // then the Up key in the text box.
  Click(dialog_, kIntervalX, kIntervalY);
  Keys(dialog_, "ctrl+a");
  Shell("xdotool mousemove --window " + std::to_string(dialog_) + " " + std::to_string(kIntervalX) + " " +
      std::to_string(kIntervalY));
  Type("42");
  Click(dialog_, kUpArrowX, kUpArrowY);
  Click(dialog_, kUpArrowX, kUpArrowY);
  Click(dialog_, kUpArrowX, kUpArrowY);
  Click(dialog_, kDownArrowX, kDownArrowY);
  Shell("xdotool mousemove --window " + std::to_string(dialog_) + " 300 362 key Up");  // focus is still in the box
  std::this_thread::sleep_for(100ms);
  // Image size from the drop-down list.
  Click(dialog_, kImageSizeX, kImageSizeY);
  std::this_thread::sleep_for(200ms);
  Shell("xdotool key --delay 50 Down Return");
  std::this_thread::sleep_for(200ms);
  Click(dialog_, kSeqRndX, kSeqRndY);
  Click(dialog_, kSoundOffX, kSoundOffY);
  ClickEffect(1);   // off
  ClickEffect(7);   // on
  ClickEffect(20);  // on
  Screenshot(dialog_, "settings-dialog-changed.png");
  Keys(dialog_, "Return");
  ASSERT_EQ(WaitForExit(), 0);

  TSaverSettings expected = s;
  expected.FitToScreen = 1;
  expected.Interval = 45;
  expected.Sequential = 0;
  expected.SoundOn = 0;
  expected.Effects[0] = 0;
  expected.Effects[6] = 1;
  expected.Effects[19] = 1;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

constexpr int kSeqNorX = 8 + 48 + 8, kSeqNorY = 76 + 16 + 8;

// The keys of a dialog: Space toggles the focused check box, the arrows move
// the check within a radio group (wrapping at its ends), Tab and Shift+Tab
// stop once at a radio group, and Enter right after a click on a check box
// presses OK.
TEST_F(SettingsDialogScreen, KeysWorkAsInADialog) {
  const TSaverSettings s = ShowRecord();
  test::WriteFile(Epc(), ToBytes(s));
  Start("/c");
  ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";

  ClickEffect(5);  // on, and focused
  Keys(dialog_, "space");
  EXPECT_FALSE(EffectShownChecked(5));
  Keys(dialog_, "space");
  EXPECT_TRUE(EffectShownChecked(5));

  Click(dialog_, kSeqNorX, kSeqNorY);  // already checked: only the focus comes
  Keys(dialog_, "Right");              // Randomize
  Keys(dialog_, "Tab space");          // past Randomize, to Slide Left: off
  EXPECT_FALSE(EffectShownChecked(1));
  Keys(dialog_, "shift+Tab Left Left");  // back to the group: Normalize, then round to Randomize
  Keys(dialog_, "Tab Tab space");        // Slide Left, then Slide Right: on
  EXPECT_TRUE(EffectShownChecked(2));

  ClickEffect(9);
  Keys(dialog_, "Return");
  ASSERT_EQ(WaitForExit(), 0) << "Enter after a click on a check box did not press OK";

  TSaverSettings expected = s;
  expected.Sequential = 0;
  expected.Effects[0] = 0;
  expected.Effects[1] = 1;
  expected.Effects[4] = 1;
  expected.Effects[8] = 1;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

TEST_F(SettingsDialogScreen, ArrowsStopAtTheEnds) {
  TSaverSettings s = ShowRecord();
  s.Interval = 59;
  test::WriteFile(Epc(), ToBytes(s));
  Start("/c");
  ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";
  Click(dialog_, kUpArrowX, kUpArrowY);
  Click(dialog_, kUpArrowX, kUpArrowY);  // stays at 60
  Click(dialog_, kDownArrowX, kDownArrowY);
  Keys(dialog_, "Return");
  ASSERT_EQ(WaitForExit(), 0);
  TSaverSettings expected = s;
  expected.Interval = 59;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

TEST_F(SettingsDialogScreen, EscAndTheWindowsCloseRequestLeaveTheFile) {
  const Bytes before = ToBytes(ShowRecord());
  for (const bool closeRequest : {false, true}) {
    SCOPED_TRACE(closeRequest ? "close request" : "Esc");
    test::WriteFile(Epc(), before);
    Start("/c");
    ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";
    Click(dialog_, kUpArrowX, kUpArrowY);
    Click(dialog_, kSeqRndX, kSeqRndY);
    ClickEffect(5);
    if (closeRequest) {
      // What a window manager sends for the close box or Alt+F4.
      ASSERT_TRUE(test::SendCloseRequest(dialog_));
    } else {
      Keys(dialog_, "Escape");
    }
    ASSERT_EQ(WaitForExit(), 0);
    EXPECT_EQ(test::ReadFile(Epc()), before);
  }
}

TEST_F(SettingsDialogScreen, NoEffectCheckedSaysOopsAndKeepsTheFileUntilOneIsChecked) {
  const TSaverSettings s = ShowRecord();
  test::WriteFile(Epc(), ToBytes(s));
  Start("/c");
  ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";
  ClickEffect(1);  // the only one: now none is checked
  ClickOk();
  const unsigned long oops = FindWindow("Oops!");
  ASSERT_NE(oops, 0u);
  Screenshot(oops, "settings-oops.png");
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(s));
  Keys(oops, "Return", 4, 4);  // dismisses the message
  ASSERT_TRUE(WindowGone("Oops!"));
  EXPECT_TRUE(Running()) << "the dialog must stay open";
  ClickEffect(2);
  ClickOk();
  ASSERT_EQ(WaitForExit(), 0);
  TSaverSettings expected = s;
  expected.Effects[0] = 0;
  expected.Effects[1] = 1;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

TEST_F(SettingsDialogScreen, MissingFileIsReportedAndOkWritesANewOne) {
  Start("/c");
  const unsigned long report = FindWindow("Show");  // the application's title
  ASSERT_NE(report, 0u) << "no error report";
  Screenshot(report, "settings-open-error.png");
  Keys(report, "Return", 4, 4);
  ASSERT_TRUE(WindowGone("Show"));
  ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";
  ClickEffect(3);
  ClickOk();
  ASSERT_EQ(WaitForExit(), 0);
  TSaverSettings expected = ZeroSettings();
  expected.Interval = 5;
  expected.Sequential = 1;
  expected.SoundOn = 1;
  expected.Effects[2] = 1;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

std::vector<Atom> AtomList(Display* d, Window w, const char* property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32)
    atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
  if (data) XFree(data);
  return atoms;
}

// Stacking position among the root's children (higher is nearer the top).
int StackIndex(Display* d, Window w) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
  int index = -1;
  for (unsigned int i = 0; i < n; ++i)
    if (children[i] == w) index = static_cast<int>(i);
  if (children) XFree(children);
  return index;
}

TEST_F(SettingsDialogScreen, TheParentOfTheNamedWindowOwnsTheDialogAndIsRaisedWhenItCloses) {
  test::WriteFile(Epc(), ToBytes(ShowRecord()));
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window root = DefaultRootWindow(d);
  const Window owner = XCreateSimpleWindow(d, root, 0, 0, 300, 200, 0, 0, 0);
  const Window child = XCreateSimpleWindow(d, owner, 10, 10, 100, 50, 0, 0, 0);
  const Window other = XCreateSimpleWindow(d, root, 50, 50, 300, 200, 0, 0, 0);
  XMapWindow(d, owner);
  XMapWindow(d, child);
  XMapWindow(d, other);
  XSync(d, False);
  ASSERT_GT(StackIndex(d, other), StackIndex(d, owner));

  Start("/c:" + std::to_string(child));
  ASSERT_TRUE(WaitForDialog()) << "the settings dialog did not open";
  Window transientFor = 0;
  EXPECT_TRUE(XGetTransientForHint(d, dialog_, &transientFor));
  EXPECT_EQ(transientFor, owner);
  const std::vector<Atom> state = AtomList(d, dialog_, "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), XInternAtom(d, "_NET_WM_STATE_MODAL", False)), state.end());
  EXPECT_NE(std::find(state.begin(), state.end(), XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False)),
            state.end());

  Keys(dialog_, "Escape");
  ASSERT_EQ(WaitForExit(), 0);
  XSync(d, False);
  EXPECT_GT(StackIndex(d, owner), StackIndex(d, other)) << "the owner was not brought back to the front";
  XCloseDisplay(d);
}

}  // namespace
}  // namespace show
