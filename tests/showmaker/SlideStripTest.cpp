// Thumbnails made on worker threads (upright as the camera meant, from
// every kind a show takes, a broken mark with the reason for a file that
// cannot be read, each picture decoded once), and the slide strip that
// shows them in-process on a private X server: keys and drags report the
// moves they make, dropped files are reported, the thumbnails are drawn
// upright.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/showpack/PictureFiles.h"
#include "platform/SysUtils.h"
#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tools/showmaker/SlideStrip.h"
#include "tools/showmaker/Thumbnails.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <FL/x.H>
#include <X11/keysym.h>

namespace show {
namespace {

namespace fs = std::filesystem;
using maker::TSlideStrip;
using maker::TStripItem;
using maker::TThumbnail;
using maker::TThumbnailer;
using maker::TThumbnailPtr;
using test::Near;
using test::Quarters;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

uint32_t ThumbPixel(const TThumbnail& t, int x, int y) {
  return t.Picture.Pixels[static_cast<size_t>(y) * static_cast<size_t>(t.Picture.Width) + static_cast<size_t>(x)];
}

// Whether the picture's quarters stand as Quarters draws them: red
// top-left, green top-right, blue bottom-left, white bottom-right.
template <class F>
void ExpectUpright(F pixel, int w, int h, const std::string& what) {
  EXPECT_TRUE(Near(pixel(w / 4, h / 4), kRed, 40)) << what << std::hex << " " << pixel(w / 4, h / 4);
  EXPECT_TRUE(Near(pixel(3 * w / 4, h / 4), kGreen, 40)) << what;
  EXPECT_TRUE(Near(pixel(w / 4, 3 * h / 4), kBlue, 40)) << what;
  EXPECT_TRUE(Near(pixel(3 * w / 4, 3 * h / 4), kWhite, 40)) << what;
}

void WritePngFile(const std::string& path, const pack::TRgbImage& image) {
  TBitmap bitmap;
  pack::ToBitmap(image, bitmap);
  test::WritePng(bitmap, path);
}

// Waits until the thumbnailer has nothing left to make.
void WaitIdle(const TThumbnailer& thumbs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (thumbs.Pending() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(thumbs.Pending(), 0u);
}

// ---- Thumbnails -----------------------------------------------------------------------

TEST(ThumbnailsTest, PicturesOfEveryKindComeOutUprightAtTheirSize) {
  test::TempDir dir;
  struct TCase {
    const char* Name;
    pack::Bytes Bytes;  // empty: written as a PNG of Png
    pack::TRgbImage Png;
    int32_t Width, Height;
  };
  const TCase cases[] = {
      {"landscape.jpg", pack::EncodeJpeg(Quarters(640, 480), 92), {}, 160, 120},
      // Cameras store a portrait on its side and say in EXIF how to turn it.
      {"portrait-6.jpg", test::WithExif(pack::EncodeJpeg(test::AsCameraStores(Quarters(480, 640), 6), 92), 6), {}, 120, 160},
      {"portrait-8.jpg", test::WithExif(pack::EncodeJpeg(test::AsCameraStores(Quarters(300, 400), 8), 92), 8), {}, 120, 160},
      {"upside-down.jpg", test::WithExif(pack::EncodeJpeg(test::AsCameraStores(Quarters(400, 300), 3), 92), 3), {}, 160, 120},
      // Sizes that no reduced scale gives exactly.
      {"odd.jpg", pack::EncodeJpeg(Quarters(1000, 333), 90), {}, 160, 53},
      // Smaller than a thumbnail: kept as it is, not blown up.
      {"small.jpg", pack::EncodeJpeg(Quarters(64, 48), 95), {}, 64, 48},
      {"picture.bmp", pack::EncodeBmp24(Quarters(320, 240)), {}, 160, 120},
      {"picture.png", {}, Quarters(240, 320), 120, 160},
      {"turned.tif", test::Tiff(dir, test::AsCameraStores(Quarters(60, 80), 6), 6), {}, 60, 80},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.File(c.Name);
    if (c.Bytes.empty())
      WritePngFile(path, c.Png);
    else
      test::WriteFile(path, c.Bytes);
    const TThumbnail t = maker::MakeThumbnail(path, 160);
    ASSERT_FALSE(t.Broken) << c.Name << ": " << t.Error;
    EXPECT_EQ(t.Picture.Width, c.Width) << c.Name;
    EXPECT_EQ(t.Picture.Height, c.Height) << c.Name;
    ASSERT_EQ(t.Picture.Pixels.size(), static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height)) << c.Name;
    ExpectUpright([&](int x, int y) { return ThumbPixel(t, x, y); }, c.Width, c.Height, c.Name);
  }
}

TEST(ThumbnailsTest, UnreadablePicturesAreMarkedBrokenWithTheirReason) {
  test::TempDir dir;
  const pack::Bytes jpeg = pack::EncodeJpeg(test::Busy(64, 48), 90);
  struct TCase {
    const char* Name;
    pack::Bytes Bytes;
    const char* Reason;  // a part of the message
  };
  const TCase cases[] = {
      {"notes.jpg", pack::Bytes{'h', 'e', 'l', 'l', 'o'}, "not a picture"},
      {"empty.png", {}, "not a picture"},
      {"header-cut.jpg", test::Cut(jpeg, 30), "JPEG"},
      {"bad.bmp", pack::Bytes{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8}, "BMP"},
      {"bad.png", pack::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "PNG"},
  };
  TThumbnailer thumbs(160, 2);
  std::vector<std::string> paths;
  for (const TCase& c : cases) {
    paths.push_back(dir.File(c.Name));
    test::WriteFile(paths.back(), c.Bytes);
  }
  paths.push_back(dir.File("gone.jpg"));  // no such file
  for (const auto& p : paths) thumbs.Request(p);
  WaitIdle(thumbs);
  for (size_t i = 0; i < paths.size(); ++i) {
    const TThumbnailPtr t = thumbs.Find(paths[i]);
    ASSERT_NE(t, nullptr) << paths[i];
    EXPECT_TRUE(t->Broken) << paths[i];
    EXPECT_EQ(t->Picture.Width, 0);
    EXPECT_TRUE(t->Picture.Pixels.empty());
    // One sentence that names the file.
    EXPECT_NE(t->Error.find(ExtractFileName(paths[i])), std::string::npos) << t->Error;
    if (i < std::size(cases)) {
      EXPECT_NE(t->Error.find(cases[i].Reason), std::string::npos) << t->Error;
    }
  }
}

TEST(ThumbnailsTest, WorkersDecodeEachPictureOnceInTheOrderPreferredAndClearDropsWhatWasAsked) {
  test::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(dir.File("p" + std::to_string(i) + ".jpg"));
    test::WriteFile(paths.back(), pack::EncodeJpeg(test::Busy(400 + 16 * i, 300), 90));
  }
  TThumbnailer thumbs(96, 2);
  std::atomic<int> notified{0}, notifiedHere{0};
  const auto self = std::this_thread::get_id();
  thumbs.SetNotify([&] {
    ++notified;
    if (std::this_thread::get_id() == self) ++notifiedHere;
  });
  // Asked twice, and again once made: decoded once.
  for (const auto& p : paths) thumbs.Request(p);
  for (const auto& p : paths) thumbs.Request(p);
  WaitIdle(thumbs);
  for (const auto& p : paths) thumbs.Request(p);
  WaitIdle(thumbs);
  EXPECT_EQ(thumbs.Decoded(), paths.size());
  EXPECT_EQ(notified, static_cast<int>(paths.size()));
  EXPECT_EQ(notifiedHere, 0);
  const auto done = thumbs.TakeDone();
  EXPECT_EQ(done.size(), paths.size());
  for (const auto& t : done) {
    EXPECT_NE(t->MadeBy, self) << "decoded on the thread that asked";
    EXPECT_EQ(std::max(t->Picture.Width, t->Picture.Height), 96);
  }
  EXPECT_TRUE(thumbs.TakeDone().empty());

