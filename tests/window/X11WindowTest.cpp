// The X11 window with its canvas, and the event loop, on a private X server.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Timer.h"
#include "platform/x11/X11App.h"
#include "platform/x11/X11Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Requests.h"

namespace show {
namespace {

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    app_ = std::make_unique<TX11App>(display_);
  }
  void TearDown() override {
    app_.reset();
    if (display_) XCloseDisplay(display_);
  }
  // Keeps one client connected for the whole suite: when the last client
  // goes, the server resets and refuses connections for a moment.
  static Display* keeper_;

  // Runs the loop's steps until cond holds or two seconds pass.
  template <class F>
  bool PumpUntil(F cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app_->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // What the server shows at (x, y) of the window, as 0x00RRGGBB.
  uint32_t ScreenPixel(unsigned long window, int x, int y) { return test::WindowPixel(window, x, y, display_); }

  std::unique_ptr<TX11Window> MappedWindow(const TRect& bounds, bool shm) {
    auto w = std::make_unique<TX11Window>(*app_, DefaultRootWindow(display_), bounds, TX11WindowKind::FullScreen, shm);
    bool active = false;
    w->OnActivate = [&] { active = true; };
    w->Show();
    EXPECT_TRUE(PumpUntil([&] { return active; }));
    w->OnActivate = nullptr;
    return w;
  }

  static test::Xvfb* xvfb_;
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(320, 240);
    keeper_ = XOpenDisplay(nullptr);
  }
  static void TearDownTestSuite() {
    if (keeper_) XCloseDisplay(keeper_);
    delete xvfb_;
    xvfb_ = nullptr;
  }

  Display* display_ = nullptr;
  std::unique_ptr<TX11App> app_;
};
test::Xvfb* X11WindowTest::xvfb_ = nullptr;
Display* X11WindowTest::keeper_ = nullptr;

// One monitor: the primary monitor is the whole screen (Xvfb offers RandR
// with a single output).
TEST_F(X11WindowTest, ThePrimaryMonitorOfOneScreenIsTheWholeScreen) {
  EXPECT_EQ(DisplayBounds(display_), Rect(0, 0, 320, 240));
}

// A full-screen window asks to stay out of the task bar exactly when its
// application says so; it is full screen and above either way.
TEST_F(X11WindowTest, FullScreenStatesFollowTheApplicationsTaskbarFlag) {
  for (const bool skip : {false, true}) {
    app_->SkipTaskbar = skip;
    TX11Window w(*app_, DefaultRootWindow(display_), Bounds(0, 0, 40, 30), TX11WindowKind::FullScreen);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display_, w.Id(), XInternAtom(display_, "_NET_WM_STATE", False), 0, 16, False,
                                 XA_ATOM, &type, &format, &count, &after, &data),
              Success);
    std::vector<Atom> states;
    for (unsigned long i = 0; data && i < count; ++i) states.push_back(reinterpret_cast<Atom*>(data)[i]);
    if (data) XFree(data);
    const auto has = [&](const char* name) {
      return std::find(states.begin(), states.end(), XInternAtom(display_, name, False)) != states.end();
    };
    EXPECT_TRUE(has("_NET_WM_STATE_FULLSCREEN")) << skip;
    EXPECT_TRUE(has("_NET_WM_STATE_ABOVE")) << skip;
    EXPECT_EQ(has("_NET_WM_STATE_SKIP_TASKBAR"), skip);
  }
}

