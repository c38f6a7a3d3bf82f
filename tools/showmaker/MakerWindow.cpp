#include "tools/showmaker/MakerWindow.h"

// showpack's headers before FLTK's: FLTK brings in Xlib, whose macros (None,
// Status) would clash with names in them.
#include "tools/showmaker/MakerWords.h"
#include "tools/showmaker/UseAsSaver.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowFolder.h"
#include "tools/showpack/ShowSystem.h"

namespace show::maker {
// A folder's pictures come without captions (Xlib defines None).
constexpr pack::TCaptionFrom kNoCaptions = pack::TCaptionFrom::None;
}  // namespace show::maker

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Output.H>
#include <FL/fl_ask.H>

#include "platform/Files.h"
#include "platform/SoundBackend.h"
#include "showsaver/sound/CdSound.h"
#include "showsaver/showfiles/EffectNames.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace show::maker {

using pack::EShowPack;
using pack::TShowProject;

namespace {

constexpr int kWidth = 1180, kHeight = 760;
constexpr int kMinWidth = 980, kMinHeight = 700;
constexpr int kMargin = 16;
constexpr int kFontSize = 13;
constexpr int kFieldHeight = 28;
constexpr int kButtonHeight = 32;
// Unsaved changes are written to the autosave this long after the last one.
constexpr double kAutosaveDelay = 2.0;
const Fl_Color kAccent = fl_rgb_color(0x35, 0x84, 0xE4);
const Fl_Color kErrorText = fl_rgb_color(0xC0, 0x1C, 0x28);
const Fl_Color kPanel = fl_rgb_color(0xFF, 0xFF, 0xFF);
const Fl_Color kWindow = fl_rgb_color(0xF2, 0xF2, 0xF5);
const Fl_Color kHeading = fl_rgb_color(0x5E, 0x5C, 0x64);
// A box whose text the show does not hold.
const Fl_Color kRefusedBox = fl_rgb_color(0xFB, 0xE3, 0xE4);

TSaveAnswer AskBox(const std::string& question) {
  switch (fl_choice("%s", "Cancel", "Save", "Don't save", question.c_str())) {
    case 1: return TSaveAnswer::Save;
    case 2: return TSaveAnswer::Discard;
    default: return TSaveAnswer::Cancel;
  }
}

// Callbacks into the window's member functions.
template <auto F>
void Call(Fl_Widget* w, void*) {
  (static_cast<TMakerWindow*>(w->window())->*F)();
}

void StyleText(Fl_Widget* w) {
  w->labelsize(kFontSize);
  w->labelcolor(kHeading);
}

// The controls are made without a place; Layout() gives them theirs.
Fl_Input* TextField(const char* label) {
  auto* in = new Fl_Input(0, 0, 10, kFieldHeight, label);
  in->align(FL_ALIGN_TOP_LEFT);
  StyleText(in);
  in->textsize(kFontSize + 1);
  in->when(FL_WHEN_CHANGED);
  return in;
}

Fl_Choice* ChoiceField(const char* label, const char* items) {
  auto* c = new Fl_Choice(0, 0, 10, kFieldHeight, label);
  c->align(FL_ALIGN_TOP_LEFT);
  StyleText(c);
  c->textsize(kFontSize + 1);
  c->add(items);
  return c;
}

Fl_Button* ToolButton(const char* label) {
  auto* b = new Fl_Button(0, 0, 10, kButtonHeight, label);
  b->labelsize(kFontSize);
  b->box(FL_GTK_UP_BOX);
  b->clear_visible_focus();
  return b;
}

// A swatch that opens the colour chooser; its label beside it.
Fl_Button* ColorButton(const char* label) {
  auto* b = new Fl_Button(0, 0, 60, kFieldHeight, label);
  b->align(FL_ALIGN_RIGHT);
  StyleText(b);
  b->box(FL_BORDER_BOX);
  b->clear_visible_focus();
  return b;
}

// A text-style switch (bold, italic, underlined).
Fl_Button* StyleButton(const char* text, Fl_Font font, const char* tip) {
  auto* b = new Fl_Button(0, 0, kFieldHeight, kFieldHeight, text);
  b->type(FL_TOGGLE_BUTTON);
  b->box(FL_GTK_UP_BOX);
  b->down_box(FL_GTK_DOWN_BOX);
  b->selection_color(fl_rgb_color(0xC8, 0xDC, 0xF5));
  b->labelfont(font);
  b->labelsize(kFontSize + 2);
  b->tooltip(tip);
  b->clear_visible_focus();
  return b;
}

// A white card with a heading (its first child).
Fl_Group* Card(const char* heading) {
  auto* g = new Fl_Group(0, 0, 10, 10);
  g->box(FL_BORDER_BOX);
  g->color(kPanel);
  g->resizable(nullptr);
  auto* title = new Fl_Box(0, 0, 10, 20, heading);
  title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  title->labelfont(FL_HELVETICA_BOLD);
  title->labelsize(kFontSize + 2);
  return g;
}

// A line of small grey text that tells what a field does.
Fl_Box* Hint() {
  auto* b = new Fl_Box(0, 0, 10, 16);
  b->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  b->labelsize(kFontSize - 1);
  b->labelcolor(kHeading);
  return b;
}

// A page of the tabs.
Fl_Group* Page(const char* label) {
  auto* g = new Fl_Group(0, 0, 10, 10, label);
  g->box(FL_FLAT_BOX);
  g->color(kPanel);
  g->labelsize(kFontSize + 1);
  g->resizable(nullptr);
  return g;
}

Fl_Color FlColor(TColor color) {
  const auto c = static_cast<uint32_t>(color);
  // A system colour (top byte set) shows as grey: its value is the
  // system's.
  return (c >> 24) ? FL_GRAY : fl_rgb_color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool PickColor(const char* title, TColor& color) {
  const auto c = static_cast<uint32_t>(color);
  uchar r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (!fl_color_chooser(title, r, g, b, 1)) return false;
  color = static_cast<TColor>(r | (g << 8) | (b << 16));
  return true;
}

// The faces a caption may name: the usual faces of shows (the saver finds
// the closest installed face for each), then the families installed here
// whose names the show's files can hold.
std::vector<std::string> CaptionFaces() {
  std::vector<std::string> faces = {"Arial", "Courier New", "Georgia", "Tahoma", "Times New Roman", "Verdana"};
  const size_t usual = faces.size();
  const int count = Fl::set_fonts(nullptr);
  for (int i = FL_FREE_FONT; i < count; ++i) {
    int attributes = 0;
    const char* name = Fl::get_font_name(static_cast<Fl_Font>(i), &attributes);
    if (!name || attributes != 0) continue;
    TSlideCaption probe{};
    try {
      pack::SetCaptionFont(probe, name);
    } catch (const EShowPack&) {
      continue;
    }
    if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.emplace_back(name);
  }
  std::sort(faces.begin() + static_cast<ptrdiff_t>(usual), faces.end());
  return faces;
}

// A text as a menu item shows it: '/' would open a submenu, '&' mark a
// shortcut, '_' draw a divider.
std::string MenuText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '/' || c == '\\' || c == '_') out += '\\';
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

// The caption a picture brings when it is added.
std::string AddedCaption(int from, const std::string& path) {
  if (from == 1) {
    const std::string name = ExtractFileName(path);
    return pack::CaptionText(name.substr(0, name.rfind('.')), 255);
  }
  if (from == 2) {
    // "YYYY:MM:DD HH:MM:SS" as "YYYY-MM-DD".
    std::string day = pack::TimeTaken(path).substr(0, 10);
    std::replace(day.begin(), day.end(), ':', '-');
    return day;
  }
  return "";
}

std::string BaseName(const std::string& path) { return ExtractFileName(path); }

// The saver breaks lines at "\r\n", as Windows writes them; a text box
// shows a "\r" as a mark. Boxes hold "\n" alone.
std::string ShownLines(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}
// A text as a label shows it: FLTK draws "@name" as a symbol, "@@" as '@'.
std::string LabelText(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '@' ? std::string("@@") : std::string(1, c);
  return out;
}

// A text of several lines on one, for the status line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : ShownLines(text)) out += c == '\n' ? ' ' : c;
  return out;
}
std::string StoredLines(const std::string& text) {
  std::string out;
  for (char c : ShownLines(text)) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

}  // namespace

