// Window-property reads and X error traps, on a private X server.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

#include "platform/x11/X11Errors.h"
#include "platform/x11/X11Properties.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

class X11PropertiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = std::make_unique<test::Xvfb>(64, 64); }
  static void TearDownTestSuite() { xvfb_.reset(); }
  void SetUp() override {
    d_ = XOpenDisplay(nullptr);
    ASSERT_NE(d_, nullptr);
  }
  void TearDown() override {
    XDeleteProperty(d_, DefaultRootWindow(d_), AtomNamed("_NET_SUPPORTING_WM_CHECK"));
    XCloseDisplay(d_);
  }

  Atom AtomNamed(const char* name) { return XInternAtom(d_, name, False); }
  Window NewWindow() { return XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 4, 4, 0, 0, 0); }
  // A window id that names no window: one that was made and destroyed.
  Window GoneWindow() {
    const Window w = NewWindow();
    XDestroyWindow(d_, w);
    XSync(d_, False);
    return w;
  }
  void SetWindowProperty(Window on, const char* name, Window value) {
    XChangeProperty(d_, on, AtomNamed(name), XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
  }
  // A request that fails with BadWindow.
  void FailingRequest() { XMapWindow(d_, GoneWindow()); }

  static std::unique_ptr<test::Xvfb> xvfb_;
  Display* d_ = nullptr;
};
std::unique_ptr<test::Xvfb> X11PropertiesTest::xvfb_;

TEST_F(X11PropertiesTest, WindowPropertyTrustsOnlyOneWindowTypedItem) {
  const Window on = NewWindow(), target = NewWindow();
  SetWindowProperty(on, "T_WINDOW", target);
  const long atomValue = static_cast<long>(target);
  XChangeProperty(d_, on, AtomNamed("T_ATOM"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atomValue), 1);
  XChangeProperty(d_, on, AtomNamed("T_EMPTY"), XA_WINDOW, 32, PropModeReplace, nullptr, 0);
  XChangeProperty(d_, on, AtomNamed("T_BYTES"), XA_WINDOW, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("abcd"), 4);
  struct Case {
    const char* what;
    Window window;
    const char* property;
    unsigned long want;
  };
  for (const Case& c : {Case{"window-typed", on, "T_WINDOW", target}, Case{"missing", on, "T_NONE", 0},
                        Case{"atom-typed", on, "T_ATOM", 0}, Case{"empty", on, "T_EMPTY", 0},
                        Case{"8-bit items", on, "T_BYTES", 0}, Case{"on a gone window", GoneWindow(), "T_WINDOW", 0}})
    EXPECT_EQ(WindowProperty(d_, c.window, c.property), c.want) << c.what;
}

TEST_F(X11PropertiesTest, WindowManagerRunsOnlyWhenTheCheckWindowNamesItself) {
  struct Case {
    const char* what;
    int setup;  // 0 none, 1 live and naming itself, 2 stale id, 3 live naming nothing
    bool want;
  };
  for (const Case& c : {Case{"no check window", 0, false}, Case{"a live manager", 1, true},
                        Case{"a manager that died", 2, false}, Case{"a window that names nothing", 3, false}}) {
    const Window root = DefaultRootWindow(d_);
    XDeleteProperty(d_, root, AtomNamed("_NET_SUPPORTING_WM_CHECK"));
    if (c.setup == 1 || c.setup == 3) {
      const Window w = NewWindow();
      SetWindowProperty(root, "_NET_SUPPORTING_WM_CHECK", w);
      if (c.setup == 1) SetWindowProperty(w, "_NET_SUPPORTING_WM_CHECK", w);
    }
    if (c.setup == 2) SetWindowProperty(root, "_NET_SUPPORTING_WM_CHECK", GoneWindow());
    EXPECT_EQ(WindowManagerRuns(d_), c.want) << c.what;
  }
}

// A desktop drawn in a window of the window manager's own is named by
// __SWM_VROOT on a child of the root; only a window-typed property counts.
TEST_F(X11PropertiesTest, TheVirtualRootIsTheWindowAChildOfTheRootNames) {
  const Window root = DefaultRootWindow(d_);
  EXPECT_EQ(VirtualRoot(d_), root) << "no child names one";
  const Window desktop = NewWindow(), other = NewWindow();
  const long atomValue = static_cast<long>(desktop);
  XChangeProperty(d_, other, AtomNamed("__SWM_VROOT"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atomValue), 1);
  EXPECT_EQ(VirtualRoot(d_), root) << "an atom-typed property";
  SetWindowProperty(other, "__SWM_VROOT", desktop);
  EXPECT_EQ(VirtualRoot(d_), desktop);
  XDestroyWindow(d_, other);
  XDestroyWindow(d_, desktop);
  XSync(d_, False);
  EXPECT_EQ(VirtualRoot(d_), root) << "the manager's window went";
}

// An error belongs to the innermost trap alive when it comes: a helper's own
// trap neither swallows its caller's error nor hands its own to the caller.
TEST_F(X11PropertiesTest, NestedTrapsKeepEachTheirOwnErrors) {
  {
    TX11ErrorTrap outer(d_);
    FailingRequest();
    {
      TX11ErrorTrap inner(d_);
      EXPECT_FALSE(inner.Failed());
    }
    EXPECT_TRUE(outer.Failed());
  }
  {
    TX11ErrorTrap outer(d_);
    {
      TX11ErrorTrap inner(d_);
      FailingRequest();
      EXPECT_TRUE(inner.Failed());
    }
    EXPECT_FALSE(outer.Failed());
  }
  // A property read on a gone window inside a trap is no error of the trap.
  TX11ErrorTrap outer(d_);
  EXPECT_EQ(WindowProperty(d_, GoneWindow(), "WM_NAME"), 0u);
  EXPECT_FALSE(outer.Failed());
}

}  // namespace
}  // namespace show
