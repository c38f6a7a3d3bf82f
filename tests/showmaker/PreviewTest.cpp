// Seeing the show in the maker, in-process on a private X server: the
// effects' live examples, the preview pane that runs the saver's engine on
// the show as it stands, and "play full screen" with the saver program.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/showpack/PictureFiles.h"
#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tools/showmaker/EffectSample.h"
#include "tools/showmaker/ShowPreview.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace show {
namespace {

namespace fs = std::filesystem;
using maker::TEffectSample;
using maker::TFullScreenPlay;
using maker::TShowPreview;
using test::Near;

constexpr int kScreenW = 1280, kScreenH = 800;

template <class F>
bool Pump(F done, int seconds = 30) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Fl::wait(0.02);
  }
  return true;
}

std::vector<uint32_t> Pixels(const TBitmap& b) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
  return out;
}

class PreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(kScreenW, kScreenH);
    Fl::scheme("gtk+");
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    fs::create_directories(dir.File("photos"));
    test::WriteFile(Photo("quarters.jpg"), pack::EncodeJpeg(test::Quarters(64, 48), 95));
    test::WriteFile(Photo("busy.jpg"), pack::EncodeJpeg(test::Busy(80, 48), 90));
    // JPEG's start, then nothing a decoder can read.
    test::WriteFile(Photo("broken.jpg"), std::string("\xFF\xD8\xFF\xE0 not a picture"));
  }

  std::string Photo(const std::string& name) const { return dir.File("photos/" + name); }

  // A show of the pictures, shown at its own size and without a title
  // screen: the preview must fit it anyway.
  pack::TShowProject Project(const std::vector<std::string>& photos) {
    pack::TShowProject p = pack::NewProject("Preview");
    p.Settings.FitToScreen = 0;
    p.Settings.ShowTitle = 0;
    for (const std::string& name : photos) pack::AddSlide(p, Photo(name));
    return p;
  }

  // A window holding one widget, shown.
  template <class W>
  W* Shown(int w, int h) {
    window = std::make_unique<Fl_Double_Window>(w + 20, h + 20, "preview");
    auto* widget = new W(10, 10, w, h);
    window->end();
    window->show();
    Pump([&] { return window->visible() && fl_xid(window.get()); });
    return widget;
  }

  static void Screenshot(Fl_Window& win, const std::string& name) {
    win.redraw();
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    const std::string cmd = "import -window " + std::to_string(fl_xid(&win)) + " " +
                            test::ShellQuote(test::OutputDir() + "/" + name) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "no screenshot: " << cmd;
  }

  static test::Xvfb* xvfb_;
  test::TempDir dir;
  std::unique_ptr<Fl_Double_Window> window;
};

test::Xvfb* PreviewTest::xvfb_ = nullptr;

// ---- Effect samples ---------------------------------------------------------------

// Every effect, stepped frame by frame: the frames change while it runs,
// and it ends on the second picture, every pixel of it.
TEST_F(PreviewTest, EveryEffectSampleChangesFrameByFrameAndEndsOnTheSecondPicture) {
  TEffectSample sample(0, 0, 96, 64);
  ASSERT_NE(Pixels(sample.First()), Pixels(sample.Second()));
  for (int effect = 1; effect <= kEffectCount; ++effect) {
    SCOPED_TRACE(std::string("effect ") + std::to_string(effect) + " " + EffectNames[effect - 1]);
    sample.SetEffect(effect);
    EXPECT_EQ(Pixels(sample.Frame()), Pixels(sample.First()));
    std::set<std::vector<uint32_t>> frames;
    int ticks = 0, running = 0;
    while (sample.Phase() != TEffectSample::TPhase::After && ticks < 1000) {
      sample.Tick();
      ++ticks;
      if (sample.Phase() == TEffectSample::TPhase::Before) continue;
      ++running;
      frames.insert(Pixels(sample.Frame()));
    }
    ASSERT_EQ(sample.Phase(), TEffectSample::TPhase::After);
    // About a second of frames (not all at once), and what they show moves
    // on (the blinds' slats are a few pixels thick at this size).
    EXPECT_GE(running, 40);
    EXPECT_GE(frames.size(), 5u);
    EXPECT_EQ(Pixels(sample.Frame()), Pixels(sample.Second()));
  }
  // A number that names no effect keeps the first picture.
  sample.SetEffect(21);
  for (int i = 0; i < 200; ++i) sample.Tick();
  EXPECT_EQ(Pixels(sample.Frame()), Pixels(sample.First()));
}