// ---- The effects' boxes -------------------------------------------------------------

namespace {

// An effect's box shows its effect in the example when pointed at.
class TEffectBox : public Fl_Check_Button {
 public:
  using Fl_Check_Button::Fl_Check_Button;
  int handle(int event) override {
    if (event == FL_ENTER || (event == FL_FOCUS && Fl::focus() != this)) {
      for (int k = 0; k < kEffectCount; ++k)
        if (std::strcmp(label(), EffectNames[k]) == 0) static_cast<TMakerWindow*>(window())->ShowEffect(k + 1);
      if (event == FL_ENTER) return 1;
    }
    return Fl_Check_Button::handle(event);
  }
};

}  // namespace

// ---- The build on its thread --------------------------------------------------------

// What the worker thread and the window share. The worker writes under the
// mutex and wakes the window's loop; the window reads on its own thread.
struct TMakerWindow::TBuildJob {
  std::thread Worker;
  std::atomic<bool> Cancel{false};
  std::mutex Lock;
  size_t Number = 0, Count = 0;
  uint64_t BytesDone = 0, BytesTotal = 0;
  std::string File;
  bool Done = false;
  std::string Error;
  std::string Folder;
  std::vector<std::string> Written;  // the show's files, its saver last
};

// ---- The window ------------------------------------------------------------------------