// Drawing reaches the screen as one frame when the loop presents it, not
// before, through shared memory and through plain XPutImage alike.
TEST_F(X11WindowTest, DrawingReachesTheScreenWithTheLoopsNextFrame) {
  for (const bool shm : {true, false}) {
    SCOPED_TRACE(shm ? "shared memory" : "plain XPutImage");
    auto w = MappedWindow(Bounds(0, 0, 120, 80), shm);
    EXPECT_EQ(w->UsesShm(), shm);  // Xvfb runs on this machine and offers MIT-SHM
    TCanvas& c = w->Canvas();
    ASSERT_EQ(c.ClipRect(), Rect(0, 0, 120, 80));
    EXPECT_EQ(ScreenPixel(w->Id(), 50, 40), 0x000000u);

    c.Brush.Color = 0x0000FF;  // red
    c.FillRect(Rect(10, 10, 30, 20));
    // A rectangle reaching beyond the window is clipped, not refused.
    c.Brush.Color = 0x00FF00;
    c.FillRect(Rect(100, 60, 500, 500));
    EXPECT_EQ(ScreenPixel(w->Id(), 10, 10), 0x000000u) << "on the screen before the frame";
    app_->ProcessMessages();
    EXPECT_EQ(ScreenPixel(w->Id(), 10, 10), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(w->Id(), 29, 19), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(w->Id(), 30, 19), 0x000000u);
    EXPECT_EQ(ScreenPixel(w->Id(), 119, 79), 0x00FF00u);

    // Text goes through cairo over the same memory.
    c.Brush.Color = clBlack;
    c.Font.Color = clWhite;
    c.Font.Size = 20;
    c.TextOut(40, 30, "WW");
    app_->ProcessMessages();
    bool lit = false;
    for (int x = 40; x < 70 && !lit; ++x)
      for (int y = 30; y < 55 && !lit; ++y) lit = ScreenPixel(w->Id(), x, y) != 0;
    EXPECT_TRUE(lit);
  }
}

// With shared memory the server reads the frame out of the very pixels the
// canvas draws into, after the request: a drawing that follows a frame at
// once waits until the server took it, so the frame reaches the screen as it
// was drawn and the new drawing goes with the next one.
TEST_F(X11WindowTest, DrawingRightAfterAFrameWaitsUntilTheServerTookIt) {
  auto w = MappedWindow(Bounds(0, 0, 60, 40), true);
  ASSERT_TRUE(PumpUntil([&] { return !w->FrameInFlight(); }));  // the frame of the first Expose
  TCanvas& c = w->Canvas();
  c.Brush.Color = 0x0000FF;  // red
  c.FillRect(c.ClipRect());
  w->Present();  // not flushed yet: the server has not read a pixel
  EXPECT_TRUE(w->FrameInFlight());
  c.Brush.Color = 0x00FF00;  // green
  c.FillRect(Rect(0, 0, 60, 10));
  EXPECT_FALSE(w->FrameInFlight());
  EXPECT_EQ(ScreenPixel(w->Id(), 30, 5), 0xFF0000u) << "the strip reached the red frame";
  EXPECT_EQ(ScreenPixel(w->Id(), 30, 20), 0xFF0000u);
  w->Present();
  EXPECT_EQ(ScreenPixel(w->Id(), 30, 5), 0x00FF00u);
  EXPECT_EQ(ScreenPixel(w->Id(), 30, 20), 0xFF0000u);
  // Text, drawn through cairo, waits the same way.
  c.Font.Color = clWhite;
  c.Font.Size = 20;
  c.TextOut(0, 15, "WW");
  EXPECT_FALSE(w->FrameInFlight());
  EXPECT_EQ(ScreenPixel(w->Id(), 30, 5), 0x00FF00u);
  EXPECT_EQ(ScreenPixel(w->Id(), 2, 20), 0xFF0000u) << "the text's box reached the green frame";
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(w->Id(), 2, 20) == 0x00FF00u; }));
  EXPECT_TRUE(PumpUntil([&] { return !w->FrameInFlight(); }));
}

