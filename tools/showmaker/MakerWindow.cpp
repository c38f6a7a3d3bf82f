#include "tools/showmaker/MakerWindow.h"

#include "tools/showmaker/MakerStyle.h"
#include "tools/showmaker/MakerWords.h"
#include "tools/showpack/ShowSystem.h"

#include <FL/Fl.H>
#include <FL/Fl_Tabs.H>

#include "platform/SoundBackend.h"
#include "showsaver/sound/CdSound.h"

#include <algorithm>
#include <filesystem>

namespace show::maker {

using pack::EShowPack;

namespace {

constexpr int kWidth = 1180, kHeight = 760;
constexpr int kMinWidth = 980, kMinHeight = 700;
// The toolbar's row, the pages' height and their tabs', the status line's.
constexpr int kBarY = 12;
constexpr int kPagesHeight = 312, kTabsHeight = 26;
constexpr int kStatusHeight = 36;
// Unsaved changes are written to the autosave this long after the last one.
constexpr double kAutosaveDelay = 2.0;

// Callbacks into the window's member functions; the window is the data.
template <auto F>
void Call(Fl_Widget*, void* window) {
  (static_cast<TMakerWindow*>(window)->*F)();
}

std::string BaseName(const std::string& path) { return ExtractFileName(path); }

}  // namespace

// ---- The window and its regions ------------------------------------------------------

TMakerWindow::TMakerWindow() : Fl_Double_Window(kWidth, kHeight) {
  Choose = NativeChoose;
  AskSave = AskSaveBox;
  AskYesNo = AskYesNoBox;
  ShowUses = ShowSaverUses;
  color(kWindow);
  // Every region's place comes from Layout(); each places its controls.
  resizable(nullptr);
  MakeToolbar();
  MakeSlides();
  previewCard_ = Card("Preview");
  Preview = new TShowPreview(0, 0, 10, 10);
  previewCard_->end();
  MakePages();
  StatusBar = new TStatusBar();
  end();
  Wire();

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

void TMakerWindow::MakeToolbar() {
  auto button = [this](const char* label, Fl_Callback* action) {
    Fl_Button* b = ToolButton(label);
    b->callback(action, this);
    return b;
  };
  toolbar_ = {
      button("Open...", [](Fl_Widget*, void* w) {
        auto* win = static_cast<TMakerWindow*>(w);
        if (!win->RequestClose()) return;
        const auto picked = win->Ask(TChoose::OpenDescription);
        if (!picked.empty()) win->OpenFile(picked[0]);
      }),
      button("Save", Call<&TMakerWindow::Save>),
      button("Save As...", Call<&TMakerWindow::SaveAs>),
      button("Add Pictures...", [](Fl_Widget*, void* w) {
        auto* win = static_cast<TMakerWindow*>(w);
        win->AddPictures(win->Ask(TChoose::Pictures));
      }),
      button("Add Folder...", [](Fl_Widget*, void* w) {
        auto* win = static_cast<TMakerWindow*>(w);
        const auto picked = win->Ask(TChoose::Folder);
        if (!picked.empty()) win->AddFolder(picked[0]);
      }),
  };
  PlayButton = button("Play Full Screen", Call<&TMakerWindow::PlayFullScreen>);
  BuildButton = button("Build Show...", Call<&TMakerWindow::ChooseAndBuild>);
  BuildButton->color(kAccent);
  BuildButton->labelcolor(FL_WHITE);
  BuildButton->labelfont(FL_HELVETICA_BOLD);
}

void TMakerWindow::MakeSlides() { SlidePanel = new TSlidePanel(); }

void TMakerWindow::MakePages() {
  Pages = new Fl_Tabs(0, 0, 10, 10);
  Pages->box(FL_BORDER_BOX);
  Pages->color(kPanel);
  Pages->selection_color(kPanel);
  Pages->labelsize(kFontSize);
  ShowPage = new TShowPage();
  CaptionPage = new TCaptionPage();
  EffectsPage = new TEffectsPage();
  MusicPage = new TMusicPage();
  TitlePage = new TTitlePage();
  Pages->end();
}

void TMakerWindow::Wire() {
  doc_.OnChanged = [this] { Changed(); };
  TSlideStrip* strip = SlidePanel->Strip;
  strip->OnSelect = [this](int) { ShowSelection(); };
  // The strip has moved or removed the slide already; the show follows.
  strip->OnMove = [this](int from, int to) {
    doc_.Move(static_cast<size_t>(from), static_cast<size_t>(to));
    ShowSlides();
    ShowSelection();
  };
  strip->OnRemove = [this](int index) {
    doc_.Remove(static_cast<size_t>(index));
    ShowSlides();
    ShowSelection();
  };
  strip->OnDrop = [this](const std::vector<std::string>& files) { AddPaths(files); };
  SlidePanel->OnAction = [this](TSlideAction action) { OnSlideAction(action); };
  ShowPage->OnEdit = [this](Fl_Widget* w) { OnShowEdit(w); };
  CaptionPage->OnEdit = [this](Fl_Widget* w) { OnCaptionEdit(w); };
  EffectsPage->OnEdit = [this](Fl_Widget* w) { OnEffectsEdit(w); };
  EffectsPage->OnPoint = [this](int effect) { ShowEffect(effect); };
  MusicPage->OnEdit = [this](Fl_Widget* w) { OnMusicEdit(w); };
  TitlePage->OnEdit = [this](Fl_Widget* w) { OnTitleEdit(w); };
  StatusBar->OnCancel = [this] { CancelBuild(); };
  StatusBar->OnTakeLetters = [this] { TakeOfferedLetters(); };
}

void TMakerWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  Layout();
}

void TMakerWindow::Layout() {
  const int W = w(), H = h();
  // Toolbar: the file's buttons, the pictures', and at the right the build.
  static constexpr int kToolWidths[] = {80, 70, 90, 120, 110};
  int x = kMargin;
  for (size_t i = 0; i < toolbar_.size(); ++i) {
    toolbar_[i]->resize(x, kBarY, kToolWidths[i], kButtonHeight);
    // A wider gap between the file's buttons and the pictures'.
    x += kToolWidths[i] + (i == 2 ? 20 : 6);
  }
  BuildButton->resize(W - kMargin - 130, kBarY, 130, kButtonHeight);
  PlayButton->resize(W - kMargin - 130 - 8 - 140, kBarY, 140, kButtonHeight);

  // Body: the slides at the left, the preview and the pages at the right.
  const int top = kBarY + kButtonHeight + 14;
  const int bottom = H - kStatusHeight - 8;
  const int leftW = std::max(360, (W - 3 * kMargin) * 2 / 5);
  const int rightX = 2 * kMargin + leftW;
  const int rightW = W - rightX - kMargin;
  SlidePanel->resize(kMargin, top, leftW, bottom - top);

  const int pagesY = bottom - kPagesHeight;
  previewCard_->resize(rightX, top, rightW, pagesY - 12 - top);
  previewCard_->child(0)->resize(rightX + 12, top + 8, 100, 20);
  // The pane fits the screen's shape into itself.
  Preview->resize(rightX + 12, top + kHeadingHeight, rightW - 24,
                  std::max(1, previewCard_->h() - kHeadingHeight - 12));
  Pages->resize(rightX, pagesY, rightW, kPagesHeight);
  for (Fl_Group* page : std::initializer_list<Fl_Group*>{ShowPage, CaptionPage, EffectsPage, MusicPage, TitlePage})
    page->resize(rightX, pagesY + kTabsHeight, rightW, kPagesHeight - kTabsHeight);

  StatusBar->resize(kMargin, bottom, W - 2 * kMargin, kStatusHeight);
  redraw();
}

TMakerWindow::~TMakerWindow() {
  Fl::remove_timeout(AutosaveCb, this);
  PlayMusic(false);
  // A build under way is cancelled and waited for as its job goes.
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
  const pack::TShowProject& project = doc_.Project();
  const std::string file = !doc_.Path().empty()      ? BaseName(doc_.Path())
                           : project.FileName.empty() ? DescriptionFileName(pack::ProjectName(project))
                                                      : DescriptionFileName(project.FileName);
  std::vector<std::string> picked = Choose(folders_.Request(kind, Folder(), file));
  folders_.Remember(kind, picked);
  return picked;
}

std::string TMakerWindow::Folder() const { return doc_.Folder(); }

// ---- The status line -----------------------------------------------------------------

void TMakerWindow::Report(const std::string& text, bool error) {
  // A message from the core starts with its field, in the description's
  // words; the line names the window's field and reads as a sentence.
  message_ = error ? MakerWords(text) : text;
  error_ = error;
  std::string line = LabelText(message_);
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
  StatusBar->Say(line, error);
  // An offer goes with the refusal it came with.
  if (StatusBar->Offering()) {
    StatusBar->Offer("", "");
    offerBox_ = nullptr;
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
  offerBox_ = box;
  StatusBar->Offer(LabelText("Use \"" + shown + "\""), "Write it in Latin letters: " + ShownLines(offer_));
}

void TMakerWindow::Accept(Fl_Input* box) {
  if (box->color() != kRefusedBox) return;
  box->color(FL_BACKGROUND2_COLOR);
  box->redraw();
}

void TMakerWindow::TakeOfferedLetters() {
  Fl_Input* box = offerBox_;
  if (!box) return;
  box->value(ShownLines(offer_).c_str());
  // As if typed: the box's page tells of the edit.
  box->do_callback();
}

void TMakerWindow::ShowTitle() {
  const std::string title = (doc_.Modified() ? "*" : "") + doc_.Title() + " - Show Maker";
  copy_label(title.c_str());
}

void TMakerWindow::Changed() {
  ShowTitle();
  Preview->Update(doc_.Project(), Folder());
  // The autosave follows once the changes pause.
  Fl::remove_timeout(AutosaveCb, this);
  Fl::add_timeout(kAutosaveDelay, AutosaveCb, this);
}

}  // namespace show::maker