  // A picture preferred is made before those asked for earlier. One
  // worker, held once it has made a picture until the preference is given.
  {
    std::mutex held;
    held.lock();
    TThumbnailer one(96, 1);
    one.SetNotify([&] {
      held.lock();
      held.unlock();
    });
    std::vector<std::string> queue;
    for (int i = 0; i < 6; ++i) queue.push_back(dir.File("copy" + std::to_string(i) + ".jpg"));
    for (const auto& p : queue) fs::copy_file(paths[0], p);
    for (const auto& p : queue) one.Request(p);
    one.Prefer(queue.back());
    held.unlock();
    WaitIdle(one);
    std::vector<std::string> order;
    for (const auto& t : one.TakeDone()) order.push_back(t->Path);
    ASSERT_EQ(order.size(), queue.size());
    // The worker may have begun on the first before the preference.
    EXPECT_TRUE(order[0] == queue.back() || (order[0] == queue[0] && order[1] == queue.back())) << order[0];
  }

  // After Clear nothing asked before arrives, and a picture is read anew.
  for (int i = 0; i < 40; ++i) thumbs.Request(dir.File("more" + std::to_string(i) + ".jpg"));
  thumbs.Clear();
  EXPECT_EQ(thumbs.Pending(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(thumbs.TakeDone().empty());
  EXPECT_EQ(thumbs.Find(paths[0]), nullptr);
  const size_t before = thumbs.Decoded();
  thumbs.Request(paths[0]);
  WaitIdle(thumbs);
  EXPECT_EQ(thumbs.Decoded(), before + 1);
  EXPECT_NE(thumbs.Find(paths[0]), nullptr);
}

// ---- The strip --------------------------------------------------------------------

// Three columns of cells in a window of 600 x 480.
class SlideStripTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(1024, 768);
    Fl::scheme("gtk+");
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    // Six pictures: landscapes, a portrait the camera stored on its side,
    // and a file that is no picture.
    const struct {
      const char* Name;
      pack::Bytes Bytes;
      const char* Caption;
    } pictures[] = {
        {"beach.jpg", pack::EncodeJpeg(test::Busy(640, 480), 90), "Our first day at the sea, with the whole family and the dog"},
        {"tower.jpg", test::WithExif(pack::EncodeJpeg(test::AsCameraStores(Quarters(480, 640), 6), 92), 6), "The tower"},
        {"harbour.jpg", pack::EncodeJpeg(Quarters(800, 600), 90), ""},
        {"a-very-long-file-name-from-a-camera-DSC_00042.jpg", pack::EncodeJpeg(test::Busy(320, 240), 88), "Evening"},
        {"notes.jpg", pack::Bytes{'n', 'o', 't', 'e', 's'}, ""},
        {"market.jpg", pack::EncodeJpeg(test::Busy(300, 400), 88), "Line one\r\nline two"},
    };
    for (const auto& p : pictures) {
      test::WriteFile(dir.File(p.Name), p.Bytes);
      items.push_back({dir.File(p.Name), p.Name, p.Caption});
    }

    win = std::make_unique<Fl_Double_Window>(600, 480, "Slides");
    win->color(fl_rgb_color(0xF2, 0xF2, 0xF5));
    strip = new TSlideStrip(10, 10, 580, 460);
    win->end();
    strip->OnSelect = [this](int i) { log.push_back("select " + std::to_string(i)); };
    strip->OnMove = [this](int from, int to) { log.push_back("move " + std::to_string(from) + " " + std::to_string(to)); };
    strip->OnRemove = [this](int i) { log.push_back("remove " + std::to_string(i)); };
    strip->OnDrop = [this](const std::vector<std::string>& files) {
      std::string line = "drop";
      for (const auto& f : files) line += " " + f;
      log.push_back(line);
    };
    win->show();
    Pump([&] { return win->visible() && fl_xid(win.get()); });
    XSetInputFocus(fl_display, fl_xid(win.get()), RevertToParent, CurrentTime);
    Pump([] { return Fl::focus() != nullptr; });
    strip->SetSlides(items);
    strip->take_focus();
    Pump([&] { return strip->Shown() == strip->Count(); });
    ASSERT_EQ(strip->Shown(), strip->Count());
  }