// Pictures of another shape cover the whole example.
TEST_F(PreviewTest, EffectSampleCoversItselfWithPicturesGiven) {
  TEffectSample sample(0, 0, 90, 60);
  pack::TRgbImage red{8, 20, std::vector<uint32_t>(160, 0xD01010)};
  pack::TRgbImage blue{40, 4, std::vector<uint32_t>(160, 0x1030C0)};
  sample.SetPictures(red, blue);
  sample.SetEffect(9);
  for (uint32_t p : Pixels(sample.Frame())) ASSERT_EQ(p, 0xD01010u);
  while (sample.Phase() != TEffectSample::TPhase::After) sample.Tick();
  for (uint32_t p : Pixels(sample.Frame())) ASSERT_EQ(p, 0x1030C0u);
}

// What the window shows is the frame's colours, byte for byte: red, green
// and blue each in their place.
TEST_F(PreviewTest, EffectSampleOnTheWindowShowsTheFramesColours) {
  TEffectSample* sample = Shown<TEffectSample>(90, 60);
  pack::TRgbImage first{3, 2, std::vector<uint32_t>(6, 0xD01010)};
  pack::TRgbImage second{3, 2, std::vector<uint32_t>(6, 0x1030C0)};
  sample->SetPictures(first, second);
  sample->SetEffect(9);
  ASSERT_TRUE(Pump([&] { return sample->Phase() == TEffectSample::TPhase::After; }, 20));
  const std::vector<uint32_t> frame = Pixels(sample->Frame());
  for (uint32_t p : frame) ASSERT_EQ(p, 0x1030C0u);
  window->redraw();
  Fl::flush();
  window->make_current();
  std::vector<uchar> shown(90 * 60 * 3);
  fl_read_image(shown.data(), 10, 10, 90, 60);
  for (size_t i = 0; i < shown.size(); i += 3) {
    const uint32_t p = uint32_t{shown[i]} << 16 | uint32_t{shown[i + 1]} << 8 | shown[i + 2];
    ASSERT_EQ(p, 0x1030C0u) << "pixel " << i / 3;
  }
}

// On a window the timer plays it; hidden, it stops.
TEST_F(PreviewTest, EffectSamplePlaysWhileShownAndStopsWhenHidden) {
  TEffectSample* sample = Shown<TEffectSample>(160, 100);
  sample->SetEffect(1);
  EXPECT_TRUE(sample->Playing());
  ASSERT_TRUE(Pump([&] { return sample->Phase() == TEffectSample::TPhase::Running; }, 10));
  Screenshot(*window, "maker_effect_sample.png");
  ASSERT_TRUE(Pump([&] { return sample->Phase() == TEffectSample::TPhase::After; }, 10));
  sample->hide();
  Fl::wait(0.05);
  EXPECT_FALSE(sample->Playing());
  sample->SetEffect(2);
  const std::vector<uint32_t> still = Pixels(sample->Frame());
  for (int i = 0; i < 40; ++i) Fl::wait(0.02);
  EXPECT_EQ(Pixels(sample->Frame()), still);
  sample->show();
  EXPECT_TRUE(sample->Playing());
}

// ---- The preview pane ---------------------------------------------------------------