TMakerWindow::TMakerWindow() : Fl_Double_Window(kWidth, kHeight), project_(pack::NewProject("My show")) {
  // The build's thread wakes the loop through Fl::awake, which needs
  // FLTK's lock taken once on this thread.
  static const bool locked = (Fl::lock(), true);
  (void)locked;
  Choose = NativeChoose;
  AskSave = AskBox;
  AskYesNo = [](const std::string& q) { return fl_choice("%s", "No", "Yes", nullptr, q.c_str()) == 1; };
  ShowUses = ShowSaverUses;
  color(kWindow);
  // Every control's place comes from Layout(); the groups only carry their
  // children along.
  resizable(nullptr);

  // Toolbar.
  openButton_ = ToolButton("Open...");
  openButton_->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    if (!win->RequestClose()) return;
    const auto picked = win->Ask(TChoose::OpenDescription);
    if (!picked.empty()) win->OpenFile(picked[0]);
  });
  saveButton_ = ToolButton("Save");
  saveButton_->callback(Call<&TMakerWindow::Save>);
  saveAsButton_ = ToolButton("Save As...");
  saveAsButton_->callback(Call<&TMakerWindow::SaveAs>);
  addButton_ = ToolButton("Add Pictures...");
  addButton_->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    win->AddPictures(win->Ask(TChoose::Pictures));
  });
  folderButton_ = ToolButton("Add Folder...");
  folderButton_->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    const auto picked = win->Ask(TChoose::Folder);
    if (!picked.empty()) win->AddFolder(picked[0]);
  });
  PlayButton = ToolButton("Play Full Screen");
  PlayButton->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->PlayFullScreen(); });
  BuildButton = ToolButton("Build Show...");
  BuildButton->color(kAccent);
  BuildButton->labelcolor(FL_WHITE);
  BuildButton->labelfont(FL_HELVETICA_BOLD);
  BuildButton->callback(Call<&TMakerWindow::ChooseAndBuild>);

  // The slides.
  slidesCard_ = Card("Slides");
  slidesHeading_ = new Fl_Box(0, 0, 10, 20);
  slidesHeading_->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  StyleText(slidesHeading_);
  Slides = new TSlideStrip(0, 0, 10, 10);
  Slides->OnSelect = [this](int) { ShowSelection(); };
  // The strip has moved or removed the slide already; the show follows.
  Slides->OnMove = [this](int from, int to) {
    pack::MoveSlide(project_, static_cast<size_t>(from), static_cast<size_t>(to));
    Changed();
    ShowSlides();
    ShowSelection();
  };
  Slides->OnRemove = [this](int index) {
    pack::RemoveSlide(project_, static_cast<size_t>(index));
    Changed();
    ShowSlides();
    ShowSelection();
  };
  Slides->OnDrop = [this](const std::vector<std::string>& files) { AddPaths(files); };
  removeButton_ = ToolButton("Remove");
  removeButton_->callback(Call<&TMakerWindow::RemoveSelected>);
  upButton_ = ToolButton("Move Up");
  upButton_->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->MoveSelected(-1); });
  downButton_ = ToolButton("Move Down");
  downButton_->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->MoveSelected(1); });
  auto* sort = new Fl_Menu_Button(0, 0, 10, kButtonHeight, "Sort");
  sort->labelsize(kFontSize);
  sort->box(FL_GTK_UP_BOX);
  sort->textsize(kFontSize);
  sort->clear_visible_focus();
  sort->add("By file name", 0, [](Fl_Widget* w, void*) {
    static_cast<TMakerWindow*>(w->window())->Sort(pack::TSortBy::Name);
  });
  sort->add("By time taken", 0, [](Fl_Widget* w, void*) {
    static_cast<TMakerWindow*>(w->window())->Sort(pack::TSortBy::Time);
  });
  sortButton_ = sort;
  slidesCard_->end();

  // The preview.
  previewCard_ = Card("Preview");
  Preview = new TShowPreview(0, 0, 10, 10);
  previewCard_->end();

  // The pages.
  Pages = new Fl_Tabs(0, 0, 10, 10);
  Pages->box(FL_BORDER_BOX);
  Pages->color(kPanel);
  Pages->selection_color(kPanel);
  Pages->labelsize(kFontSize);

  ShowPage = Page("Show");
  NameInput = TextField("Name");
  NameHint = Hint();
  IntervalInput = new Fl_Spinner(0, 0, 10, kFieldHeight, "Seconds per slide");
  IntervalInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(IntervalInput);
  IntervalInput->textsize(kFontSize + 1);
  IntervalInput->range(1, 60);
  IntervalInput->step(1);
  OrderChoice = ChoiceField("Order", "In order|Random");
  FitChoice = ChoiceField("Pictures", "Fit to the screen|Actual size");
  BackgroundButton = ColorButton("Background colour");
  BackgroundButton->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    TColor c = win->Project().Settings.BackColor;
    if (PickColor("Background colour", c)) win->SetBackground(c);
  });
  ShowPage->end();

  CaptionPage = Page("Caption");
  captionHeading_ = new Fl_Box(0, 0, 10, 18);
  captionHeading_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  StyleText(captionHeading_);
  CaptionInput = new Fl_Multiline_Input(0, 0, 10, 10);
  CaptionInput->textsize(kFontSize + 1);
  CaptionInput->when(FL_WHEN_CHANGED);
  CaptionInput->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->OnFieldChanged(w); });
  FontInput = new Fl_Input_Choice(0, 0, 10, kFieldHeight, "Font");
  FontInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(FontInput);
  FontInput->textsize(kFontSize + 1);
  for (const std::string& face : CaptionFaces()) FontInput->add(MenuText(face).c_str());
  FontInput->input()->when(FL_WHEN_CHANGED);
  CaptionSizeInput = new Fl_Spinner(0, 0, 10, kFieldHeight, "Size");
  CaptionSizeInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(CaptionSizeInput);
  CaptionSizeInput->textsize(kFontSize + 1);
  CaptionSizeInput->range(1, 1000);
  CaptionSizeInput->step(1);
  BoldButton = StyleButton("B", FL_HELVETICA_BOLD, "Bold");
  ItalicButton = StyleButton("I", FL_HELVETICA_ITALIC, "Italic");
  UnderlineButton = StyleButton("U", FL_HELVETICA, "Underlined");
  UnderlineButton->labeltype(FL_NORMAL_LABEL);
  CaptionColorButton = ColorButton("Colour");
  CaptionColorButton->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    const int i = win->Selected();
    if (i < 0) return;
    TColor c = pack::CaptionLook(win->Project(), static_cast<size_t>(i)).Font.Color;
    if (PickColor("Caption colour", c)) win->SetCaptionColor(c);
  });
  PlacementChoice = ChoiceField("Place",
                                "Top left|Top centre|Top right|Bottom left|Bottom centre|Bottom right|Free position");
  CaptionXInput = new Fl_Spinner(0, 0, 10, kFieldHeight, "X");
  CaptionYInput = new Fl_Spinner(0, 0, 10, kFieldHeight, "Y");
  for (Fl_Spinner* xy : {CaptionXInput, CaptionYInput}) {
    xy->align(FL_ALIGN_TOP_LEFT);
    StyleText(xy);
    xy->textsize(kFontSize + 1);
    xy->range(0, 65535);
    xy->step(1);
  }
  EveryLookButton = ToolButton("Use this look for every slide");
  EveryLookButton->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->ApplyCaptionLook(true); });
  NewCaptionsChoice = ChoiceField("Captions of pictures added", "None|Their file names|The date taken");
  NewCaptionsChoice->value(0);
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{FontInput, CaptionSizeInput, BoldButton, ItalicButton,
                                                         UnderlineButton, PlacementChoice, CaptionXInput,
                                                         CaptionYInput})
    w->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->ApplyCaptionLook(); });
  CaptionPage->end();

  EffectsPage = Page("Effects");
  for (int k = 0; k < kEffectCount; ++k) {
    EffectBoxes[k] = new TEffectBox(0, 0, 10, 22, EffectNames[k]);
    EffectBoxes[k]->labelsize(kFontSize + 1);
    EffectBoxes[k]->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->OnEffectChanged(w); });
  }
  EffectSample = new TEffectSample(0, 0, 10, 10);
  EffectName = new Fl_Box(0, 0, 10, 20);
  EffectName->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
  StyleText(EffectName);
  allEffects_ = ToolButton("All");
  allEffects_->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->SetEveryEffect(true); });
  noEffects_ = ToolButton("None");
  noEffects_->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->SetEveryEffect(false); });
  EffectsPage->end();

  MusicPage = Page("Music");
  MusicName = new Fl_Box(0, 0, 10, kFieldHeight);
  MusicName->box(FL_BORDER_BOX);
  MusicName->color(kPanel);
  MusicName->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  MusicName->labelsize(kFontSize + 1);
  MusicChooseButton = ToolButton("Choose...");
  MusicChooseButton->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    const auto picked = win->Ask(TChoose::Music);
    if (!picked.empty()) win->SetMusic(picked[0]);
  });
  MusicRemoveButton = ToolButton("Remove");
  MusicRemoveButton->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->SetMusic(""); });
  MusicPlayButton = ToolButton("Play");
  MusicPlayButton->callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w->window());
    win->PlayMusic(!win->PlayingMusic());
  });
  MusicOnCheck = new Fl_Check_Button(0, 0, 10, 24, "Play the music during the show");
  MusicOnCheck->labelsize(kFontSize + 1);
  musicNote_ = new Fl_Box(0, 0, 10, 40,
                          "MP3 and WAV files play over and over; MIDI files (.mid, .rmi) play once.");
  musicNote_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  StyleText(musicNote_);
  MusicPage->end();

  TitlePage = Page("Title screen");
  // The saver shows it after the last slide, its ring starting again
  // from the first.
  TitleCheck = new Fl_Check_Button(0, 0, 10, 24, "Show the title screen after the last slide");
  TitleCheck->labelsize(kFontSize + 1);
  TitleHint = Hint();
  DescriptionInput = new Fl_Multiline_Input(0, 0, 10, 10, "Description");
  DescriptionInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(DescriptionInput);
  DescriptionInput->textsize(kFontSize + 1);
  DescriptionInput->when(FL_WHEN_CHANGED);
  UrlInput = TextField("Web address");
  CompanyInput = TextField("Company");
  CopyrightInput = TextField("Copyright");
  TitlePage->end();
  Pages->end();

  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{NameInput, IntervalInput, OrderChoice, FitChoice, TitleCheck,
                                                         DescriptionInput, UrlInput, CompanyInput, CopyrightInput,
                                                         MusicOnCheck})
    w->callback([](Fl_Widget* w, void*) { static_cast<TMakerWindow*>(w->window())->OnFieldChanged(w); });

  // The status line.
  status_ = new Fl_Box(0, 0, 10, 36);
  // A long refusal (the text, its letter, what the slide keeps) on two
  // lines.
  status_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP | FL_ALIGN_WRAP);
  status_->labelsize(kFontSize);
  ProgressBar = new Fl_Progress(0, 0, 220, 20);
  ProgressBar->selection_color(kAccent);
  ProgressBar->color(fl_rgb_color(0xDE, 0xDD, 0xDA));
  ProgressBar->labelsize(kFontSize - 1);
  ProgressBar->hide();
  CancelButton = new Fl_Button(0, 0, 90, 28, "Cancel");
  CancelButton->labelsize(kFontSize);
  CancelButton->box(FL_GTK_UP_BOX);
  CancelButton->callback(Call<&TMakerWindow::CancelBuild>);
  CancelButton->hide();
  LettersButton = new Fl_Button(0, 0, 10, 28);
  LettersButton->labelsize(kFontSize);
  LettersButton->box(FL_GTK_UP_BOX);
  LettersButton->align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  LettersButton->callback(Call<&TMakerWindow::TakeOfferedLetters>);
  LettersButton->hide();
  end();

  size_range(kMinWidth, kMinHeight);
  Layout();
  callback([](Fl_Widget* w, void*) {
    auto* win = static_cast<TMakerWindow*>(w);
    // Esc does not close a main window.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    if (win->RequestClose()) win->hide();
  });
  ShowProject();
  ShowEffect(1);
  Report("Add pictures to begin, or open a show.", false);
}

void TMakerWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  Layout();
}