// A frame carries only the part drawn since the one before: what another
// client painted on the window elsewhere stays, through shared memory and
// through plain XPutImage alike. Frames that follow each other lose no part.
TEST_F(X11WindowTest, AFramePutsOnlyThePartDrawnSinceTheOneBefore) {
  for (const bool shm : {true, false}) {
    SCOPED_TRACE(shm ? "shared memory" : "plain XPutImage");
    auto w = MappedWindow(Bounds(0, 0, 120, 80), shm);
    TCanvas& c = w->Canvas();
    c.Brush.Color = 0xFF0000;  // blue
    c.FillRect(c.ClipRect());
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(w->Id(), 60, 60) == 0x0000FFu && !w->FrameInFlight(); }));

    // Painted behind the window's back: no Expose follows.
    const GC gc = XCreateGC(display_, w->Id(), 0, nullptr);
    XSetForeground(display_, gc, WhitePixel(display_, DefaultScreen(display_)));
    XFillRectangle(display_, w->Id(), gc, 0, 0, 120, 80);
    XFreeGC(display_, gc);
    XSync(display_, False);

    // Two strips in two frames, the second drawn while the first may still
    // be in flight.
    c.Brush.Color = 0x0000FF;  // red
    c.FillRect(Rect(0, 30, 120, 40));
    app_->ProcessMessages();
    c.Brush.Color = 0x00FF00;  // green
    c.FillRect(Rect(100, 0, 110, 80));
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(w->Id(), 105, 5) == 0x00FF00u; }));
    const struct {
      int x, y;
      uint32_t pixel;
    } expected[] = {
        {0, 30, 0xFF0000}, {119, 39, 0xFF0000}, {60, 35, 0xFF0000},  // the red strip
        {105, 0, 0x00FF00}, {109, 79, 0x00FF00}, {105, 35, 0x00FF00},  // the green one, over it
        {60, 29, 0xFFFFFF}, {60, 40, 0xFFFFFF}, {99, 79, 0xFFFFFF},   // untouched around them
        {110, 0, 0xFFFFFF}, {0, 0, 0xFFFFFF},
    };
    for (const auto& e : expected)
      EXPECT_EQ(ScreenPixel(w->Id(), e.x, e.y), e.pixel) << e.x << "," << e.y;
  }
}

// A part of the window that another window uncovers comes back from the
// backing image.
TEST_F(X11WindowTest, UncoveredPartsAreRedrawnFromTheBackingImage) {
  auto w = MappedWindow(Bounds(0, 0, 100, 100), true);
  w->Canvas().Brush.Color = 0xFF0000;  // blue
  w->Canvas().FillRect(Rect(0, 0, 100, 100));

  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = WhitePixel(display_, DefaultScreen(display_));
  const Window cover = XCreateWindow(display_, DefaultRootWindow(display_), 20, 20, 40, 40, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(display_, cover);
  XSync(display_, False);
  EXPECT_EQ(ScreenPixel(DefaultRootWindow(display_), 30, 30), 0xFFFFFFu);
  XDestroyWindow(display_, cover);
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(DefaultRootWindow(display_), 30, 30) == 0x0000FFu; }));
}

TEST_F(X11WindowTest, ChildEndsWithItsHostAndTakesNoInput) {
  const Window host = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 80, 60, 0, 0, 0);
  XMapWindow(display_, host);
  TX11Window w(*app_, host, Bounds(0, 0, 80, 60), TX11WindowKind::Child);
  ASSERT_FALSE(w.Destroyed());
  XWindowAttributes wa;
  XGetWindowAttributes(display_, w.Id(), &wa);
  EXPECT_EQ(wa.your_event_mask & (KeyPressMask | PointerMotionMask | ButtonPressMask), 0);

  bool destroyed = false;
  w.OnDestroy = [&] { destroyed = true; };
  w.Show();
  XDestroyWindow(display_, host);
  // Drawing before the loop has read the news must not end the program.
  w.Canvas().Brush.Color = clWhite;
  w.Canvas().FillRect(Rect(0, 0, 80, 60));
  EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
  EXPECT_TRUE(w.Destroyed());
  w.Canvas().FillRect(Rect(0, 0, 80, 60));  // no window any more: dropped quietly
  XSync(display_, False);
}

TEST_F(X11WindowTest, AParentThatNamesNoWindowGivesADestroyedWindow) {
  TX11Window w(*app_, 0x7FFFFF01, Bounds(0, 0, 10, 10), TX11WindowKind::Child);
  EXPECT_TRUE(w.Destroyed());
  w.Show();
  w.Canvas().Brush.Color = clWhite;
  w.Canvas().FillRect(Rect(0, 0, 10, 10));
}