// Whether the pane shows the quarters picture as the preview places it: the
// screen's shape fitted into the pane, the picture fitted to the screen
// (although the show says "original size") and centred on the background.
void ExpectQuartersPlaced(const TShowPreview& pane) {
  const TBitmap& f = pane.Frame();
  ASSERT_EQ(f.Width(), 320);  // 1280 x 800 into 320 x 240
  ASSERT_EQ(f.Height(), 200);
  EXPECT_EQ(pane.FrameY(), 20);
  // 64 x 48 fitted to 1280 x 800 is 1067 x 800 at x = 107: in the frame,
  // x from 27 to 293, the whole height.
  const struct {
    int x, y;
    uint32_t colour;
  } points[] = {{60, 50, 0xFF0000}, {250, 50, 0x00FF00}, {60, 150, 0x0000FF}, {250, 150, 0xFFFFFF},
                {10, 100, 0x000000}, {310, 100, 0x000000}};
  for (const auto& p : points)
    EXPECT_TRUE(Near(f.Pixel(p.x, p.y), p.colour, 24))
        << "at " << p.x << "," << p.y << ": " << std::hex << f.Pixel(p.x, p.y) << " not " << p.colour;
}

bool ShowsFirstSlide(const TShowPreview& pane) {
  return pane.State() == TShowPreview::TState::Running && !pane.Pending() && pane.SlideIndex() == 1 && !pane.Busy();
}

