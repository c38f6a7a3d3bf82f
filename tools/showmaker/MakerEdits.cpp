// The window's side of the show: every control from the document, and
// each page's edits and the slide panel's actions into it.
#include "tools/showmaker/MakerWindow.h"

#include "tools/showmaker/MakerStyle.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_Choice.H>

#include "platform/SoundBackend.h"
#include "showsaver/sound/CdSound.h"

#include <algorithm>

namespace show::maker {

using pack::EShowPack;

namespace {
// Gives the last part of a path; slide labels, the music's name and messages name files with it.
std::string BaseName(const std::string& path) { return ExtractFileName(path); }
}  // namespace

// ---- The document shown ----------------------------------------------------------------

void TMakerWindow::ShowNameHint() {
  // The title screen adds two words to the name.
  const std::string title = "\"" + pack::ProjectName(doc_.Project()) + " Screen Saver\"";
  // copy_label keeps its own copy of the text, so the label outlives the local strings built here.
  ShowPage->NameHint->copy_label(LabelText("The title screen shows it as " + title + ".").c_str());
  TitlePage->TitleHint->copy_label(
      LabelText("It shows " + title + " with the lines below, then the first slide again.").c_str());
}

// refusedCaption_ holds the index of the slide whose typed caption the document refused, or -1
// when there is none. The kept and the typed texts are read before the index is cleared and the
// box's mark removed, so the report can quote both; for index 2 it speaks of "slide 3".
void TMakerWindow::DropRefusedCaption() {
  if (refusedCaption_ < 0) return;
  const std::string slide = "slide " + std::to_string(refusedCaption_ + 1);
  const std::string kept = OneLine(pack::CaptionText(doc_.Project(), static_cast<size_t>(refusedCaption_)));
  const std::string typed = OneLine(CaptionPage->CaptionInput->value());
  refusedCaption_ = -1;
  Accept(CaptionPage->CaptionInput);
  Report("The caption typed for " + slide + " was not taken, as the show cannot hold its letters: \"" + typed +
             "\"; " + slide + " keeps " + (kept.empty() ? "no caption" : "\"" + kept + "\"") + ".",
         true);
}

// Rebuilds the strip with one item per slide: its image path, its base name and its caption text.
void TMakerWindow::ShowSlides() {
  // The slides change places: a caption refused stays with none of them.
  DropRefusedCaption();
  const pack::TShowProject& project = doc_.Project();
  std::vector<TStripItem> items;
  for (size_t i = 0; i < project.Slides.size(); ++i)
    items.push_back({project.Slides[i].Image, BaseName(project.Slides[i].Image), pack::CaptionText(project, i)});
  SlidePanel->Strip->SetSlides(items);
  // Shows how many slides there are against the pack's largest count.
  SlidePanel->ShowCount(project.Slides.size(), pack::kMaxSlides);
}

// A negative Selected() means no slide is chosen: the caption page is emptied and greyed out.
void TMakerWindow::ShowSelection() {
  const int i = Selected();
  if (i < 0) {
    DropRefusedCaption();
    CaptionPage->ShowNone();
    return;
  }
  // The box still shows what was typed for the slide; another slide's
  // text replaces it.
  const bool typed = refusedCaption_ == i;
  // When the refused slide is still selected, a null text is passed, and ShowSlide then leaves the
  // box as typed; any other slide drops the refusal first.
  if (!typed) DropRefusedCaption();
  const auto k = static_cast<size_t>(i);
  const std::string text = pack::CaptionText(doc_.Project(), k);
  CaptionPage->ShowSlide(i, BaseName(doc_.Project().Slides[k].Image), typed ? nullptr : &text,
                         pack::CaptionLook(doc_.Project(), k));
}

// Refreshes every page from the document, in order: the pages' values, then the text boxes' marks,
// the hints, the music, the preview, the strip and at last the selection, which needs the strip
// filled.
void TMakerWindow::ShowProject() {
  const pack::TShowProject& project = doc_.Project();
  ShowPage->Show(project);
  EffectsPage->Show(project.Settings);
  TitlePage->Show(project.Settings);
  // The boxes hold the show's texts again.
  for (Fl_Input* box : {ShowPage->NameInput, static_cast<Fl_Input*>(TitlePage->DescriptionInput),
                        TitlePage->UrlInput, TitlePage->CompanyInput, TitlePage->CopyrightInput})
    Accept(box);
  ShowNameHint();
  // Stops any music first, so the music page is shown with playing_ false.
  PlayMusic(false);
  MusicPage->Show(project, playing_);
  Preview->Update(project, Folder());
  ShowSlides();
  // Selects the first slide, or none (-1) when the show has no slides.
  SlidePanel->Strip->Select(project.Slides.empty() ? -1 : 0);
  ShowSelection();
  ShowTitle();
}

// ---- The pages' edits ------------------------------------------------------------------

void TMakerWindow::PutField(Fl_Input* input, char* field, size_t size, const char* what) {
  // PutText stores the lines into the fixed-size field of the given length; on success the box's
  // mark is cleared, and an error line still showing is replaced by an empty report.
  try {
    doc_.PutText(field, size, StoredLines(input->value()), what);
    Accept(input);
    if (error_) Report("", false);
  } catch (const EShowPack& e) {
    // On refusal the box keeps what was typed, and the message gets its full stop.
    Refuse(input, input->value(), std::string(e.what()) + ".");
  }
}

// Each page control is told apart by its widget; controls not named here are ignored.
void TMakerWindow::OnShowEdit(Fl_Widget* w) {
  TSaverSettings& s = doc_.Settings();
  if (w == ShowPage->NameInput) {
    // The name feeds the window title and both hints, so they are redrawn after it is stored.
    PutField(ShowPage->NameInput, s.Name, 100, "the name");
    ShowTitle();
    ShowNameHint();
    return;
  }
  if (w == ShowPage->BackgroundButton) {
    TColor c = s.BackColor;
    // PickColor starts from the current colour and returns true only when one is picked.
    if (PickColor("Background colour", c)) SetBackground(c);
    return;
  }
  // Choice index 0 is "In order" and "Fit to the screen" in the show page's menus, so 0 sets
  // Sequential and FitToScreen.
  if (w == ShowPage->IntervalInput) s.Interval = static_cast<int32_t>(ShowPage->IntervalInput->value());
  else if (w == ShowPage->OrderChoice) s.Sequential = ShowPage->OrderChoice->value() == 0;
  else if (w == ShowPage->FitChoice) s.FitToScreen = ShowPage->FitChoice->value() == 0;
  else return;
  // Reached only by the interval, order and fit controls, which all mark the document changed
  // here.
  doc_.Changed();
}

void TMakerWindow::OnTitleEdit(Fl_Widget* w) {
  TSaverSettings& s = doc_.Settings();
  // The check writes its flag straight into the settings; no text is checked for it.
  if (w == TitlePage->TitleCheck) {
    s.ShowTitle = TitlePage->TitleCheck->value() != 0;
    doc_.Changed();
    return;
  }
  // Pairs each title box with its settings field; sizeof gives PutText each field's full array
  // length.
  const struct {
    Fl_Input* Box;
    char* Field;
    size_t Size;
    const char* What;
  } fields[] = {
      {TitlePage->DescriptionInput, s.Description, sizeof s.Description, "the description"},
      {TitlePage->UrlInput, s.Url, sizeof s.Url, "the web address"},
      {TitlePage->CompanyInput, s.Company, sizeof s.Company, "the company"},
      {TitlePage->CopyrightInput, s.Copyright, sizeof s.Copyright, "the copyright"},
  };
  // At most one row matches; any other widget leaves the settings as they are.
  for (const auto& f : fields)
    if (w == f.Box) PutField(f.Box, f.Field, f.Size, f.What);
}

void TMakerWindow::OnCaptionEdit(Fl_Widget* w) {
  if (w == CaptionPage->CaptionInput) {
    OnCaptionText();
  } else if (w == CaptionPage->EveryLookButton) {
    ApplyCaptionLook(true);
  } else if (w == CaptionPage->CaptionColorButton) {
    const int i = Selected();
    if (i < 0) return;
    // The colour picker starts from the selected slide's caption colour; with no slide it does
    // nothing.
    TColor c = pack::CaptionLook(doc_.Project(), static_cast<size_t>(i)).Font.Color;
    if (PickColor("Caption colour", c)) SetCaptionColor(c);
  } else {
    // Every other caption control (font, size, bold, italic, underline, place, X, Y) applies the
    // page's look to the selected slide.
    ApplyCaptionLook();
  }
}

// Runs on each keystroke, as the caption box reports every change; with no slide selected it does
// nothing.
void TMakerWindow::OnCaptionText() {
  Fl_Input* box = CaptionPage->CaptionInput;
  const int i = Selected();
  if (i < 0) return;
  try {
    doc_.SetCaptionText(static_cast<size_t>(i), StoredLines(box->value()));
    Accept(box);
    // A caption taken ends any refusal, so ShowSlides (which drops refusals first) finds none to
    // report.
    refusedCaption_ = -1;
    if (error_) Report("", false);
    ShowSlides();
  } catch (const EShowPack& e) {
    // The box keeps what was typed, marked, and the slide what it had:
    // the show holds only what it can show, and nothing typed is lost
    // while the box shows it. The line says which text the slide has.
    refusedCaption_ = i;
    const std::string kept = OneLine(pack::CaptionText(doc_.Project(), static_cast<size_t>(i)));
    Refuse(box, box->value(),
           std::string(e.what()) + "; the slide keeps " + (kept.empty() ? "no caption" : "\"" + kept + "\"") + ".");
  }
}

// The document is marked changed only when the colour differs, but the swatch is always repainted.
void TMakerWindow::SetBackground(TColor color) {
  if (doc_.Project().Settings.BackColor != color) {
    doc_.Settings().BackColor = color;
    doc_.Changed();
  }
  ShowPage->ShowBackground(color);
}

// Starts from the slide's stored look, so anything the page does not edit stays. The font name is
// checked first: a name the show cannot hold is reported and nothing is stored. With every true
// the look goes to all slides and a note says so.
void TMakerWindow::ApplyCaptionLook(bool every) {
  const int i = Selected();
  if (i < 0) return;
  TSlideCaption look = pack::CaptionLook(doc_.Project(), static_cast<size_t>(i));
  try {
    pack::SetCaptionFont(look, CaptionPage->FontName());
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return;
  }
  look = CaptionPage->ReadLook(look);
  if (every) doc_.SetEveryCaptionLook(look);
  else doc_.SetCaptionLook(static_cast<size_t>(i), look);
  if (error_) Report("", false);
  if (every) Report("Every slide's caption has this look now.", false);
}

// Changes only the colour of the selected slide's caption, then redraws the page so its swatch
// shows it.
void TMakerWindow::SetCaptionColor(TColor color) {
  const int i = Selected();
  if (i < 0) return;
  TSlideCaption look = pack::CaptionLook(doc_.Project(), static_cast<size_t>(i));
  look.Font.Color = color;
  doc_.SetCaptionLook(static_cast<size_t>(i), look);
  ShowSelection();
}

// All and None set every box at once; any other widget is looked up among the effect boxes.
void TMakerWindow::OnEffectsEdit(Fl_Widget* w) {
  if (w == EffectsPage->AllButton || w == EffectsPage->NoneButton) {
    SetEveryEffect(w == EffectsPage->AllButton);
    return;
  }
  for (int k = 0; k < kEffectCount; ++k)
    if (EffectsPage->EffectBoxes[k] == w) {
      // Box k holds effect k + 1, so the example is shown for the effect just toggled.
      doc_.Settings().Effects[k] = EffectsPage->EffectBoxes[k]->value() != 0;
      ShowEffect(k + 1);
      doc_.Changed();
    }
}

// Settings and boxes are set together here, as the page is not shown again; the document is marked
// changed even when nothing differed.
void TMakerWindow::SetEveryEffect(bool on) {
  for (int k = 0; k < kEffectCount; ++k) {
    doc_.Settings().Effects[k] = on;
    EffectsPage->EffectBoxes[k]->value(on);
  }
  doc_.Changed();
}

// Effects are numbered from 1; a number outside 1..kEffectCount is ignored.
void TMakerWindow::ShowEffect(int effect) {
  if (effect < 1 || effect > kEffectCount) return;
  // The example brings the show's second slide over its first once their
  // thumbnails are made; the drawn pictures until then.
  const pack::TShowProject& project = doc_.Project();
  if (project.Slides.size() >= 2) {
    const TThumbnailPtr a = SlidePanel->Strip->Thumbnails().Find(project.Slides[0].Image);
    const TThumbnailPtr b = SlidePanel->Strip->Thumbnails().Find(project.Slides[1].Image);
    // The two paths joined by a newline name the pair, so the pictures are set only when the first
    // two slides change; a missing or broken thumbnail leaves the example as it was.
    const std::string pair = project.Slides[0].Image + '\n' + project.Slides[1].Image;
    if (a && b && !a->Broken && !b->Broken && pair != samplePair_) {
      EffectsPage->EffectSample->SetPictures(a->Picture, b->Picture);
      samplePair_ = pair;
    }
  }
  EffectsPage->ShowEffect(effect);
}

void TMakerWindow::OnMusicEdit(Fl_Widget* w) {
  if (w == MusicPage->MusicChooseButton) {
    // Ask returns the chosen paths, empty when the chooser is cancelled; only the first is used.
    const auto picked = Ask(TChoose::Music);
    if (!picked.empty()) SetMusic(picked[0]);
  } else if (w == MusicPage->MusicRemoveButton) {
    // An empty path takes the music off the show.
    SetMusic("");
  } else if (w == MusicPage->MusicPlayButton) {
    PlayMusic(!playing_);
  } else if (w == MusicPage->MusicOnCheck) {
    doc_.Settings().SoundOn = MusicPage->MusicOnCheck->value() != 0;
    doc_.Changed();
  }
}

// Stops the music first; on refusal the error is reported and false returned, with the music page
// left as it was.
bool TMakerWindow::SetMusic(const std::string& path) {
  PlayMusic(false);
  try {
    doc_.SetMusic(path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  MusicPage->Show(doc_.Project(), playing_);
  Report(path.empty() ? "The show has no music now." : "The show plays " + BaseName(path) + ".", false);
  return true;
}

// Always stops what plays and sets playing_ false; it plays again only when asked and the show has
// a sound file, each time through a new TCdSound on the default backend.
void TMakerWindow::PlayMusic(bool play) {
  // The show's own player: the kinds repeat or play once as in the show.
  if (playing_) music_->Stop();
  playing_ = false;
  if (play && !doc_.Project().SoundFile.empty()) {
    music_ = std::make_unique<TCdSound>(DefaultSoundBackend());
    music_->Play(doc_.Project().SoundFile);
    playing_ = true;
  }
  MusicPage->ShowPlaying(playing_);
}

// ---- The slides ----------------------------------------------------------------------

void TMakerWindow::OnSlideAction(TSlideAction action) {
  // Each strip action goes to the window method that does it.
  switch (action) {
    case TSlideAction::Remove: RemoveSelected(); break;
    case TSlideAction::MoveUp: MoveSelected(-1); break;
    case TSlideAction::MoveDown: MoveSelected(1); break;
    case TSlideAction::SortByName: Sort(pack::TSortBy::Name); break;
    case TSlideAction::SortByTime: Sort(pack::TSortBy::Time); break;
  }
}

// Selects in the strip, then fills the caption page for the new selection.
void TMakerWindow::Select(int index) {
  SlidePanel->Strip->Select(index);
  ShowSelection();
}

// An empty list does nothing.
void TMakerWindow::AddPictures(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // The choice's index is the kind of caption: 0 none, 1 file names, 2 the date taken, as in its
  // menu.
  const auto captions = static_cast<TNewCaptions>(CaptionPage->NewCaptionsChoice->value());
  const TAddedPictures added = doc_.AddPictures(paths, captions);
  if (!added.Refusal.empty()) Report(added.Refusal, true);
  // When any were added the strip is rebuilt and the last slide, the last one added, selected.
  if (added.Added > 0) {
    ShowSlides();
    Select(static_cast<int>(doc_.Project().Slides.size()) - 1);
  }
  const std::string plural = added.Added == 1 ? " picture." : " pictures.";
  // A note of pictures left out wins over the count; the count ("Added 3 pictures.") is shown only
  // when no error is showing.
  if (!added.LeftOut.empty()) Report(added.LeftOut, true);
  else if (added.Added > 0 && !error_) Report("Added " + std::to_string(added.Added) + plural, false);
}

// A folder is added as a one-path list.
void TMakerWindow::AddFolder(const std::string& folder) { AddPaths({folder}); }

// PicturesIn turns the paths into picture files and fills notes; a failure is reported and nothing
// added.
void TMakerWindow::AddPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> pictures, notes;
  try {
    pictures = TShowDocument::PicturesIn(paths, notes);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return;
  }
  AddPictures(pictures);
  // Only the first note is shown, and only when no error is showing.
  if (!error_ && !notes.empty()) Report(notes.front(), false);
}

// When doc_.Sort returns false, the strip and selection stay as they were.
void TMakerWindow::Sort(pack::TSortBy by) {
  int selected = Selected();
  if (!doc_.Sort(by, selected)) return;
  ShowSlides();
  // The selection stays on its picture.
  if (selected >= 0) Select(selected);
}

// The selection stays at the same place, at most the last slide: removing index 4 of 5 leaves 4
// slides and selects index 3; removing the only slide selects none.
void TMakerWindow::RemoveSelected() {
  const int i = Selected();
  if (i < 0) return;
  doc_.Remove(static_cast<size_t>(i));
  ShowSlides();
  const int left = static_cast<int>(doc_.Project().Slides.size());
  Select(left == 0 ? -1 : std::min(i, left - 1));
}

// Moves by one place up (-1) or down (1); nothing happens with no selection or past either end, as
// for the first slide moved up, which would go to -1.
void TMakerWindow::MoveSelected(int by) {
  const int i = Selected();
  const int to = i + by;
  if (i < 0 || to < 0 || to >= static_cast<int>(doc_.Project().Slides.size())) return;
  doc_.Move(static_cast<size_t>(i), static_cast<size_t>(to));
  ShowSlides();
  Select(to);
}

}  // namespace show::maker