// A daemon's window: drawn into, but its size, colour, mapping and life
// stay the daemon's, and our event selection goes with us.
TEST_F(X11WindowTest, AForeignWindowIsDrawnIntoAndLeftAsItWas) {
  const Window daemon = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 80, 60, 0, 0, 0xFFFFFF);
  XMapWindow(display_, daemon);
  XSync(display_, False);
  {
    TX11Window w(*app_, daemon, {}, TX11WindowKind::Foreign);
    ASSERT_FALSE(w.Destroyed());
    EXPECT_EQ(w.Id(), daemon);
    EXPECT_EQ(w.BoundsRect(), Rect(0, 0, 80, 60));
    w.Canvas().Brush.Color = 0x0000FF;  // red
    w.Canvas().FillRect(Rect(0, 0, 80, 60));
    app_->ProcessMessages();  // the frame goes out
    EXPECT_EQ(ScreenPixel(daemon, 79, 59), 0xFF0000u);
    w.SetColor(clBlue);
    w.SetBounds(0, 0, 40, 30);
    EXPECT_EQ(w.Canvas().ClipRect(), Rect(0, 0, 40, 30));
    w.Show();
    w.Close();
    EXPECT_TRUE(app_->Terminated());
  }
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(display_, daemon, &wa));
  EXPECT_EQ(wa.map_state, IsViewable);
  EXPECT_EQ(wa.width, 80);
  EXPECT_EQ(wa.height, 60);
  EXPECT_EQ(wa.your_event_mask, 0);
  XClearWindow(display_, daemon);
  EXPECT_EQ(ScreenPixel(daemon, 10, 10), 0xFFFFFFu) << "the daemon's background was changed";
  XDestroyWindow(display_, daemon);
}

TEST_F(X11WindowTest, AForeignWindowReportsTheLastSizeOfABurstAndItsDestruction) {
  const Window daemon = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 80, 60, 0, 0, 0);
  XMapWindow(display_, daemon);
  XSync(display_, False);
  TX11Window w(*app_, daemon, {}, TX11WindowKind::Foreign);
  std::vector<std::pair<int, int>> sizes;
  w.OnResize = [&](int32_t width, int32_t height) { sizes.emplace_back(width, height); };
  bool destroyed = false;
  w.OnDestroy = [&] { destroyed = true; };
  XResizeWindow(display_, daemon, 100, 70);
  XResizeWindow(display_, daemon, 120, 90);
  XMoveWindow(display_, daemon, 5, 5);  // a move alone is no resize
  XSync(display_, False);
  EXPECT_TRUE(PumpUntil([&] { return !sizes.empty(); }));
  app_->ProcessMessages();
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{120, 90}}));
  XDestroyWindow(display_, daemon);
  EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
}

// A daemon's window inside a frame of its own: the position on the root
// counts every parent's offset; the size is the window's.
TEST_F(X11WindowTest, GeometryIsCountedOnTheRootThroughEveryParent) {
  const Window frame = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 30, 20, 200, 150, 0, 0, 0);
  const Window daemon = XCreateSimpleWindow(display_, frame, 7, 5, 80, 60, 0, 0, 0);
  XMapWindow(display_, daemon);
  XMapWindow(display_, frame);
  XSync(display_, False);
  EXPECT_EQ(DefaultRoot(display_), DefaultRootWindow(display_));
  EXPECT_EQ(WindowBounds(display_, daemon), Bounds(7, 5, 80, 60));
  {
    TX11Window w(*app_, daemon, {}, TX11WindowKind::Foreign);
    EXPECT_EQ(w.RootBounds(), Bounds(37, 25, 80, 60));
    XMoveWindow(display_, frame, 100, 90);
    XSync(display_, False);
    EXPECT_EQ(w.RootBounds(), Bounds(107, 95, 80, 60));
  }
  XDestroyWindow(display_, frame);
  XSync(display_, False);
  EXPECT_EQ(WindowBounds(display_, daemon), std::nullopt) << "a gone window has no bounds";
  EXPECT_EQ(WindowBounds(display_, 0x7FFFFF01), std::nullopt);
  TX11Window gone(*app_, daemon, {}, TX11WindowKind::Foreign);
  EXPECT_EQ(gone.RootBounds(), Rect(0, 0, 0, 0));
}