TEST_F(PreviewTest, PaneRunsTheShowAsThePreviewDoesAndKeepsItsPicturesForTextChanges) {
  TShowPreview* pane = Shown<TShowPreview>(320, 240);
  EXPECT_EQ(pane->State(), TShowPreview::TState::Empty);
  // Changes in quick succession make one build.
  pack::TShowProject project = Project({"quarters.jpg"});
  pane->Update(project, "");
  pack::AddSlide(project, Photo("busy.jpg"));
  pane->Update(project, "");
  pack::SetCaptionText(project, 0, "Quarters");
  pane->Update(project, "");
  EXPECT_EQ(pane->State(), TShowPreview::TState::Building);
  ASSERT_TRUE(Pump([&] { return ShowsFirstSlide(*pane); })) << pane->Message();
  EXPECT_EQ(pane->PictureBuilds(), 1);
  EXPECT_EQ(pane->ComposedScreen().Width, kScreenW);
  EXPECT_EQ(pane->ComposedScreen().Height, kScreenH);
  Screenshot(*window, "maker_preview_pane.png");
  test::WritePng(pane->Frame(), test::OutputDir() + "/maker_preview_frame.png");
  // The caption at the bottom aside, the picture is placed as the preview
  // places it.
  ExpectQuartersPlaced(*pane);

  // A text changed: the pictures are not made again; the old build goes.
  const std::string first = pane->ShowFolder();
  pack::SetCaptionText(project, 0, "");
  project.Settings.Interval = 7;
  pane->Update(project, "");
  ASSERT_TRUE(Pump([&] { return ShowsFirstSlide(*pane) && pane->ShowFolder() != first; })) << pane->Message();
  EXPECT_EQ(pane->PictureBuilds(), 1);
  EXPECT_EQ(pane->SettingsBuilds(), 1);
  EXPECT_FALSE(fs::exists(first));
  ExpectQuartersPlaced(*pane);

  // Another order: the pictures are made again.
  pack::MoveSlide(project, 1, 0);
  pane->Update(project, "");
  ASSERT_TRUE(Pump([&] { return ShowsFirstSlide(*pane) && pane->PictureBuilds() == 2; })) << pane->Message();
  EXPECT_FALSE(Near(pane->Frame().Pixel(60, 50), 0xFF0000, 24));

  // The pane's temporary files go with it.
  const fs::path temp = fs::path(pane->ShowFolder()).parent_path().parent_path();
  ASSERT_TRUE(fs::exists(temp));
  window.reset();
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(PreviewTest, PaneSaysWhyAShowCannotBeBuiltAndRecovers) {
  TShowPreview* pane = Shown<TShowPreview>(320, 240);
  pack::TShowProject project = Project({"quarters.jpg", "broken.jpg"});
  pane->Update(project, "");
  ASSERT_TRUE(Pump([&] { return pane->State() == TShowPreview::TState::Failed; })) << pane->Message();
  EXPECT_NE(pane->Message().find("broken.jpg"), std::string::npos) << pane->Message();
  EXPECT_EQ(pane->Message().back(), '.');
  EXPECT_EQ(pane->Frame().Width(), 0);
  Screenshot(*window, "maker_preview_error.png");

  pack::RemoveSlide(project, 1);
  pane->Update(project, "");
  ASSERT_TRUE(Pump([&] { return ShowsFirstSlide(*pane); })) << pane->Message();
  EXPECT_TRUE(pane->Message().empty());
  ExpectQuartersPlaced(*pane);

  // No pictures and no title screen: nothing to run, and a hint.
  pane->Update(Project({}), "");
  ASSERT_TRUE(Pump([&] { return pane->State() == TShowPreview::TState::Empty; }));
  EXPECT_FALSE(pane->Message().empty());
}

// ---- Play full screen ---------------------------------------------------------------------

// The saver's window: a top-level window of class "showsaver" on the screen.
bool SaverWindowShown() {
  Display* d = fl_display;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  bool found = false;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n; ++i) {
    XClassHint hint{};
    XWindowAttributes a{};
    if (XGetClassHint(d, children[i], &hint)) {
      if (hint.res_class && std::string(hint.res_class) == "showsaver" && XGetWindowAttributes(d, children[i], &a) &&
          a.map_state == IsViewable && a.width == kScreenW)
        found = true;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

TEST_F(PreviewTest, PlayFullScreenRunsTheSaverOnATemporaryBuildUntilAKey) {
  Shown<Fl_Box>(100, 100);
  TFullScreenPlay play(SHOWSAVER_EXE);
  std::vector<size_t> progress;
  bool playing = false, ended = false;
  std::string error = "not told";
  play.OnProgress = [&](size_t number, size_t count, const std::string&) {
    progress.push_back(number);
    EXPECT_EQ(count, 2u);
  };
  play.OnPlaying = [&] { playing = true; };
  play.OnEnd = [&](const std::string& e) {
    ended = true;
    error = e;
  };
  ASSERT_TRUE(play.Start(Project({"quarters.jpg", "busy.jpg"}), ""));
  EXPECT_FALSE(play.Start(Project({"quarters.jpg"}), "")) << "one play at a time";
  ASSERT_TRUE(Pump([&] { return playing || ended; })) << error;
  ASSERT_TRUE(playing) << error;
  EXPECT_FALSE(progress.empty());
  const std::string folder = play.Folder();
  ASSERT_TRUE(fs::exists(folder + "show/Preview.scr"));
  // The window's loop goes on while the saver runs.
  ASSERT_TRUE(Pump([] { return SaverWindowShown(); })) << "the saver's window did not appear";
  // Its first slide's transition is over after about a second.
  for (int i = 0; i < 60; ++i) Fl::wait(0.04);
  EXPECT_FALSE(ended);
  test::Capture("import -window root " + test::ShellQuote(test::OutputDir() + "/maker_play_full_screen.png") +
                " 2>/dev/null");
  test::Capture("xdotool key a");
  ASSERT_TRUE(Pump([&] { return ended; }, 20)) << "the end of the saver was not told";
  EXPECT_EQ(error, "");
  EXPECT_FALSE(play.Running());
  EXPECT_FALSE(fs::exists(folder));
}

// What goes wrong is told in one sentence, and nothing is left behind.
TEST_F(PreviewTest, PlayFullScreenTellsWhyItCouldNotPlay) {
  Shown<Fl_Box>(100, 100);
  const std::string failing = dir.File("failing-saver");
  test::WriteFile(failing, "#!/bin/sh\necho 'showsaver: the display cannot be opened' >&2\nexit 1\n");
  fs::permissions(failing, fs::perms::owner_all);
  const struct {
    const char* what;
    std::string saver;
    std::vector<std::string> photos;
    const char* said;
  } cases[] = {
      {"a picture that does not decode", SHOWSAVER_EXE, {"quarters.jpg", "broken.jpg"}, "broken.jpg"},
      {"a saver that fails", failing, {"quarters.jpg"}, "showsaver: the display cannot be opened."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFullScreenPlay play(c.saver);
    std::string error;
    bool ended = false;
    play.OnEnd = [&](const std::string& e) {
      ended = true;
      error = e;
    };
    ASSERT_TRUE(play.Start(Project(c.photos), ""));
    ASSERT_TRUE(Pump([&] { return ended; }));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(error.back(), '.');
    EXPECT_TRUE(play.Folder().empty());
  }
}

}  // namespace
}  // namespace show