  void TearDown() override {
    win->hide();
    Fl::wait(0.02);
  }

  template <class F>
  static void Pump(F done, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) Fl::wait(0.02);
    Fl::wait(0.05);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
  }

  void Send(XEvent& e, long mask) {
    e.xany.display = fl_display;
    e.xany.window = fl_xid(win.get());
    XSendEvent(fl_display, e.xany.window, True, mask, &e);
    // The server has sent it back once XSync returns: handled before going on.
    XSync(fl_display, False);
    while (Fl::check() && XPending(fl_display)) {
    }
    Settle();
  }

  // A key, pressed and released as the X server sends it.
  void Press(KeySym key, unsigned state = 0) {
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.root = RootWindow(fl_display, fl_screen);
      e.xkey.time = CurrentTime;
      e.xkey.same_screen = True;
      e.xkey.state = state;
      e.xkey.keycode = XKeysymToKeycode(fl_display, key);
      Send(e, type == KeyPress ? KeyPressMask : KeyReleaseMask);
    }
  }

  // The left button, pressed, moved with it held and released at points
  // of the window.
  void ButtonDown(int x, int y) {
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.button = Button1;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.same_screen = True;
    Send(e, ButtonPressMask);
  }
  void MoveTo(int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.state = Button1Mask;
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
    Send(e, PointerMotionMask | Button1MotionMask);
  }
  void ButtonUp(int x, int y) {
    XEvent e{};
    e.xbutton.type = ButtonRelease;
    e.xbutton.button = Button1;
    e.xbutton.state = Button1Mask;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.same_screen = True;
    Send(e, ButtonReleaseMask);
  }
  // Pressed at the first point, moved through the others, released at the last.
  void Drag(const std::vector<std::pair<int, int>>& points) {
    ButtonDown(points.front().first, points.front().second);
    for (size_t i = 1; i < points.size(); ++i) MoveTo(points[i].first, points[i].second);
    ButtonUp(points.back().first, points.back().second);
  }

  // The middle of a cell, or a point at a fraction of its width.
  std::pair<int, int> In(int index, double across = 0.5) {
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(strip->CellBox(index, x, y, w, h));
    return {x + static_cast<int>(w * across), y + h / 2};
  }

  uint32_t WindowPixel(int x, int y) {
    XImage* image = XGetImage(fl_display, fl_xid(win.get()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const auto p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }

  void Screenshot(const std::string& name) {
    win->redraw();
    Settle();
    const std::string cmd = "import -window " + std::to_string(fl_xid(win.get())) + " " +
                            test::ShellQuote(test::OutputDir() + "/" + name) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "no screenshot: " << cmd;
  }

  void Reset(int selected) {
    strip->SetSlides(items);
    strip->Select(selected);
    strip->take_focus();
    log.clear();
    Settle();
  }

  static test::Xvfb* xvfb_;
  test::TempDir dir;
  std::vector<TStripItem> items;
  std::unique_ptr<Fl_Double_Window> win;
  TSlideStrip* strip = nullptr;
  std::vector<std::string> log;
};

test::Xvfb* SlideStripTest::xvfb_ = nullptr;

TEST_F(SlideStripTest, ThumbnailsArriveFromWorkersAndShowUprightWithTheBrokenMarked) {
  const auto self = std::this_thread::get_id();
  for (const auto& item : items) {
    const TThumbnailPtr t = strip->Thumbnails().Find(item.Path);
    ASSERT_NE(t, nullptr) << item.Name;
    EXPECT_NE(t->MadeBy, self) << item.Name << " was decoded on the window's thread";
  }
  for (int i = 0; i < strip->Count(); ++i) EXPECT_EQ(strip->IsBroken(i), i == 4) << i;
  EXPECT_NE(strip->Error(4).find("notes.jpg"), std::string::npos) << strip->Error(4);

  // The portrait is drawn upright, its box's middle between its quarters.
  strip->Select(1);
  Screenshot("slide-strip.png");
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(strip->CellBox(1, x, y, w, h));
  const int midX = x + w / 2, midY = y + 6 + (w - 12) * 3 / 8;  // the middle of the 4:3 box
  ExpectUpright([&](int dx, int dy) { return WindowPixel(midX - 40 + dx, midY - 50 + dy); }, 80, 100, "drawn portrait");

  // Narrowed, the strip lays its cells out in one column and scrolls.
  win->size(240, 480);
  strip->size(220, 460);
  strip->Select(5);
  Settle();
  int x0 = 0, y0 = 0, x5 = 0, y5 = 0;
  ASSERT_TRUE(strip->CellBox(0, x0, y0, w, h));
  ASSERT_TRUE(strip->CellBox(5, x5, y5, w, h));
  EXPECT_EQ(x5, x0);
  EXPECT_GT(y5, y0 + 4 * h);
  EXPECT_GE(y5, strip->y()) << "the selected slide is scrolled into view";
  EXPECT_LE(y5 + h, strip->y() + strip->h());
  Screenshot("slide-strip-narrow.png");

  // Slides of pictures seen before take their thumbnails again without a
  // decode, in any order.
  const size_t decoded = strip->Thumbnails().Decoded();
  std::vector<TStripItem> reordered(items.rbegin(), items.rend());
  strip->SetSlides(reordered);
  EXPECT_EQ(strip->Shown(), strip->Count());
  Settle();
  EXPECT_EQ(strip->Thumbnails().Decoded(), decoded);
}

TEST_F(SlideStripTest, KeysSelectMoveAndRemoveTheSlides) {
  // Three columns: 0 1 2 / 3 4 5.
  struct TCase {
    int Selected;
    KeySym Key;
    unsigned State;
    const char* Log;  // what the strip reports; "" nothing
    int After;        // the selection then
  };
  const TCase cases[] = {
      {0, XK_Right, 0, "select 1", 1},
      {4, XK_Left, 0, "select 3", 3},
      {0, XK_Down, 0, "select 3", 3},
      {4, XK_Up, 0, "select 1", 1},
      {1, XK_End, 0, "select 5", 5},
      {4, XK_Home, 0, "select 0", 0},
      {5, XK_Down, 0, "", 5},  // the last row: stays
      {0, XK_Left, 0, "", 0},
      {0, XK_Right, ControlMask, "move 0 1", 1},
      {1, XK_Down, ControlMask, "move 1 4", 4},
      {4, XK_Up, ControlMask, "move 4 1", 1},
      {2, XK_Home, ControlMask, "move 2 0", 0},
      {1, XK_End, ControlMask, "move 1 5", 5},
      {5, XK_Right, ControlMask, "", 5},
      {0, XK_Left, ControlMask, "", 0},
      {3, XK_Delete, 0, "remove 3", 3},
      {5, XK_Delete, 0, "remove 5", 4},
  };
  for (const TCase& c : cases) {
    Reset(c.Selected);
    Press(c.Key, c.State);
    const std::string what = "from " + std::to_string(c.Selected) + " key " + XKeysymToString(c.Key) +
                             (c.State ? " with Ctrl" : "");
    EXPECT_EQ(log.empty() ? "" : log.back(), c.Log) << what;
    EXPECT_LE(log.size(), 1u) << what;
    EXPECT_EQ(strip->Selected(), c.After) << what;
  }
  // The strip drops a removed slide at once.
  Reset(3);
  Press(XK_Delete);
  EXPECT_EQ(strip->Count(), static_cast<int>(items.size()) - 1);
}

TEST_F(SlideStripTest, DraggingASlideReportsWhereItGoes) {
  struct TCase {
    int From;
    int Over;       // the cell the mouse is released over
    double Across;  // where across it (0 left edge, 1 right edge)
    const char* Log;
  };
  const TCase cases[] = {
      {0, 2, 0.8, "move 0 2"},   // right of slide 2's middle: after it
      {0, 2, 0.2, "move 0 1"},   // left of it: before it
      {4, 1, 0.2, "move 4 1"},
      {4, 0, 0.1, "move 4 0"},
      {1, 5, 0.9, "move 1 5"},   // after the last
      {0, 3, 0.1, "move 0 2"},   // at the start of the next row: after slide 2
      {1, 1, 0.9, ""},           // onto its own place
      {1, 2, 0.2, ""},           // just after itself
  };
  for (const TCase& c : cases) {
    Reset(-1);
    const auto [fx, fy] = In(c.From);
    const auto [tx, ty] = In(c.Over, c.Across);
    Drag({{fx, fy}, {fx + 8, fy + 3}, {(fx + tx) / 2, (fy + ty) / 2}, {tx, ty}});
    const std::string what = "slide " + std::to_string(c.From) + " over " + std::to_string(c.Over);
    ASSERT_FALSE(log.empty()) << what;
    EXPECT_EQ(log.front(), "select " + std::to_string(c.From)) << what;
    EXPECT_EQ(log.size() > 1 ? log.back() : "", c.Log) << what;
  }

  // While a slide is dragged, a mark shows where it would go: in the gap
  // before slide 2.
  Reset(0);
  const auto [fx, fy] = In(0);
  const auto [tx, ty] = In(2, 0.2);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(strip->CellBox(2, x, y, w, h));
  int prevX = 0, unused = 0;
  ASSERT_TRUE(strip->CellBox(1, prevX, unused, unused, unused));
  const int gapMiddle = (prevX + w + x) / 2;
  const uint32_t before = WindowPixel(gapMiddle, y + h / 2);
  ButtonDown(fx, fy);
  MoveTo(fx + 10, fy);
  MoveTo(tx, ty);
  const uint32_t during = WindowPixel(gapMiddle, y + h / 2);
  Screenshot("slide-strip-drag.png");
  ButtonUp(tx, ty);
  EXPECT_NE(before, during);
  EXPECT_TRUE(Near(during, 0x3584E4, 8)) << std::hex << during;
  EXPECT_EQ(log.back(), "move 0 1");
  Settle();
  EXPECT_EQ(WindowPixel(gapMiddle, y + h / 2), before) << "the mark is still drawn after the drop";

  // The owner takes the dragged slide away meanwhile (a file chooser's
  // answer, an opened show): the drop moves nothing.
  Reset(-1);
  const auto [lx, ly] = In(5);
  ButtonDown(lx, ly);
  MoveTo(fx, fy);
  strip->SetSlides({items.begin(), items.begin() + 3});
  ButtonUp(fx, fy);
  EXPECT_EQ(log.back(), "select 5");
  EXPECT_EQ(strip->Count(), 3);
}

TEST_F(SlideStripTest, FilesDroppedFromAFileManagerAreReported) {
  struct TCase {
    const char* Text;
    const char* Log;
  };
  const TCase cases[] = {
      {"file:///home/me/My%20Photos/a.jpg\r\nfile:///home/me/b.png\r\n", "drop /home/me/My Photos/a.jpg /home/me/b.png"},
      {"/tmp/plain path.jpg", "drop /tmp/plain path.jpg"},
      {"# a comment\nhttps://example.org/c.jpg\n", ""},  // nothing the strip can add
  };
  for (const TCase& c : cases) {
    log.clear();
    Fl::copy(c.Text, static_cast<int>(std::strlen(c.Text)), 0);
    Fl::paste(*strip, 0);
    Settle();
    EXPECT_EQ(log.empty() ? "" : log.back(), c.Log) << c.Text;
  }
}

}  // namespace
}  // namespace show
