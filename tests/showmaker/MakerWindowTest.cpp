// The maker's window in-process on a private X server: a show made in it
// (pictures added, reordered by the keyboard, a caption and the title
// screen typed) is saved and built, and the build equals byte for byte what
// showpack builds from the saved description; a description showpack wrote
// opens with its values; errors stay in the window; a cancelled build and a
// refused picture leave nothing behind; unsaved changes are asked about.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Fonts.h"
#include "showsaver/showfiles/EffectNames.h"
#include "tests/showpack/PictureFiles.h"
#include "tests/showpack/ShowpackRun.h"
#include "tests/support/Process.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/TestSupport.h"
#include "tools/showmaker/MakerWindow.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Tabs.H>
#include <FL/x.H>
#include <X11/keysym.h>

namespace show {
namespace {

namespace fs = std::filesystem;
using maker::TChoose;
using maker::TMakerWindow;
using maker::TSaveAnswer;

class MakerWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb(1280, 800);
    Fl::scheme("gtk+");
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    // The autosave of an unsaved show goes into the user's data folder.
    setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    fs::create_directories(dir.File("photos"));
    // A landscape, a portrait the camera stored on its side (EXIF
    // orientation 6), and a second landscape.
    test::WriteFile(Photo("beach.jpg"), pack::EncodeJpeg(test::Quarters(64, 48), 92));
    test::WriteFile(Photo("tower.jpg"),
                    test::WithExif(pack::EncodeJpeg(test::AsCameraStores(test::Quarters(48, 64), 6), 92), 6));
    test::WriteFile(Photo("harbour.jpg"), pack::EncodeJpeg(test::Busy(80, 48), 88));
  }

  std::string Photo(const std::string& name) const { return dir.File("photos/" + name); }

  // A window whose choosers give the answers queued, and which records the
  // questions it asks.
  std::unique_ptr<TMakerWindow> Open() {
    auto win = std::make_unique<TMakerWindow>();
    win->Saver = SHOWSAVER_EXE;
    win->Uninstaller = SHOWUNINST_EXE;
    win->Choose = [this](const maker::TChooserRequest& request) {
      chosen.push_back(request.Kind);
      requests.push_back(request);
      if (answers.empty()) return std::vector<std::string>{};
      auto a = answers.front();
      answers.pop_front();
      return a;
    };
    win->AskSave = [this](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    win->ShowUses = [this](const maker::TShowUses& u) {
      uses = u.Uses;
      usesHeading = u.Heading;
    };
    win->AskYesNo = [this](const std::string& q) {
      questions.push_back(q);
      return yes;
    };
    win->show();
    Pump([&] { return win->visible() && fl_xid(win.get()); });
    XSetInputFocus(fl_display, fl_xid(win.get()), RevertToParent, CurrentTime);
    Pump([] { return Fl::focus() != nullptr; });
    return win;
  }

  template <class F>
  static void Pump(F done, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) Fl::wait(0.02);
    Fl::wait(0.05);
  }

  // A key, pressed and released in the window as the X server sends it.
  static void Press(TMakerWindow& win, KeySym key, unsigned state) {
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.display = fl_display;
      e.xkey.window = fl_xid(&win);
      e.xkey.root = RootWindow(fl_display, fl_screen);
      e.xkey.time = CurrentTime;
      e.xkey.same_screen = True;
      e.xkey.state = state;
      e.xkey.keycode = XKeysymToKeycode(fl_display, key);
      XSendEvent(fl_display, e.xkey.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(fl_display);
    for (int i = 0; i < 10; ++i) Fl::wait(0.02);
  }

  // Types into a text control as the user's typing ends: its value, then
  // its callback.
  static void Type(Fl_Input* input, const char* text) {
    input->value(text);
    input->do_callback();
  }

  static void Screenshot(TMakerWindow& win, const std::string& name) {
    win.redraw();
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    const std::string cmd = "import -window " + std::to_string(fl_xid(&win)) + " " +
                            test::ShellQuote(test::OutputDir() + "/" + name) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "no screenshot: " << cmd;
  }

  std::vector<std::string> Names(const TMakerWindow& win) {
    std::vector<std::string> out;
    for (const auto& s : win.Project().Slides) out.push_back(ExtractFileName(s.Image));
    return out;
  }

  static test::Xvfb* xvfb_;
  test::TempDir dir;
  std::deque<std::vector<std::string>> answers;
  std::vector<TChoose> chosen;
  std::vector<maker::TChooserRequest> requests;
  std::vector<std::string> questions;
  TSaveAnswer answer = TSaveAnswer::Cancel;
  bool yes = false;
  std::vector<pack::TSaverUse> uses;
  std::string usesHeading;
};

test::Xvfb* MakerWindowTest::xvfb_ = nullptr;

// An environment variable set while the object lives.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
      had_ = true;
    }
    setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};