TEST_F(X11WindowTest, AForeignIdThatNamesNoWindowGivesADestroyedWindow) {
  TX11Window w(*app_, 0x7FFFFF01, {}, TX11WindowKind::Foreign);
  EXPECT_TRUE(w.Destroyed());
}

// A termination signal ends the loop between two handlers, as Terminate
// does; the program's earlier handlers come back with the loop's end.
TEST_F(X11WindowTest, TerminationSignalsEndTheLoopWhenAskedFor) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    auto app = std::make_unique<TX11App>(display_);
    app->EndOnSignals();
    TTimer timer;
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&] {
      if (++ticks == 2) ::kill(::getpid(), sig);
    };
    timer.SetEnabled(true);
    app->Run();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(app->Terminated());
    app.reset();
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

TEST_F(X11WindowTest, CloseHidesTheWindowAndEndsTheLoop) {
  auto w = MappedWindow(Bounds(0, 0, 50, 50), true);
  TTimer timer;
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&] {
    if (++ticks == 3) w->Close();
  };
  timer.SetEnabled(true);
  app_->Run();
  EXPECT_EQ(ticks, 3);
  XWindowAttributes wa;
  XGetWindowAttributes(display_, w->Id(), &wa);
  EXPECT_EQ(wa.map_state, IsUnmapped);
}

// An error escaping a handler goes to the report and the loop goes on.
TEST_F(X11WindowTest, ErrorsInHandlersAreReportedAndTheLoopGoesOn) {
  std::vector<std::string> reports;
  app_->OnException = [&](const std::exception& e) { reports.push_back(e.what()); };
  TTimer timer;
  timer.SetInterval(5);
  int ticks = 0;
  timer.OnTimer = [&] {
    if (++ticks == 3) app_->Terminate();
    if (ticks < 3) throw std::runtime_error("tick " + std::to_string(ticks));
  };
  timer.SetEnabled(true);
  app_->Run();
  EXPECT_EQ(reports, (std::vector<std::string>{"tick 1", "tick 2"}));
}

TEST_F(X11WindowTest, KeysAndMotionReachTheFullScreenWindow) {
  auto w = MappedWindow(Bounds(0, 0, 320, 240), true);
  int keys = 0, moves = 0;
  w->OnKeyDown = [&](unsigned, unsigned) { ++keys; };
  w->OnMouseMove = [&](unsigned, int, int) { ++moves; };
  ASSERT_EQ(std::system("xdotool mousemove 10 10 mousemove 20 20 key shift+a"), 0);
  EXPECT_TRUE(PumpUntil([&] { return keys >= 2 && moves >= 2; }));
}

// A motion event where the pointer already was (XWayland sends one when a
// window appears under the pointer) is no move; the next real one is.
TEST_F(X11WindowTest, MotionAtTheUnchangedPositionIsNoMove) {
  ASSERT_EQ(std::system("xdotool mousemove 30 40"), 0);
  auto w = MappedWindow(Bounds(0, 0, 320, 240), true);
  std::vector<std::pair<int, int>> moves;
  w->OnMouseMove = [&](unsigned, int x, int y) { moves.emplace_back(x, y); };
  auto sendMotion = [&](int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.window = w->Id();
    e.xmotion.root = DefaultRootWindow(display_);
    e.xmotion.x = e.xmotion.x_root = x;
    e.xmotion.y = e.xmotion.y_root = y;
    e.xmotion.same_screen = True;
    XSendEvent(display_, w->Id(), False, PointerMotionMask, &e);
    XFlush(display_);
  };
  sendMotion(30, 40);
  sendMotion(30, 40);
  sendMotion(31, 40);
  sendMotion(31, 40);
  sendMotion(32, 40);
  EXPECT_TRUE(PumpUntil([&] { return moves.size() >= 2; }));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{31, 40}, {32, 40}}));
}

}  // namespace
}  // namespace show