void TMakerWindow::Layout() {
  const int W = w(), H = h();
  // Toolbar: the file's buttons, the pictures', and at the right the build.
  int x = kMargin;
  const int barY = 12;
  auto place = [&](Fl_Widget* b, int width, int gapAfter = 6) {
    b->resize(x, barY, width, kButtonHeight);
    x += width + gapAfter;
  };
  place(openButton_, 80);
  place(saveButton_, 70);
  place(saveAsButton_, 90, 20);
  place(addButton_, 120);
  place(folderButton_, 110);
  BuildButton->resize(W - kMargin - 130, barY, 130, kButtonHeight);
  PlayButton->resize(W - kMargin - 130 - 8 - 140, barY, 140, kButtonHeight);

  // Body: the slides at the left, the preview and the pages at the right.
  const int top = barY + kButtonHeight + 14;
  const int bottom = H - 44;
  const int leftW = std::max(360, (W - 3 * kMargin) * 2 / 5);
  const int rightX = 2 * kMargin + leftW;
  const int rightW = W - rightX - kMargin;

  slidesCard_->resize(kMargin, top, leftW, bottom - top);
  slidesCard_->child(0)->resize(kMargin + 12, top + 8, 100, 20);  // the heading
  slidesHeading_->resize(kMargin + 120, top + 8, leftW - 132, 20);
  const int rowY = bottom - 12 - kButtonHeight;
  Slides->resize(kMargin + 12, top + 36, leftW - 24, rowY - 8 - (top + 36));
  x = kMargin + 12;
  for (auto [b, width] : {std::pair<Fl_Widget*, int>{removeButton_, 84}, {upButton_, 84}, {downButton_, 96},
                          {sortButton_, 70}}) {
    b->resize(x, rowY, width, kButtonHeight);
    x += width + 6;
  }

  const int pagesH = 312;
  const int pagesY = bottom - pagesH;
  previewCard_->resize(rightX, top, rightW, pagesY - 12 - top);
  previewCard_->child(0)->resize(rightX + 12, top + 8, 100, 20);
  // The pane fits the screen's shape into itself.
  Preview->resize(rightX + 12, top + 36, rightW - 24, std::max(1, previewCard_->h() - 36 - 12));

  Pages->resize(rightX, pagesY, rightW, pagesH);
  const int px = rightX + 16, py = pagesY + 30, pw = rightW - 32;
  for (Fl_Group* page : {ShowPage, CaptionPage, EffectsPage, MusicPage, TitlePage})
    page->resize(rightX, pagesY + 26, rightW, pagesH - 26);
  const int half = (pw - 12) / 2;

  // Show: name; pause, order, fit; background.
  NameInput->resize(px, py + 22, pw, kFieldHeight);
  NameHint->resize(px, py + 51, pw, 15);
  IntervalInput->resize(px, py + 82, 90, kFieldHeight);
  OrderChoice->resize(px + 130, py + 82, 150, kFieldHeight);
  FitChoice->resize(px + 300, py + 82, std::min(200, pw - 300), kFieldHeight);
  BackgroundButton->resize(px, py + 136, 60, kFieldHeight);

  // Caption: its text, then its look.
  captionHeading_->resize(px, py, pw, 18);
  CaptionInput->resize(px, py + 20, pw, 56);
  FontInput->resize(px, py + 102, std::min(220, pw - 330), kFieldHeight);
  x = FontInput->x() + FontInput->w() + 12;
  CaptionSizeInput->resize(x, py + 102, 70, kFieldHeight);
  x += 82;
  for (Fl_Widget* b : {static_cast<Fl_Widget*>(BoldButton), static_cast<Fl_Widget*>(ItalicButton),
                       static_cast<Fl_Widget*>(UnderlineButton)}) {
    b->resize(x, py + 102, kFieldHeight, kFieldHeight);
    x += kFieldHeight + 4;
  }
  CaptionColorButton->resize(x + 12, py + 102, 60, kFieldHeight);
  PlacementChoice->resize(px, py + 156, 160, kFieldHeight);
  CaptionXInput->resize(px + 172, py + 156, 80, kFieldHeight);
  CaptionYInput->resize(px + 264, py + 156, 80, kFieldHeight);
  NewCaptionsChoice->resize(px, py + 212, 200, kFieldHeight);
  EveryLookButton->resize(px + pw - 220, py + 210, 220, kButtonHeight);

  // Effects: two columns of boxes, the example beside them.
  const int sampleW = std::min(240, pw - 2 * 190 - 12);
  const int colW = (pw - sampleW - 16) / 2;
  for (int k = 0; k < kEffectCount; ++k)
    EffectBoxes[k]->resize(px + (k / 10) * colW, py + (k % 10) * 24, colW, 22);
  EffectSample->resize(px + pw - sampleW, py + 4, sampleW, sampleW * 3 / 4);
  EffectName->resize(px + pw - sampleW, py + 4 + sampleW * 3 / 4 + 2, sampleW, 20);
  allEffects_->resize(px + pw - sampleW, py + 4 + sampleW * 3 / 4 + 30, 70, kButtonHeight);
  noEffects_->resize(px + pw - sampleW + 76, py + 4 + sampleW * 3 / 4 + 30, 70, kButtonHeight);

  // Music: the file and its buttons, the switch.
  MusicName->resize(px, py + 4, pw - 3 * 96, kFieldHeight);
  x = px + pw - 3 * 96 + 8;
  for (Fl_Button* b : {MusicPlayButton, MusicChooseButton, MusicRemoveButton}) {
    b->resize(x, py + 2, 88, kButtonHeight);
    x += 96;
  }
  MusicOnCheck->resize(px, py + 48, pw, 24);
  musicNote_->resize(px, py + 84, pw, 40);

  // Title screen.
  TitleCheck->resize(px, py, pw, 24);
  TitleHint->resize(px + 24, py + 24, pw - 24, 16);
  DescriptionInput->resize(px, py + 64, pw, 74);
  UrlInput->resize(px, py + 164, pw, kFieldHeight);
  CompanyInput->resize(px, py + 216, half, kFieldHeight);
  CopyrightInput->resize(px + half + 12, py + 216, pw - half - 12, kFieldHeight);

  // The status line, with the build's progress while it runs.
  const int barX = W - kMargin - 320;
  const int lettersW = 260;
  const int statusEnd = job_ ? barX - 8 : LettersButton->visible() ? W - kMargin - lettersW - 8 : W - kMargin;
  status_->resize(kMargin, bottom, statusEnd - kMargin, 36);
  ProgressBar->resize(barX, bottom + 8, 220, 20);
  CancelButton->resize(W - kMargin - 90, bottom + 4, 90, 28);
  LettersButton->resize(W - kMargin - lettersW, bottom + 4, lettersW, 28);
  redraw();
}

TMakerWindow::~TMakerWindow() {
  Fl::remove_check(PollBuildCb, this);
  Fl::remove_timeout(AutosaveCb, this);
  PlayMusic(false);
  if (job_) {
    job_->Cancel = true;
    if (job_->Worker.joinable()) job_->Worker.join();
  }
}

int TMakerWindow::handle(int event) {
  if (event == FL_SHORTCUT && (Fl::event_state() & FL_CTRL)) {
    switch (Fl::event_key()) {
      case 's':
        (Fl::event_state() & FL_SHIFT) ? SaveAs() : Save();
        return 1;
      case 'o':
        if (RequestClose()) {
          const auto picked = Ask(TChoose::OpenDescription);
          if (!picked.empty()) OpenFile(picked[0]);
        }
        return 1;
      default: break;
    }
  }
  return Fl_Double_Window::handle(event);
}

std::vector<std::string> TMakerWindow::Ask(TChoose kind) {
  // A show never saved is offered under its name.
  const std::string file = !path_.empty()          ? BaseName(path_)
                           : project_.FileName.empty() ? DescriptionFileName(pack::ProjectName(project_))
                                                       : DescriptionFileName(project_.FileName);
  std::vector<std::string> picked = Choose(folders_.Request(kind, Folder(), file));
  folders_.Remember(kind, picked);
  return picked;
}

std::string TMakerWindow::Folder() const { return path_.empty() ? "" : ExtractFilePath(ExpandFileName(path_)); }

void TMakerWindow::Report(const std::string& text, bool error) {
  // A message from the core starts with its field, in the description's
  // words; the line names the window's field and reads as a sentence.
  message_ = error ? MakerWords(text) : text;
  error_ = error;
  std::string line = LabelText(message_);
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
  status_->copy_label(line.c_str());
  status_->labelcolor(error ? kErrorText : kHeading);
  status_->labelfont(error ? FL_HELVETICA_BOLD : FL_HELVETICA);
  status_->redraw();
  // An offer goes with the refusal it came with.
  if (LettersButton->visible()) {
    LettersButton->hide();
    offerBox_ = nullptr;
    Layout();
  }
}