TEST_F(MakerWindowTest, ShowMadeInTheWindowBuildsAsShowpackBuildsItsDescription) {
  auto win = Open();
  Screenshot(*win, "showmaker-empty.png");
  answers.push_back({Photo("tower.jpg"), Photo("beach.jpg"), Photo("harbour.jpg")});
  win->AddPictures(win->Ask(TChoose::Pictures));
  ASSERT_EQ(Names(*win), (std::vector<std::string>{"tower.jpg", "beach.jpg", "harbour.jpg"}));

  // The beach first: Ctrl+Left in the strip, then the tower below the
  // harbour with the Move Down button's action.
  win->Select(1);
  Fl::focus(win->SlidePanel->Strip);
  Press(*win, XK_Left, ControlMask);
  EXPECT_EQ(Names(*win), (std::vector<std::string>{"beach.jpg", "tower.jpg", "harbour.jpg"}));
  EXPECT_EQ(win->Selected(), 0);
  win->Select(1);
  win->MoveSelected(1);
  EXPECT_EQ(Names(*win), (std::vector<std::string>{"beach.jpg", "harbour.jpg", "tower.jpg"}));

  win->Select(2);
  Type(win->CaptionPage->CaptionInput, "The old tower\nseen from the quay");
  // Its look: a font typed, larger, bold and italic, placed freely.
  win->CaptionPage->FontInput->value("Georgia");
  win->CaptionPage->FontInput->do_callback();
  win->CaptionPage->CaptionSizeInput->value(28);
  win->CaptionPage->CaptionSizeInput->do_callback();
  for (Fl_Button* b : {win->CaptionPage->BoldButton, win->CaptionPage->ItalicButton}) {
    b->value(1);
    b->do_callback();
  }
  win->CaptionPage->PlacementChoice->value(6);
  win->CaptionPage->PlacementChoice->do_callback();
  EXPECT_TRUE(win->CaptionPage->CaptionXInput->active());
  win->CaptionPage->CaptionXInput->value(40);
  win->CaptionPage->CaptionXInput->do_callback();
  win->CaptionPage->CaptionYInput->value(30);
  win->CaptionPage->CaptionYInput->do_callback();
  win->SetCaptionColor(static_cast<TColor>(0x00CCFF));
  win->Select(0);
  Type(win->CaptionPage->CaptionInput, "Beach, 8 o'clock");
  win->CaptionPage->PlacementChoice->value(2);
  win->CaptionPage->PlacementChoice->do_callback();
  EXPECT_FALSE(win->CaptionPage->CaptionXInput->active());
  // Two effects of twenty.
  win->Pages->value(win->EffectsPage);
  win->SetEveryEffect(false);
  for (int k : {0, 12}) {
    win->EffectsPage->EffectBoxes[k]->value(1);
    win->EffectsPage->EffectBoxes[k]->do_callback();
  }
  // The example plays the effect pointed at, from the first slide (the
  // beach's red quarter at its top left) to the second.
  Pump([&] { return win->SlidePanel->Strip->Shown() == 3; });
  win->EffectsPage->EffectBoxes[15]->handle(FL_ENTER);
  EXPECT_EQ(win->EffectsPage->EffectSample->Effect(), 16);
  EXPECT_STREQ(win->EffectsPage->EffectName->label(), "Window Close");
  const TBitmap& first = win->EffectsPage->EffectSample->First();
  const uint32_t topLeft = first.Pixel(first.Width() / 4, first.Height() / 4);
  EXPECT_GT(topLeft >> 16 & 0xFF, 200u) << std::hex << topLeft;
  EXPECT_LT(topLeft >> 8 & 0xFF, 60u) << std::hex << topLeft;
  Screenshot(*win, "showmaker-effects.png");
  // Music, chosen as the file chooser gives it.
  test::WriteFile(dir.File("tune.wav"), std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
  answers.push_back({dir.File("tune.wav")});
  win->MusicPage->MusicChooseButton->do_callback();
  EXPECT_STREQ(win->MusicPage->MusicName->label(), "tune.wav");
  win->Pages->value(win->CaptionPage);
  Type(win->ShowPage->NameInput, "Holiday 2026");
  win->ShowPage->IntervalInput->value(9);
  win->ShowPage->IntervalInput->do_callback();
  win->ShowPage->OrderChoice->value(1);
  win->ShowPage->OrderChoice->do_callback();
  win->SetBackground(static_cast<TColor>(0x402010));
  win->TitlePage->TitleCheck->value(1);
  win->TitlePage->TitleCheck->do_callback();
  Type(win->TitlePage->DescriptionInput, "Two weeks by the sea\nPress any key to end the show");
  Type(win->TitlePage->UrlInput, "https://example.org/holiday");
  Type(win->TitlePage->CompanyInput, "The Millers");
  Type(win->TitlePage->CopyrightInput, "© 2026 The Millers");
  EXPECT_FALSE(win->MessageIsError()) << win->Message();
  EXPECT_TRUE(win->Modified());
  // The preview runs the show as it stands.
  Pump([&] { return win->Preview->State() == maker::TShowPreview::TState::Running && !win->Preview->Pending(); });
  EXPECT_EQ(win->Preview->State(), maker::TShowPreview::TState::Running) << win->Preview->Message();
  Screenshot(*win, "showmaker-show.png");

  // Ctrl+S asks where, and the name gets its extension.
  answers.push_back({dir.File("holiday")});
  Press(*win, XK_s, ControlMask);
  const std::string saved = dir.File("holiday.json");
  ASSERT_TRUE(fs::exists(saved)) << win->Message();
  EXPECT_EQ(win->FilePath(), saved);
  EXPECT_FALSE(win->Modified());

  const pack::TShowPlan plan = pack::ReadDescription(saved);
  EXPECT_EQ(pack::RecordText(plan.Settings.Captions[2].Text), "The old tower\r\nseen from the quay");
  EXPECT_EQ(pack::RecordText(plan.Settings.Copyright), "© 2026 The Millers");
  EXPECT_EQ(static_cast<int32_t>(plan.Settings.Interval), 9);
  EXPECT_EQ(plan.Settings.Sequential, 0);
  EXPECT_EQ(plan.Settings.ShowTitle, 1);
  EXPECT_EQ(static_cast<uint32_t>(plan.Settings.BackColor), 0x402010u);
  const TSlideCaption tower = plan.Settings.Captions[2];
  EXPECT_EQ(pack::RecordText(tower.Font.Name), "Georgia");
  EXPECT_EQ(static_cast<int32_t>(tower.Font.Size), 28);
  EXPECT_EQ(tower.Font.Style, fsBold | fsItalic);
  EXPECT_EQ(static_cast<uint32_t>(tower.Font.Color), 0x00CCFFu);
  EXPECT_EQ(static_cast<int32_t>(tower.Position), 6);
  EXPECT_EQ(static_cast<int>(tower.X), 40);
  EXPECT_EQ(static_cast<int>(tower.Y), 30);
  EXPECT_EQ(static_cast<int32_t>(plan.Settings.Captions[0].Position), 2);
  // The beach's caption keeps the default look but its place.
  EXPECT_EQ(static_cast<int32_t>(plan.Settings.Captions[0].Font.Size), 20);
  for (int k = 0; k < kEffectCount; ++k) EXPECT_EQ(plan.Settings.Effects[k], k == 0 || k == 12) << EffectNames[k];
  EXPECT_EQ(plan.SoundFile, dir.File("tune.wav"));
  EXPECT_EQ(plan.Settings.SoundOn, 1);

  const std::string built = dir.File("shows/holiday");
  answers.push_back({built});
  win->BuildButton->do_callback();
  EXPECT_TRUE(win->Building());
  EXPECT_TRUE(win->StatusBar->ProgressBar->visible());
  EXPECT_TRUE(win->StatusBar->CancelButton->visible());
  EXPECT_FALSE(win->BuildButton->active()) << "a second build could start";
  Pump([&] { return !win->Building(); });
  ASSERT_FALSE(win->Building());
  EXPECT_FALSE(win->MessageIsError()) << win->Message();
  EXPECT_EQ(win->Message(), "The show is built: " + built + "/Holiday 2026.scr (run it with /s to see it).");
  EXPECT_FALSE(win->StatusBar->ProgressBar->visible());
  EXPECT_TRUE(win->BuildButton->active());
  // How to make it the screen saver, the path quoted for the daemons' shell.
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(uses[0].Line, "'" + built + "/Holiday 2026.scr' -root");
  EXPECT_EQ(uses[2].Line, "swayidle timeout 600 ''\\''" + built + "/Holiday 2026.scr'\\'' /s'");
  Screenshot(*win, "showmaker-built.png");

  const std::string ref = dir.File("shows/reference");
  const test::TRun run = test::Showpack({"build", saved, "-o", ref, "--saver", SHOWSAVER_EXE, "--uninstaller",
                                         SHOWUNINST_EXE});
  ASSERT_EQ(run.Code, 0) << run.Err;
  for (const char* file : {"Holiday 2026.epc", "Holiday 2026.epi", "Holiday 2026.wav"}) {
    ASSERT_TRUE(fs::exists(built + "/" + file)) << file;
    EXPECT_TRUE(test::ReadFile(built + "/" + file) == test::ReadFile(ref + "/" + file)) << file << " differs";
  }
  for (const char* link : {"Holiday 2026.scr", "showuninst"})
    EXPECT_EQ(fs::read_symlink(built + "/" + link), fs::read_symlink(ref + "/" + link)) << link;
  EXPECT_EQ(chosen, (std::vector<TChoose>{TChoose::Pictures, TChoose::Music, TChoose::SaveDescription,
                                          TChoose::BuildFolder}));
}

TEST_F(MakerWindowTest, DescriptionShowpackWroteOpensWithItsValues) {
  const std::string desc = dir.File("club.json");
  test::WriteFile(desc, std::string(R"({
    "name": "Club Night", "file": "club", "description": "Members only\r\nWelcome",
    "url": "https://club.example.org", "company": "The Club", "copyright": "(c) The Club",
    "background": "#336699", "fit": "original", "interval": 13, "order": "random",
    "effects": ["Slide Left", "Zoom In"], "title_screen": true,
    "slides": [{"image": "photos/beach.jpg"},
               {"image": "photos/tower.jpg", "caption": {"text": "Our tower", "size": 30, "color": "#FFCC00",
                                                         "placement": "top-left"}}]})"));
  const test::TRun build = test::Showpack({"build", desc, "-o", dir.File("built"), "--saver", SHOWSAVER_EXE,
                                           "--uninstaller", SHOWUNINST_EXE});
  ASSERT_EQ(build.Code, 0) << build.Err;
  const test::TRun inspect =
      test::Showpack({"inspect", dir.File("built/club.epc"), "--json", "--extract", dir.File("pictures")});
  ASSERT_EQ(inspect.Code, 0) << inspect.Err;
  const std::string written = dir.File("pictures/club.json");
  test::WriteFile(written, inspect.Out);

  auto win = Open();
  ASSERT_TRUE(win->OpenFile(written)) << win->Message();
  EXPECT_STREQ(win->ShowPage->NameInput->value(), "Club Night");
  EXPECT_EQ(win->ShowPage->IntervalInput->value(), 13);
  EXPECT_EQ(win->ShowPage->OrderChoice->value(), 1);
  EXPECT_EQ(win->ShowPage->FitChoice->value(), 1);
  EXPECT_EQ(win->TitlePage->TitleCheck->value(), 1);
  // Lines shown as a text box shows them, kept as the saver reads them.
  EXPECT_STREQ(win->TitlePage->DescriptionInput->value(), "Members only\nWelcome");
  EXPECT_EQ(pack::RecordText(win->Project().Settings.Description), "Members only\r\nWelcome");
  EXPECT_STREQ(win->TitlePage->UrlInput->value(), "https://club.example.org");
  EXPECT_STREQ(win->TitlePage->CompanyInput->value(), "The Club");
  EXPECT_STREQ(win->TitlePage->CopyrightInput->value(), "(c) The Club");
  EXPECT_EQ(static_cast<uint32_t>(win->Project().Settings.BackColor), 0x996633u);
  EXPECT_EQ(win->SlidePanel->Strip->Count(), 2);
  win->Select(1);
  EXPECT_STREQ(win->CaptionPage->CaptionInput->value(), "Our tower");
  EXPECT_FALSE(win->Modified());
  Screenshot(*win, "showmaker-opened.png");

  // Saved again unchanged, it builds the same show.
  ASSERT_TRUE(win->SaveTo(dir.File("again.json"))) << win->Message();
  const test::TRun again = test::Showpack({"build", dir.File("again.json"), "-o", dir.File("again"), "--saver",
                                           SHOWSAVER_EXE, "--uninstaller", SHOWUNINST_EXE});
  ASSERT_EQ(again.Code, 0) << again.Err;
  for (const char* file : {"club.epc", "club.epi"})
    EXPECT_TRUE(test::ReadFile(dir.File("built/") + file) == test::ReadFile(dir.File("again/") + file)) << file;
}

TEST_F(MakerWindowTest, ErrorsStayInTheWindowNamingTheFile) {
  auto win = Open();
  win->AddPictures({Photo("beach.jpg")});

  // A caption the show cannot hold: refused as typed, the caption kept.
  Type(win->CaptionPage->CaptionInput, "Sea");
  Type(win->CaptionPage->CaptionInput, "Море");
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_NE(win->Message().find("the caption of slide 1"), std::string::npos) << win->Message();
  EXPECT_EQ(pack::CaptionText(win->Project(), 0), "Sea");
  Screenshot(*win, "showmaker-error.png");

  // A font the show's files cannot name: refused, the look kept.
  win->CaptionPage->FontInput->value("Шрифт");
  win->CaptionPage->FontInput->do_callback();
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_NE(win->Message().find("the font"), std::string::npos) << win->Message();
  EXPECT_EQ(pack::RecordText(win->Project().Settings.Captions[0].Font.Name), "Arial");

  // Music the saver does not play: refused naming the file.
  test::WriteFile(dir.File("tune.ogg"), std::string("OggS"));
  EXPECT_FALSE(win->SetMusic(dir.File("tune.ogg")));
  EXPECT_NE(win->Message().find(dir.File("tune.ogg") + ": the saver plays .mp3"), std::string::npos)
      << win->Message();
  EXPECT_TRUE(win->Project().SoundFile.empty());

  // A description that is no JSON: the show in the window stays.
  test::WriteFile(dir.File("broken.json"), std::string("{\"name\": "));
  EXPECT_FALSE(win->OpenFile(dir.File("broken.json")));
  EXPECT_NE(win->Message().find(dir.File("broken.json") + ": not valid JSON"), std::string::npos) << win->Message();
  EXPECT_EQ(win->Project().Slides.size(), 1u);

  // A picture cut short: the build is refused naming it, and nothing is
  // left in the folder it would have made.
  test::WriteFile(Photo("cut.jpg"), test::Cut(pack::EncodeJpeg(test::Busy(64, 64), 90), 300));
  win->AddPictures({Photo("cut.jpg")});
  ASSERT_TRUE(win->StartBuild(dir.File("out/cut")));
  Pump([&] { return !win->Building(); });
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_NE(win->Message().find("cut.jpg"), std::string::npos) << win->Message();
  EXPECT_FALSE(fs::exists(dir.File("out")));

  // Cancelled at once: nothing written either.
  win->RemoveSelected();
  ASSERT_EQ(win->Project().Slides.size(), 1u);
  ASSERT_TRUE(win->StartBuild(dir.File("out/cancelled")));
  win->StatusBar->CancelButton->do_callback();
  Pump([&] { return !win->Building(); });
  EXPECT_NE(win->Message().find("cancelled"), std::string::npos) << win->Message();
  EXPECT_FALSE(win->MessageIsError()) << win->Message();
  EXPECT_FALSE(fs::exists(dir.File("out")));
}

TEST_F(MakerWindowTest, EveryChooserOpensInAFolderAndSaveAsOffersTheShowsFileName) {
  // A home with a pictures folder named by the user's folders file.
  fs::create_directories(dir.File("home/Bilder"));
  fs::create_directories(dir.File("config"));
  test::WriteFile(dir.File("config/user-dirs.dirs"), std::string("# written by xdg-user-dirs-update\n"
                                                                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"));
  const TScopedEnv home("HOME", dir.File("home")), config("XDG_CONFIG_HOME", dir.File("config"));
  auto win = Open();
  auto ask = [&](TChoose kind) {
    win->Ask(kind);
    return requests.back();
  };
  // A show never saved: its pictures, its description and its build start
  // in the pictures folder; Save As offers the show's name, written as a
  // file name may be written.
  for (TChoose kind : {TChoose::Pictures, TChoose::Folder, TChoose::OpenDescription, TChoose::BuildFolder,
                       TChoose::Music})
    EXPECT_EQ(ask(kind).Folder, dir.File("home/Bilder")) << static_cast<int>(kind);
  Type(win->ShowPage->NameInput, "AC/DC live: \"best\"");
  EXPECT_EQ(ask(TChoose::SaveDescription).Name, "AC-DC live- -best-.json");
  EXPECT_TRUE(ask(TChoose::Pictures).Name.empty());

  // Pictures picked open the next chooser of pictures beside them.
  answers.push_back({Photo("beach.jpg"), Photo("tower.jpg")});
  win->AddPictures(win->Ask(TChoose::Pictures));
  EXPECT_EQ(ask(TChoose::Pictures).Folder, dir.File("photos"));
  answers.push_back({dir.File("photos")});
  win->Ask(TChoose::Folder);
  EXPECT_EQ(ask(TChoose::Folder).Folder, dir.Path());

  // Saved: what is saved and built starts beside the show, named as it.
  Type(win->ShowPage->NameInput, "Live");
  fs::create_directories(dir.File("shows"));
  ASSERT_TRUE(win->SaveTo(dir.File("shows/live.json"))) << win->Message();
  const maker::TChooserRequest save = ask(TChoose::SaveDescription);
  EXPECT_EQ(save.Folder, dir.File("shows"));
  EXPECT_EQ(save.Name, "live.json");
  EXPECT_EQ(ask(TChoose::BuildFolder).Folder, dir.File("shows"));
  // A folder that went is not opened; the next place is.
  answers.push_back({dir.File("gone/x.mp3")});
  win->Ask(TChoose::Music);
  EXPECT_EQ(ask(TChoose::Music).Folder, dir.File("shows"));

  // What the system's chooser is given, read back from FLTK's object.
  struct TCase {
    TChoose Kind;
    int Type;
    int Options;
    const char* Filter;  // its start
  } cases[] = {
      {TChoose::Pictures, Fl_Native_File_Chooser::BROWSE_MULTI_FILE, 0, "Pictures\t*.{jpg,"},
      {TChoose::Folder, Fl_Native_File_Chooser::BROWSE_DIRECTORY, 0, ""},
      {TChoose::OpenDescription, Fl_Native_File_Chooser::BROWSE_FILE, 0, "Show descriptions\t*.json"},
      {TChoose::SaveDescription, Fl_Native_File_Chooser::BROWSE_SAVE_FILE,
       Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::USE_FILTER_EXT, "Show descriptions\t*.json"},
      {TChoose::BuildFolder, Fl_Native_File_Chooser::BROWSE_SAVE_DIRECTORY, 0, ""},
      {TChoose::Music, Fl_Native_File_Chooser::BROWSE_FILE, 0, "Music\t*.{mp3,wav,mid,rmi,"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    const maker::TChooserRequest request = ask(c.Kind);
    Fl_Native_File_Chooser chooser;
    maker::SetUpChooser(chooser, request);
    EXPECT_EQ(chooser.type(), c.Type);
    EXPECT_EQ(chooser.options(), c.Options);
    EXPECT_EQ(std::string(chooser.filter() ? chooser.filter() : "").rfind(c.Filter, 0), 0u);
    ASSERT_NE(chooser.directory(), nullptr);
    EXPECT_EQ(chooser.directory(), request.Folder);
    EXPECT_TRUE(fs::is_directory(chooser.directory()));
    if (c.Kind == TChoose::SaveDescription) {
      ASSERT_NE(chooser.preset_file(), nullptr);
      EXPECT_STREQ(chooser.preset_file(), "live.json");
    } else {
      EXPECT_EQ(chooser.preset_file(), nullptr);
    }
  }
}

TEST_F(MakerWindowTest, BuildsIntoAFolderTypedInFullThatDoesNotExistYet) {
  auto win = Open();
  win->AddPictures({Photo("beach.jpg"), Photo("harbour.jpg")});
  // What the chooser gives for "/…/new/shows" typed into its name box.
  const std::string typed = dir.File("new/shows");
  answers.push_back({typed});
  win->BuildButton->do_callback();
  ASSERT_TRUE(win->Building()) << win->Message();
  EXPECT_TRUE(win->StatusBar->ProgressBar->visible());
  EXPECT_EQ(win->Message(), "Building the show in " + typed + "...");
  Pump([&] { return !win->Building(); });
  EXPECT_FALSE(win->MessageIsError()) << win->Message();
  EXPECT_TRUE(fs::exists(typed + "/My show.epi"));
  EXPECT_TRUE(fs::exists(typed + "/My show.scr"));
  EXPECT_EQ(requests.back().Kind, TChoose::BuildFolder);
  EXPECT_FALSE(requests.back().Folder.empty()) << "the chooser opens in its recent files";
}

TEST_F(MakerWindowTest, ARefusedBuildRemovesTheEmptyFolderTheChooserMadeAndNamesTheWindowsField) {
  auto win = Open();
  win->AddPictures({Photo("beach.jpg")});
  // The chooser makes the folder typed into it before it answers.
  auto chooserMakes = [&](const std::string& folder) {
    win->Choose = [this, folder](const maker::TChooserRequest&) {
      fs::create_directories(folder);
      return std::vector<std::string>{folder};
    };
  };
  Type(win->ShowPage->NameInput, "AC/DC live");
  chooserMakes(dir.File("out/AC-DC"));
  win->BuildButton->do_callback();
  EXPECT_FALSE(win->Building());
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_EQ(win->Message(),
            "the Name on the Show page (the show's files are named after it): it must be a plain file name (no '/', "
            "'\\', '*', '?', '[', ']', '\"' or control characters).");
  EXPECT_FALSE(fs::exists(dir.File("out/AC-DC"))) << "the folder the chooser made is left";
  EXPECT_TRUE(fs::exists(dir.File("out")));

  // A folder that was there before, empty, stays.
  fs::create_directories(dir.File("kept"));
  fs::last_write_time(dir.File("kept"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  win->Choose = [this](const maker::TChooserRequest&) { return std::vector<std::string>{dir.File("kept")}; };
  win->BuildButton->do_callback();
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_TRUE(fs::exists(dir.File("kept")));

  // A build that fails or is cancelled removes it too; one that something
  // else wrote into meanwhile stays.
  Type(win->ShowPage->NameInput, "Live");
  test::WriteFile(Photo("cut.jpg"), test::Cut(pack::EncodeJpeg(test::Busy(64, 64), 90), 300));
  win->AddPictures({Photo("cut.jpg")});
  chooserMakes(dir.File("out/failed"));
  win->BuildButton->do_callback();
  Pump([&] { return !win->Building(); });
  EXPECT_NE(win->Message().find("cut.jpg"), std::string::npos) << win->Message();
  EXPECT_FALSE(fs::exists(dir.File("out/failed")));
  win->RemoveSelected();
  chooserMakes(dir.File("out/cancelled"));
  win->BuildButton->do_callback();
  win->StatusBar->CancelButton->do_callback();
  Pump([&] { return !win->Building(); });
  EXPECT_FALSE(fs::exists(dir.File("out/cancelled"))) << win->Message();
  chooserMakes(dir.File("out/used"));
  win->BuildButton->do_callback();
  test::WriteFile(dir.File("out/used/notes.txt"), std::string("mine"));
  win->StatusBar->CancelButton->do_callback();
  Pump([&] { return !win->Building(); });
  EXPECT_TRUE(fs::exists(dir.File("out/used/notes.txt")));
}

TEST_F(MakerWindowTest, RefusedLettersAreNamedTheBoxMarkedAndTheirLatinLettersOffered) {
  auto win = Open();
  win->AddPictures({Photo("beach.jpg"), Photo("tower.jpg")});
  win->Select(0);
  const Fl_Color plain = win->CaptionPage->CaptionInput->color();
  Type(win->CaptionPage->CaptionInput, "Sea");
  // "ł" and all typed after it: the box keeps them, marked; the slide keeps
  // the caption it had, and the line says which.
  Type(win->CaptionPage->CaptionInput, "Sea\xC5\x82 view");  // Seał view
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_EQ(win->Message(), "the caption of slide 1: \"Sea\xC5\x82 view\" has letters the show's code page "
                            "(Windows-1252) cannot hold (the first is \xC5\x82, U+0142); the slide keeps \"Sea\".");
  EXPECT_STREQ(win->CaptionPage->CaptionInput->value(), "Sea\xC5\x82 view");
  EXPECT_NE(win->CaptionPage->CaptionInput->color(), plain);
  EXPECT_EQ(pack::CaptionText(win->Project(), 0), "Sea");
  ASSERT_TRUE(win->StatusBar->LettersButton->visible());
  EXPECT_STREQ(win->StatusBar->LettersButton->label(), "Use \"Seal view\"");
  // Taken: the box and the slide hold the same text, unmarked.
  win->StatusBar->LettersButton->do_callback();
  EXPECT_EQ(pack::CaptionText(win->Project(), 0), "Seal view");
  EXPECT_STREQ(win->CaptionPage->CaptionInput->value(), "Seal view");
  EXPECT_EQ(win->CaptionPage->CaptionInput->color(), plain);
  EXPECT_FALSE(win->StatusBar->LettersButton->visible());
  EXPECT_FALSE(win->MessageIsError()) << win->Message();

  // Cyrillic is offered as captions from file names are written; letters
  // without a Latin form are not offered.
  struct TCase {
    const char* Typed;
    const char* Offer;  // nullptr: none
  } cases[] = {
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD0\xBD\xD0\xBE\xD1\x87\xD1\x8C\xD1\x8E", "Moskva nochyu"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", nullptr},  // 東京
      {"\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5 \xE2\x98\x83", nullptr},  // Море ☃
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Type(win->CaptionPage->CaptionInput, c.Typed);
    EXPECT_TRUE(win->MessageIsError());
    EXPECT_EQ(win->StatusBar->LettersButton->visible() != 0, c.Offer != nullptr);
    if (c.Offer) {
      EXPECT_EQ(win->StatusBar->LettersButton->label(), "Use \"" + std::string(c.Offer) + "\"");
    }
    EXPECT_EQ(pack::CaptionText(win->Project(), 0), "Seal view");
  }
  // Another slide: the text refused goes from the box, and the line says so.
  Type(win->CaptionPage->CaptionInput, "Sea\xC5\x82");
  win->Select(1);
  EXPECT_STREQ(win->CaptionPage->CaptionInput->value(), "");
  EXPECT_EQ(win->CaptionPage->CaptionInput->color(), plain);
  EXPECT_FALSE(win->StatusBar->LettersButton->visible());
  EXPECT_EQ(win->Message(), "The caption typed for slide 1 was not taken, as the show cannot hold its letters: "
                            "\"Sea\xC5\x82\"; slide 1 keeps \"Seal view\".");

  // The other boxes alike: the show's name.
  Type(win->ShowPage->NameInput, "\xD0\x94\xD0\xB0\xD1\x87\xD0\xB0");  // Дача
  EXPECT_NE(win->Message().find("(the first is \xD0\x94, U+0414)"), std::string::npos) << win->Message();
  EXPECT_NE(win->ShowPage->NameInput->color(), plain);
  ASSERT_TRUE(win->StatusBar->LettersButton->visible());
  win->StatusBar->LettersButton->do_callback();
  EXPECT_EQ(pack::ProjectName(win->Project()), "Dacha");
  EXPECT_EQ(win->ShowPage->NameInput->color(), plain);
  EXPECT_STREQ(win->ShowPage->NameHint->label(), "The title screen shows it as \"Dacha Screen Saver\".");
}

TEST_F(MakerWindowTest, PicturesPastTheShowsRoomAreCountedAsLeftOut) {
  auto win = Open();
  // A folder of 258 pictures: the first 255 by name are added.
  fs::create_directories(dir.File("many"));
  const auto jpeg = pack::EncodeJpeg(test::Quarters(8, 8), 80);
  for (int i = 1; i <= 258; ++i) test::WriteFile(dir.File("many/p" + std::to_string(i) + ".jpg"), jpeg);
  win->AddFolder(dir.File("many"));
  EXPECT_EQ(win->Project().Slides.size(), 255u);
  EXPECT_EQ(Names(*win).back(), "p255.jpg");
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_EQ(win->Message(),
            "Added 255 pictures. 3 pictures were left out: a show holds 255 (the first left out is p256.jpg).");
  // Full: two more are left out, and one is refused by its name.
  win->AddPictures({Photo("beach.jpg"), Photo("tower.jpg")});
  EXPECT_EQ(win->Message(), "2 pictures were left out: a show holds 255; remove slides to make room (the first left "
                            "out is beach.jpg).");
  win->AddPictures({Photo("beach.jpg")});
  EXPECT_EQ(win->Message(), Photo("beach.jpg") + ": a show holds at most 255 slides; remove one to add this picture.");
  EXPECT_EQ(win->Project().Slides.size(), 255u);
  // Room for one of two.
  win->RemoveSelected();
  win->AddPictures({Photo("beach.jpg"), Photo("tower.jpg")});
  EXPECT_EQ(Names(*win).back(), "beach.jpg");
  EXPECT_EQ(win->Message(),
            "Added 1 picture. 1 picture was left out: a show holds 255 (the first left out is tower.jpg).");
}

TEST(DroppedFiles, TakesTheFilesOfAUriListOrPlainPaths) {
  struct TCase {
    const char* text;
    std::vector<std::string> files;
  } cases[] = {
      {"file:///home/me/a.jpg\r\nfile:///home/me/b%20c.jpg\r\n", {"/home/me/a.jpg", "/home/me/b c.jpg"}},
      {"file://localhost/p/%C3%A9t%C3%A9.jpg", {"/p/été.jpg"}},
      {"# a comment\nhttps://example.org/x.jpg\nfile:///x/100%.jpg\n\n", {"/x/100%.jpg"}},
      {"/plain/path one.jpg\n/plain/two.png", {"/plain/path one.jpg", "/plain/two.png"}},
      {"file://", {}},
      // What a drop on Windows gives, and a Windows URI.
      {"C:\\Photos\\a.jpg\n\\\\nas\\share\\b.jpg\nfile:///D:/My%20Photos/c.jpg",
       {"C:\\Photos\\a.jpg", "\\\\nas\\share\\b.jpg", "D:/My Photos/c.jpg"}},
      {"C:relative.jpg", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(maker::DroppedFiles(c.text), c.files) << c.text;
}

TEST_F(MakerWindowTest, FilesAndFoldersDroppedOnTheListBecomeSlides) {
  auto win = Open();
  fs::create_directories(dir.File("more"));
  test::WriteFile(dir.File("more/b 2.jpg"), pack::EncodeJpeg(test::Quarters(32, 16), 90));
  test::WriteFile(dir.File("more/a 1.jpg"), pack::EncodeJpeg(test::Quarters(32, 16), 90));
  // What a file manager's drop pastes into the list (as FLTK delivers it).
  std::string uris = "file://" + Photo("beach.jpg") + "\r\nfile://" + dir.File("more") + "\r\n";
  Fl::e_text = uris.data();
  Fl::e_length = static_cast<int>(uris.size());
  EXPECT_EQ(win->SlidePanel->Strip->handle(FL_PASTE), 1);
  Fl::e_text = nullptr;
  Fl::e_length = 0;
  EXPECT_FALSE(win->MessageIsError()) << win->Message();
  EXPECT_EQ(Names(*win), (std::vector<std::string>{"beach.jpg", "a 1.jpg", "b 2.jpg"}));

  // Sorted by name, the selection stays on its picture.
  win->Select(0);
  win->Sort(pack::TSortBy::Name);
  EXPECT_EQ(Names(*win), (std::vector<std::string>{"a 1.jpg", "b 2.jpg", "beach.jpg"}));
  EXPECT_EQ(win->Selected(), 2);

  // A folder without pictures is refused by its name.
  fs::create_directories(dir.File("empty"));
  win->AddFolder(dir.File("empty"));
  EXPECT_TRUE(win->MessageIsError());
  EXPECT_EQ(win->Message().find("the folder \"" + dir.File("empty") + "\" holds no picture (JPEG"), 0u)
      << win->Message();
  EXPECT_EQ(win->Project().Slides.size(), 3u);
}

TEST_F(MakerWindowTest, UnsavedChangesAreAskedAboutOnClose) {
  auto win = Open();
  EXPECT_TRUE(win->RequestClose());
  EXPECT_TRUE(questions.empty()) << "asked about a show with no changes";

  win->AddPictures({Photo("beach.jpg")});
  answer = TSaveAnswer::Cancel;
  EXPECT_FALSE(win->RequestClose());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Save the changes to \"My show\" before closing?");

  // Save, but the chooser is cancelled: the window stays.
  answer = TSaveAnswer::Save;
  EXPECT_FALSE(win->RequestClose());
  answers.push_back({dir.File("kept.json")});
  EXPECT_TRUE(win->RequestClose());
  EXPECT_TRUE(fs::exists(dir.File("kept.json")));

  win->MoveSelected(-1);
  Type(win->ShowPage->NameInput, "Renamed");
  answer = TSaveAnswer::Discard;
  EXPECT_TRUE(win->RequestClose());
  EXPECT_EQ(pack::ReadDescription(dir.File("kept.json")).DisplayName, "My show");
}

TEST_F(MakerWindowTest, MusicPlaysAsTheShowPlaysIt) {
  test::TRecordingBackend sound;
  SetDefaultSoundBackend(&sound);
  auto win = Open();
  EXPECT_FALSE(win->MusicPage->MusicPlayButton->active()) << "play without music";
  test::WriteFile(dir.File("song.mp3"), std::string("ID3"));
  ASSERT_TRUE(win->SetMusic(dir.File("song.mp3")));
  win->MusicPage->MusicPlayButton->do_callback();
  EXPECT_TRUE(win->PlayingMusic());
  EXPECT_STREQ(win->MusicPage->MusicPlayButton->label(), "Stop");
  win->MusicPage->MusicPlayButton->do_callback();
  EXPECT_EQ(sound.Take(), (test::TRecordingBackend::Log{"open " + dir.File("song.mp3"), "play repeat", "stop",
                                                        "close"}));
  // Other music stops what plays; a MIDI file plays once.
  win->PlayMusic(true);
  test::WriteFile(dir.File("song.mid"), std::string("MThd"));
  ASSERT_TRUE(win->SetMusic(dir.File("song.mid")));
  EXPECT_FALSE(win->PlayingMusic());
  win->PlayMusic(true);
  win.reset();
  EXPECT_EQ(sound.Take(), (test::TRecordingBackend::Log{"open " + dir.File("song.mp3"), "play repeat", "stop", "close",
                                                        "open " + dir.File("song.mid"), "play", "stop", "close"}));
  SetDefaultSoundBackend(nullptr);
}

TEST_F(MakerWindowTest, ChangesKeptByTheAutosaveAreOfferedBack) {
  const std::string saved = dir.File("kept.json");
  {
    auto win = Open();
    win->AddPictures({Photo("beach.jpg"), Photo("tower.jpg")});
    ASSERT_TRUE(win->SaveTo(saved)) << win->Message();
    EXPECT_FALSE(fs::exists(win->AutosavePath()));
    Type(win->ShowPage->NameInput, "After the save");
    win->MoveSelected(-1);
    // The autosave follows a pause in the changes; the window is then
    // lost without being asked (as in a crash).
    Pump([&] { return fs::exists(win->AutosavePath()); }, 5);
    EXPECT_EQ(win->AutosavePath(), dir.File(".kept.json.autosave"));
    ASSERT_TRUE(fs::exists(win->AutosavePath()));
    win->AskSave = [](const std::string&) { return TSaveAnswer::Cancel; };
  }
  EXPECT_EQ(pack::ReadDescription(saved).DisplayName, "My show");

  yes = true;
  auto win = Open();
  ASSERT_TRUE(win->OpenFile(saved)) << win->Message();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Changes to \"kept.json\" were not saved when the show maker last closed. Restore them?");
  EXPECT_STREQ(win->ShowPage->NameInput->value(), "After the save");
  EXPECT_EQ(Names(*win), (std::vector<std::string>{"tower.jpg", "beach.jpg"}));
  EXPECT_TRUE(win->Modified()) << "restored changes are not saved yet";
  ASSERT_TRUE(win->Save()) << win->Message();
  EXPECT_FALSE(fs::exists(dir.File(".kept.json.autosave")));

  // A show never saved keeps its changes in the user's data folder; they
  // are offered to the next window, and declined they go.
  auto fresh = Open();
  fresh->AddPictures({Photo("harbour.jpg")});
  fresh->Autosave();
  const std::string untitled = dir.File("data/showmaker/Untitled.json.autosave");
  ASSERT_TRUE(fs::exists(untitled));
  fresh->AskSave = [](const std::string&) { return TSaveAnswer::Cancel; };
  fresh.reset();
  auto next = Open();
  next->OfferAutosave();
  EXPECT_EQ(Names(*next), (std::vector<std::string>{"harbour.jpg"}));
  yes = false;
  auto declined = Open();
  declined->OfferAutosave();
  EXPECT_TRUE(declined->Project().Slides.empty());
  EXPECT_FALSE(fs::exists(untitled));
}

TEST_F(MakerWindowTest, LayoutFollowsTheWindowsSize) {
  auto win = Open();
  win->AddPictures({Photo("beach.jpg"), Photo("tower.jpg"), Photo("harbour.jpg")});
  for (const auto& [w, h] : {std::pair{980, 700}, std::pair{1280, 800}}) {
    win->size(w, h);
    Pump([&] { return win->w() == w && win->h() == h; }, 5);
    ASSERT_EQ(win->w(), w);
    // Every control lies inside the window, and the slides, the pages and
    // the preview do not overlap.
    for (int i = 0; i < win->children(); ++i) {
      const Fl_Widget* c = win->child(i);
      EXPECT_GE(c->x(), 0);
      EXPECT_LE(c->x() + c->w(), w) << (c->label() ? c->label() : "");
      EXPECT_LE(c->y() + c->h(), h) << (c->label() ? c->label() : "");
    }
    EXPECT_LE(win->SlidePanel->Strip->x() + win->SlidePanel->Strip->w(), win->Pages->x());
    EXPECT_GT(win->SlidePanel->Strip->h(), h / 2);
    EXPECT_EQ(win->Pages->x() + win->Pages->w(), w - 16);
    for (Fl_Widget* field : {static_cast<Fl_Widget*>(win->ShowPage->NameInput), static_cast<Fl_Widget*>(win->CaptionPage->CaptionInput),
                             static_cast<Fl_Widget*>(win->TitlePage->DescriptionInput)})
      EXPECT_EQ(field->x() + field->w(), win->Pages->x() + win->Pages->w() - 16);
    Screenshot(*win, "showmaker-" + std::to_string(w) + ".png");
  }
}

}  // namespace
}  // namespace show