void TMakerWindow::Refuse(Fl_Input* box, const std::string& text, const std::string& message) {
  Report(message, true);
  box->color(kRefusedBox);
  box->redraw();
  offer_ = OfferedLetters(text);
  if (offer_.empty()) return;
  // The button says what the text becomes; a long one by its start.
  std::string shown = ShownLines(offer_);
  std::replace(shown.begin(), shown.end(), '\n', ' ');
  if (shown.size() > 24) {
    size_t cut = 22;
    while (cut > 0 && (static_cast<uint8_t>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  const std::string label = LabelText("Use \"" + shown + "\"");
  LettersButton->copy_label(label.c_str());
  LettersButton->copy_tooltip(("Write it in Latin letters: " + ShownLines(offer_)).c_str());
  offerBox_ = box;
  LettersButton->show();
  Layout();
}

void TMakerWindow::Accept(Fl_Input* box) {
  if (box->color() != kRefusedBox) return;
  box->color(FL_BACKGROUND2_COLOR);
  box->redraw();
}

void TMakerWindow::TakeOfferedLetters() {
  Fl_Input* box = offerBox_;
  if (!box) return;
  const std::string text = ShownLines(offer_);
  box->value(text.c_str());
  OnFieldChanged(box);
}

void TMakerWindow::ShowNameHint() {
  // The title screen adds two words to the name.
  const std::string title = "\"" + pack::ProjectName(project_) + " Screen Saver\"";
  NameHint->copy_label(LabelText("The title screen shows it as " + title + ".").c_str());
  TitleHint->copy_label(LabelText("It shows " + title + " with the lines below, then the first slide again.").c_str());
}

void TMakerWindow::ShowTitle() {
  std::string title = (modified_ ? "*" : "") + (path_.empty() ? pack::ProjectName(project_) : BaseName(path_));
  title += " - Show Maker";
  copy_label(title.c_str());
}

void TMakerWindow::Changed() {
  if (!modified_) {
    modified_ = true;
    ShowTitle();
  }
  Preview->Update(project_, Folder());
  // The autosave follows once the changes pause.
  autosaveDue_ = true;
  Fl::remove_timeout(AutosaveCb, this);
  Fl::add_timeout(kAutosaveDelay, AutosaveCb, this);
}

void TMakerWindow::DropRefusedCaption() {
  if (refusedCaption_ < 0) return;
  const std::string slide = "slide " + std::to_string(refusedCaption_ + 1);
  const std::string kept = OneLine(pack::CaptionText(project_, static_cast<size_t>(refusedCaption_)));
  const std::string typed = OneLine(CaptionInput->value());
  refusedCaption_ = -1;
  Accept(CaptionInput);
  Report("The caption typed for " + slide + " was not taken, as the show cannot hold its letters: \"" + typed +
             "\"; " + slide + " keeps " + (kept.empty() ? "no caption" : "\"" + kept + "\"") + ".",
         true);
}

void TMakerWindow::ShowSlides() {
  // The slides change places: a caption refused stays with none of them.
  DropRefusedCaption();
  std::vector<TStripItem> items;
  for (size_t i = 0; i < project_.Slides.size(); ++i)
    items.push_back({project_.Slides[i].Image, BaseName(project_.Slides[i].Image), pack::CaptionText(project_, i)});
  Slides->SetSlides(items);
  const std::string count =
      std::to_string(project_.Slides.size()) + " of " + std::to_string(pack::kMaxSlides) + " slides";
  slidesHeading_->copy_label(count.c_str());
}

void TMakerWindow::ShowSelection() {
  const int i = Selected();
  std::vector<Fl_Widget*> look = {CaptionInput,   FontInput,       CaptionSizeInput, BoldButton,    ItalicButton,
                                  UnderlineButton, CaptionColorButton, PlacementChoice, CaptionXInput, CaptionYInput,
                                  EveryLookButton};
  if (i < 0) {
    DropRefusedCaption();
    captionHeading_->copy_label("No slide selected");
    CaptionInput->value("");
    for (Fl_Widget* w : look) w->deactivate();
    return;
  }
  for (Fl_Widget* w : look) w->activate();
  // The box still shows what was typed for the slide; another slide's
  // text replaces it.
  const bool typed = refusedCaption_ == i;
  if (!typed) DropRefusedCaption();
  const std::string heading =
      "Caption of slide " + std::to_string(i + 1) + ": " + BaseName(project_.Slides[static_cast<size_t>(i)].Image);
  captionHeading_->copy_label(heading.c_str());
  if (!typed) CaptionInput->value(ShownLines(pack::CaptionText(project_, static_cast<size_t>(i))).c_str());
  const TSlideCaption cap = pack::CaptionLook(project_, static_cast<size_t>(i));
  FontInput->value(pack::RecordText(cap.Font.Name).c_str());
  CaptionSizeInput->value(static_cast<int32_t>(cap.Font.Size));
  BoldButton->value((cap.Font.Style & fsBold) != 0);
  ItalicButton->value((cap.Font.Style & fsItalic) != 0);
  UnderlineButton->value((cap.Font.Style & fsUnderline) != 0);
  CaptionColorButton->color(FlColor(cap.Font.Color));
  CaptionColorButton->redraw();
  const int32_t position = cap.Position;
  const bool free = position < 0 || position > 5;
  PlacementChoice->value(free ? 6 : position);
  CaptionXInput->value(cap.X);
  CaptionYInput->value(cap.Y);
  if (!free) {
    CaptionXInput->deactivate();
    CaptionYInput->deactivate();
  }
}

void TMakerWindow::ShowMusic() {
  const bool has = !project_.SoundFile.empty();
  MusicName->copy_label(has ? BaseName(project_.SoundFile).c_str() : "No music");
  MusicName->labelcolor(has ? FL_FOREGROUND_COLOR : kHeading);
  MusicOnCheck->value(project_.Settings.SoundOn != 0);
  for (Fl_Widget* w : {static_cast<Fl_Widget*>(MusicRemoveButton), static_cast<Fl_Widget*>(MusicPlayButton),
                       static_cast<Fl_Widget*>(MusicOnCheck)})
    has ? w->activate() : w->deactivate();
  MusicPlayButton->label(playing_ ? "Stop" : "Play");
  MusicName->redraw();
}

void TMakerWindow::ShowProject() {
  const TSaverSettings& s = project_.Settings;
  NameInput->value(pack::ProjectName(project_).c_str());
  IntervalInput->value(static_cast<int32_t>(s.Interval));
  OrderChoice->value(s.Sequential ? 0 : 1);
  FitChoice->value(s.FitToScreen ? 0 : 1);
  SetBackground(s.BackColor);
  for (int k = 0; k < kEffectCount; ++k) EffectBoxes[k]->value(s.Effects[k] != 0);
  TitleCheck->value(s.ShowTitle != 0);
  DescriptionInput->value(ShownLines(pack::RecordText(s.Description)).c_str());
  UrlInput->value(pack::RecordText(s.Url).c_str());
  CompanyInput->value(pack::RecordText(s.Company).c_str());
  CopyrightInput->value(pack::RecordText(s.Copyright).c_str());
  // The boxes hold the show's texts again.
  for (Fl_Input* box : {NameInput, static_cast<Fl_Input*>(DescriptionInput), UrlInput, CompanyInput, CopyrightInput})
    Accept(box);
  ShowNameHint();
  PlayMusic(false);
  ShowMusic();
  Preview->Update(project_, Folder());
  ShowSlides();
  Slides->Select(project_.Slides.empty() ? -1 : 0);
  ShowSelection();
  ShowTitle();
}

void TMakerWindow::PutField(Fl_Input* input, char* field, size_t size, const char* what) {
  try {
    pack::PutRecordText(field, size, StoredLines(input->value()), what);
    Changed();
    Accept(input);
    if (error_) Report("", false);
  } catch (const EShowPack& e) {
    Refuse(input, input->value(), std::string(e.what()) + ".");
  }
}

void TMakerWindow::OnFieldChanged(Fl_Widget* w) {
  TSaverSettings& s = project_.Settings;
  if (w == CaptionInput) {
    const int i = Selected();
    if (i < 0) return;
    try {
      pack::SetCaptionText(project_, static_cast<size_t>(i), StoredLines(CaptionInput->value()));
      Changed();
      Accept(CaptionInput);
      refusedCaption_ = -1;
      if (error_) Report("", false);
      ShowSlides();
    } catch (const EShowPack& e) {
      // The box keeps what was typed, marked, and the slide what it had:
      // the show holds only what it can show, and nothing typed is lost
      // while the box shows it. The line says which text the slide has.
      refusedCaption_ = i;
      const std::string kept = OneLine(pack::CaptionText(project_, static_cast<size_t>(i)));
      Refuse(CaptionInput, CaptionInput->value(),
             std::string(e.what()) + "; the slide keeps " + (kept.empty() ? "no caption" : "\"" + kept + "\"") +
                 ".");
    }
  } else if (w == NameInput) {
    PutField(NameInput, s.Name, 100, "the name");
    ShowTitle();
    ShowNameHint();
  } else if (w == IntervalInput) {
    s.Interval = static_cast<int32_t>(IntervalInput->value());
    Changed();
  } else if (w == OrderChoice) {
    s.Sequential = OrderChoice->value() == 0;
    Changed();
  } else if (w == FitChoice) {
    s.FitToScreen = FitChoice->value() == 0;
    Changed();
  } else if (w == MusicOnCheck) {
    s.SoundOn = MusicOnCheck->value() != 0;
    Changed();
  } else if (w == TitleCheck) {
    s.ShowTitle = TitleCheck->value() != 0;
    Changed();
  } else if (w == DescriptionInput) {
    PutField(DescriptionInput, s.Description, sizeof s.Description, "the description");
  } else if (w == UrlInput) {
    PutField(UrlInput, s.Url, sizeof s.Url, "the web address");
  } else if (w == CompanyInput) {
    PutField(CompanyInput, s.Company, sizeof s.Company, "the company");
  } else if (w == CopyrightInput) {
    PutField(CopyrightInput, s.Copyright, sizeof s.Copyright, "the copyright");
  }
}

void TMakerWindow::SetBackground(TColor color) {
  if (project_.Settings.BackColor != color) {
    project_.Settings.BackColor = color;
    Changed();
  }
  BackgroundButton->color(FlColor(color));
  BackgroundButton->redraw();
}

void TMakerWindow::ApplyCaptionLook(bool every) {
  const int i = Selected();
  if (i < 0) return;
  TSlideCaption look = pack::CaptionLook(project_, static_cast<size_t>(i));
  try {
    pack::SetCaptionFont(look, FontInput->value());
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return;
  }
  look.Font.Size = static_cast<int32_t>(CaptionSizeInput->value());
  uint8_t style = look.Font.Style & ~(fsBold | fsItalic | fsUnderline);
  if (BoldButton->value()) style |= fsBold;
  if (ItalicButton->value()) style |= fsItalic;
  if (UnderlineButton->value()) style |= fsUnderline;
  look.Font.Style = style;
  const int place = PlacementChoice->value();
  const bool free = place == 6;
  // Free placement is stored as 6; a stored value outside 0..6 is kept as
  // it came.
  const int32_t old = look.Position;
  if (!free) look.Position = place;
  else if (old >= 0 && old <= 5) look.Position = 6;
  look.X = static_cast<uint16_t>(CaptionXInput->value());
  look.Y = static_cast<uint16_t>(CaptionYInput->value());
  if (free) {
    CaptionXInput->activate();
    CaptionYInput->activate();
  } else {
    CaptionXInput->deactivate();
    CaptionYInput->deactivate();
  }
  if (every) pack::SetEveryCaptionLook(project_, look);
  else pack::SetCaptionLook(project_, static_cast<size_t>(i), look);
  Changed();
  if (error_) Report("", false);
  if (every) Report("Every slide's caption has this look now.", false);
}

void TMakerWindow::SetCaptionColor(TColor color) {
  const int i = Selected();
  if (i < 0) return;
  TSlideCaption look = pack::CaptionLook(project_, static_cast<size_t>(i));
  look.Font.Color = color;
  pack::SetCaptionLook(project_, static_cast<size_t>(i), look);
  Changed();
  ShowSelection();
}

void TMakerWindow::OnEffectChanged(Fl_Widget* w) {
  for (int k = 0; k < kEffectCount; ++k)
    if (EffectBoxes[k] == w) {
      project_.Settings.Effects[k] = EffectBoxes[k]->value() != 0;
      ShowEffect(k + 1);
      Changed();
    }
}

void TMakerWindow::SetEveryEffect(bool on) {
  for (int k = 0; k < kEffectCount; ++k) {
    project_.Settings.Effects[k] = on;
    EffectBoxes[k]->value(on);
  }
  Changed();
}

bool TMakerWindow::SetMusic(const std::string& path) {
  PlayMusic(false);
  try {
    pack::SetSound(project_, path.empty() ? path : ExpandFileName(path), true);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  Changed();
  ShowMusic();
  Report(path.empty() ? "The show has no music now." : "The show plays " + BaseName(path) + ".", false);
  return true;
}

void TMakerWindow::PlayMusic(bool play) {
  // The show's own player: the kinds repeat or play once as in the show.
  if (playing_) music_->Stop();
  playing_ = false;
  if (play && !project_.SoundFile.empty()) {
    music_ = std::make_unique<TCdSound>(DefaultSoundBackend());
    music_->Play(project_.SoundFile);
    playing_ = true;
  }
  if (MusicPlayButton) {
    MusicPlayButton->label(playing_ ? "Stop" : "Play");
    MusicPlayButton->redraw();
  }
}

void TMakerWindow::Select(int index) {
  Slides->Select(index);
  ShowSelection();
}

void TMakerWindow::AddPictures(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  size_t added = 0;
  const int captions = NewCaptionsChoice->value();
  // The pictures past the 255 a show holds are counted, not added.
  const size_t room = pack::kMaxSlides - std::min(project_.Slides.size(), pack::kMaxSlides);
  const size_t left = paths.size() > room ? paths.size() - room : 0;
  const bool oneRefused = left == 1 && room == 0;  // refused by its name below
  try {
    for (size_t k = 0; k < paths.size() && (k < room || oneRefused); ++k) {
      const std::string& path = paths[k];
      pack::AddSlide(project_, ExpandFileName(path));
      const std::string caption = AddedCaption(captions, path);
      if (!caption.empty()) pack::SetCaptionText(project_, project_.Slides.size() - 1, caption);
      ++added;
    }
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
  }
  const std::string plural = added == 1 ? " picture." : " pictures.";
  std::string leftOut;
  if (left > 0 && !oneRefused)
    leftOut = (added ? "Added " + std::to_string(added) + plural + " " : std::string()) + std::to_string(left) +
              (left == 1 ? " picture was" : " pictures were") + " left out: a show holds " +
              std::to_string(pack::kMaxSlides) + (added ? "" : "; remove slides to make room") +
              " (the first left out is " + BaseName(paths[room]) + ").";
  if (added > 0) {
    Changed();
    ShowSlides();
    Select(static_cast<int>(project_.Slides.size()) - 1);
  }
  if (!leftOut.empty()) Report(leftOut, true);
  else if (added > 0 && !error_) Report("Added " + std::to_string(added) + plural, false);
}

void TMakerWindow::AddFolder(const std::string& folder) { AddPaths({folder}); }

void TMakerWindow::AddPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> pictures, notes;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(pack::PathOf(path), ec)) {
      pictures.push_back(path);
      continue;
    }
    // A folder's pictures in the order showpack gives them.
    std::vector<pack::TFolderPicture> found;
    try {
      found = pack::ListPictures(path, pack::TSortBy::Name, kNoCaptions, "", &notes);
    } catch (const EShowPack& e) {
      // Its messages name the folder after a field, which here is none.
      std::string what = e.what();
      if (what.rfind(": ", 0) == 0) what.erase(0, 2);
      Report(what + ".", true);
      return;
    }
    for (const auto& picture : found) pictures.push_back(picture.Path);
  }
  AddPictures(pictures);
  if (!error_ && !notes.empty()) Report(notes.front(), false);
}

void TMakerWindow::Sort(pack::TSortBy by) {
  if (project_.Slides.size() < 2) return;
  const int i = Selected();
  const std::string selected = i < 0 ? "" : project_.Slides[static_cast<size_t>(i)].Image;
  pack::SortSlides(project_, by);
  Changed();
  ShowSlides();
  // The selection stays on its picture.
  for (size_t k = 0; k < project_.Slides.size(); ++k)
    if (project_.Slides[k].Image == selected) Select(static_cast<int>(k));
}

void TMakerWindow::RemoveSelected() {
  const int i = Selected();
  if (i < 0) return;
  pack::RemoveSlide(project_, static_cast<size_t>(i));
  Changed();
  ShowSlides();
  const int left = static_cast<int>(project_.Slides.size());
  Select(left == 0 ? -1 : std::min(i, left - 1));
}

void TMakerWindow::MoveSelected(int by) {
  const int i = Selected();
  const int to = i + by;
  if (i < 0 || to < 0 || to >= static_cast<int>(project_.Slides.size())) return;
  pack::MoveSlide(project_, static_cast<size_t>(i), static_cast<size_t>(to));
  Changed();
  ShowSlides();
  Select(to);
}

bool TMakerWindow::OpenFile(const std::string& path) {
  try {
    project_ = pack::LoadProject(path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  path_ = path;
  modified_ = false;
  autosaveDue_ = false;
  ShowProject();
  Report("Opened " + path + ".", false);
  OfferAutosave();
  return true;
}

// ---- The autosave ------------------------------------------------------------------------

std::string TMakerWindow::AutosavePath() const {
  if (!path_.empty()) return Folder() + "." + BaseName(path_) + ".autosave";
  const std::string data = UserDataFolder();
  return data.empty() ? "" : data + "/showmaker/Untitled.json.autosave";
}

void TMakerWindow::AutosaveCb(void* window) { static_cast<TMakerWindow*>(window)->Autosave(); }

void TMakerWindow::Autosave() {
  Fl::remove_timeout(AutosaveCb, this);
  if (!modified_ || !autosaveDue_) return;
  const std::string path = AutosavePath();
  if (path.empty()) return;
  // The description as it would be saved, its paths relative to where the
  // show's own description lies; written whole or not at all, so that a
  // crash while writing leaves the one before.
  const std::string folder = path_.empty() ? "" : Folder();
  const std::string text = pack::ProjectDescription(project_, folder).dump(2) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(pack::PathOf(ExtractFilePath(path)), ec);
  if (const int err = WriteFileAtomic(path, text.data(), text.size())) {
    Report("Cannot keep the changes in " + path + ": " + SysErrorMessage(err) + ".", true);
    return;
  }
  autosaveDue_ = false;
}

void TMakerWindow::RemoveAutosave() {
  Fl::remove_timeout(AutosaveCb, this);
  autosaveDue_ = false;
  const std::string path = AutosavePath();
  if (!path.empty()) RemoveFile(path);
}

void TMakerWindow::OfferAutosave() {
  const std::string path = AutosavePath();
  std::error_code ec;
  const auto kept = std::filesystem::last_write_time(pack::PathOf(path), ec);
  if (path.empty() || ec) return;
  if (!path_.empty()) {
    const auto saved = std::filesystem::last_write_time(pack::PathOf(path_), ec);
    // Older than the description: a save came after it.
    if (!ec && kept < saved) {
      RemoveFile(path);
      return;
    }
  }
  const std::string what = path_.empty() ? "an unsaved show" : "\"" + BaseName(path_) + "\"";
  if (!AskYesNo("Changes to " + what + " were not saved when the show maker last closed. Restore them?")) {
    RemoveFile(path);
    return;
  }
  pack::TShowProject kept_project;
  try {
    // Its paths are relative to the description's folder, as a saved one's.
    kept_project = pack::LoadProject(path);
  } catch (const EShowPack& e) {
    Report("The kept changes cannot be restored: " + std::string(e.what()) + ".", true);
    return;
  }
  project_ = std::move(kept_project);
  ShowProject();
  Changed();
  Report("Restored the changes kept in " + path + ".", false);
}

bool TMakerWindow::SaveTo(const std::string& path) {
  try {
    pack::SaveProject(project_, path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  // The changes are in the description now: the autosave of where they
  // came from goes.
  RemoveAutosave();
  path_ = path;
  modified_ = false;
  ShowTitle();
  Report("Saved " + path + ".", false);
  return true;
}

bool TMakerWindow::Save() { return path_.empty() ? SaveAs() : SaveTo(path_); }

bool TMakerWindow::SaveAs() {
  const auto picked = Ask(TChoose::SaveDescription);
  if (picked.empty()) return false;
  std::string path = picked[0];
  if (LowerCase(ExtractFileExt(path)) != ".json") path += ".json";
  return SaveTo(path);
}

bool TMakerWindow::RequestClose() {
  if (job_) {
    // A build cut short leaves nothing behind.
    CancelBuild();
    job_->Worker.join();
    FinishBuild();
  }
  if (!modified_) return true;
  const std::string name = path_.empty() ? pack::ProjectName(project_) : BaseName(path_);
  switch (AskSave("Save the changes to \"" + name + "\" before closing?")) {
    case TSaveAnswer::Save: return Save();
    case TSaveAnswer::Discard:
      RemoveAutosave();
      return true;
    case TSaveAnswer::Cancel: break;
  }
  return false;
}

// ---- Building --------------------------------------------------------------------------

bool TMakerWindow::Building() const { return job_ != nullptr; }

void TMakerWindow::PollBuildCb(void* window) { static_cast<TMakerWindow*>(window)->PollBuild(); }

void TMakerWindow::ChooseAndBuild() {
  if (job_) return;
  // The desktop's chooser makes a folder whose new name is typed into it
  // before it answers; one made since it opened is the chooser's.
  const auto asked = std::filesystem::file_time_type::clock::now();
  const auto picked = Ask(TChoose::BuildFolder);
  if (picked.empty()) return;
  madeFolder_ = FolderMadeSince(picked[0], asked) ? picked[0] : "";
  if (!StartBuild(picked[0])) RemoveMadeFolder();
}

void TMakerWindow::RemoveMadeFolder() {
  if (madeFolder_.empty()) return;
  // A folder is removed only while empty: whatever came into it stays.
  std::error_code ec;
  const std::filesystem::path folder = pack::PathOf(madeFolder_);
  if (std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec) && !ec)
    std::filesystem::remove(folder, ec);
  madeFolder_.clear();
}

bool TMakerWindow::StartBuild(const std::string& folder) {
  if (job_) return false;
  auto plan = std::make_shared<pack::TShowPlan>();
  try {
    *plan = pack::ProjectPlan(project_, Folder());
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  job_ = std::make_unique<TBuildJob>();
  job_->Folder = folder;
  pack::TBuildOptions options;
  options.Description = path_.empty() ? pack::ProjectName(project_) : path_;
  options.Plan = plan.get();
  options.OutDir = folder;
  options.Saver = Saver;
  options.Uninstaller = Uninstaller;
  options.Setup = MakeSetup;
  options.Cancel = &job_->Cancel;
  TBuildJob* job = job_.get();
  options.OnPicture = [job](size_t number, size_t count, uint64_t done, uint64_t total, const std::string& file) {
    {
      std::lock_guard<std::mutex> hold(job->Lock);
      job->Number = number;
      job->Count = count;
      job->BytesDone = done;
      job->BytesTotal = total;
      job->File = file;
    }
    Fl::awake();
  };
  job_->Worker = std::thread([job, options, plan] {
    std::string error;
    std::vector<std::string> written;
    try {
      written = pack::BuildShow(options);
    } catch (const std::exception& e) {
      error = e.what();
    }
    {
      std::lock_guard<std::mutex> hold(job->Lock);
      job->Error = error;
      job->Written = std::move(written);
      job->Done = true;
    }
    Fl::awake();
  });
  Fl::add_check(PollBuildCb, this);
  BuildButton->deactivate();
  ProgressBar->minimum(0);
  ProgressBar->maximum(1);
  ProgressBar->value(0);
  ProgressBar->label("");
  ProgressBar->show();
  CancelButton->show();
  Layout();
  CancelButton->activate();
  Report("Building the show in " + folder + "...", false);
  return true;
}

void TMakerWindow::CancelBuild() {
  if (!job_) return;
  job_->Cancel = true;
  CancelButton->deactivate();
  Report("Cancelling the build...", false);
}

void TMakerWindow::PollBuild() {
  if (!job_) return;
  bool done;
  std::string file;
  double part;
  std::string line;
  {
    std::lock_guard<std::mutex> hold(job_->Lock);
    done = job_->Done;
    part = job_->BytesTotal ? static_cast<double>(job_->BytesDone) / static_cast<double>(job_->BytesTotal) : 0.0;
    if (job_->Count && job_->Number <= job_->Count)
      line = "Picture " + std::to_string(job_->Number) + " of " + std::to_string(job_->Count) + ": " +
             BaseName(job_->File);
  }
  if (done) {
    job_->Worker.join();
    FinishBuild();
    return;
  }
  ProgressBar->value(static_cast<float>(part));
  if (!line.empty() && !job_->Cancel) Report(line, false);
}

void TMakerWindow::FinishBuild() {
  Fl::remove_check(PollBuildCb, this);
  const std::unique_ptr<TBuildJob> job = std::move(job_);
  ProgressBar->hide();
  CancelButton->hide();
  Layout();
  BuildButton->activate();
  if (!job->Error.empty()) {
    RemoveMadeFolder();
    Report(job->Error + (job->Error.back() == '.' ? "" : "."), !job->Cancel);
    return;
  }
  madeFolder_.clear();
  // The saver (NAME.scr) is what the desktop runs; a setup comes after it.
  std::string scr, setup;
  for (const std::string& f : job->Written) {
    if (LowerCase(ExtractFileExt(f)) == ".scr") scr = f;
    if (LowerCase(ExtractFileName(f)).size() > 10 &&
        LowerCase(f).compare(f.size() - 10, 10, "-setup.exe") == 0)
      setup = f;
  }
  if (scr.empty()) {
    Report("The show is built in " + job->Folder + ".", false);
  } else if (!setup.empty()) {
    Report("The show is built: " + scr + ", and its setup " + BaseName(setup) + ".", false);
  } else {
    Report("The show is built: " + scr + " (run it with /s to see it).", false);
  }
  auto full = [](const std::string& path) { return pack::Utf8Of(std::filesystem::absolute(pack::PathOf(path))); };
  if (!scr.empty()) ShowUses(ShowUsesFor(kThisSystem, full(scr), setup.empty() ? "" : full(setup)));
}

// ---- Playing full screen -----------------------------------------------------------

bool TMakerWindow::Playing() const { return play_ && play_->Running(); }

bool TMakerWindow::PlayFullScreen() {
  if (Playing()) return false;
  PlayMusic(false);
  play_ = std::make_unique<TFullScreenPlay>(Saver);
  play_->OnProgress = [this](size_t number, size_t count, const std::string& file) {
    Report("Preparing picture " + std::to_string(number) + " of " + std::to_string(count) + ": " + BaseName(file),
           false);
  };
  play_->OnPlaying = [this] {
    Preview->SetPaused(true);
    Report("Playing full screen: a key or the mouse brings you back.", false);
  };
  play_->OnEnd = [this](const std::string& error) {
    Preview->SetPaused(false);
    PlayButton->activate();
    if (error.empty()) Report("Back from full screen.", false);
    else Report(error + (error.back() == '.' ? "" : "."), true);
  };
  if (!play_->Start(project_, Folder())) return false;
  PlayButton->deactivate();
  Report("Preparing the show to play full screen...", false);
  return true;
}

void TMakerWindow::ShowEffect(int effect) {
  if (effect < 1 || effect > kEffectCount) return;
  // The example brings the show's second slide over its first once their
  // thumbnails are made; the drawn pictures until then.
  if (project_.Slides.size() >= 2) {
    const TThumbnailPtr a = Slides->Thumbnails().Find(project_.Slides[0].Image);
    const TThumbnailPtr b = Slides->Thumbnails().Find(project_.Slides[1].Image);
    const std::string pair = project_.Slides[0].Image + '\n' + project_.Slides[1].Image;
    if (a && b && !a->Broken && !b->Broken && pair != samplePair_) {
      auto rgb = [](const TThumbnail& t) {
        pack::TRgbImage image{t.Width, t.Height, {}};
        image.Pixels.reserve(static_cast<size_t>(t.Width) * static_cast<size_t>(t.Height));
        for (size_t i = 0; i + 2 < t.Rgb.size(); i += 3)
          image.Pixels.push_back(uint32_t{t.Rgb[i]} << 16 | uint32_t{t.Rgb[i + 1]} << 8 | t.Rgb[i + 2]);
        return image;
      };
      EffectSample->SetPictures(rgb(*a), rgb(*b));
      samplePair_ = pair;
    }
  }
  EffectSample->SetEffect(effect);
  EffectName->copy_label(EffectNames[effect - 1]);
}

// ---- Where the built show is used ---------------------------------------------------

void ShowSaverUses(const TShowUses& uses) {
  // Each way with its line, to copy into the daemon's settings.
  const int w = 640, rowH = 64;
  auto* box = new Fl_Double_Window(w, 70 + rowH * static_cast<int>(uses.Uses.size()) + 48, "Use the show");
  box->color(kWindow);
  auto* heading = new Fl_Box(kMargin, 12, w - 2 * kMargin, 40);
  heading->copy_label(LabelText(uses.Heading).c_str());
  heading->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
  heading->labelsize(kFontSize + 1);
  int y = 70;
  for (const pack::TSaverUse& use : uses.Uses) {
    auto* line = new Fl_Output(kMargin, y + 18, w - 2 * kMargin - 90, kFieldHeight);
    line->copy_label(LabelText(use.Where).c_str());
    line->align(FL_ALIGN_TOP_LEFT);
    StyleText(line);
    line->textsize(kFontSize + 1);
    line->value(use.Line.c_str());
    auto* copy = ToolButton("Copy");
    copy->resize(w - kMargin - 82, y + 16, 82, kButtonHeight);
    copy->callback([](Fl_Widget*, void* out) {
      const char* text = static_cast<Fl_Output*>(out)->value();
      Fl::copy(text, static_cast<int>(std::strlen(text)), 1);
    }, line);
    y += rowH;
  }
  if (kThisSystem == TSystem::Linux) y = AddUseAsSaver(*box, y, uses.Show, FindIdleProgram());
  auto* close = ToolButton("Close");
  close->resize(w - kMargin - 90, y + 4, 90, kButtonHeight);
  close->callback([](Fl_Widget* b, void*) { Fl::delete_widget(b->window()); });
  box->callback([](Fl_Widget* win, void*) { Fl::delete_widget(win); });
  box->end();
  box->set_non_modal();
  box->show();
}

}  // namespace show::maker
