/*
 * Builds the window's five pages (show, caption, effects, music and title screen), each an
 * Fl_Group of controls that it lays out itself. A constructor creates its controls as children of
 * the group, closes the group with end() and then hands each editable control to Watch, so every
 * edit reaches the window through the one OnEdit hook with the widget that changed. Show methods
 * copy the document's state into the controls, and ReadLook reads the caption page back into a
 * caption look. On every resize the group keeps its children's sizes and Place sets out their rows
 * again. Each effect's box also reports through OnPoint when it is pointed at.
 */
#include "tools/showmaker/MakerPages.h"

#include "tools/showmaker/MakerStyle.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_Choice.H>

#include <algorithm>
#include <cstring>
#include <vector>

namespace show::maker {

namespace {

// The gap between two controls side by side, and the rows of a page below
// its top (each field's label sits above it).
constexpr int kGap = 12;
// Offsets below the page's top; each field sits lower than its row so its label above fits.
constexpr int kRow1 = 22, kRow2 = 82, kRow3 = 136;  // the show page
constexpr int kLookRow = 102, kPlaceRow = 156, kNewRow = 212;  // the caption page
constexpr int kEffectRow = 24;  // the effects page: one box per row
// The free place of a caption is stored as 6; 0 to 5 are the placements.
constexpr int kFreePlace = 6;

// The faces a caption may name: the usual faces of shows (the saver finds
// the closest installed face for each), then the families installed here
// whose names the show's files can hold.
std::vector<std::string> CaptionFaces() {
  // The usual faces come first in this fixed order. Fl::set_fonts(nullptr) loads the installed
  // fonts and returns their count; indices from FL_FREE_FONT are the added ones. Faces with bold
  // or italic attributes, names SetCaptionFont refuses and names already listed are skipped.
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
    } catch (const pack::EShowPack&) {
      continue;
    }
    if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.emplace_back(name);
  }
  // Only the installed faces after the usual ones are sorted.
  std::sort(faces.begin() + static_cast<ptrdiff_t>(usual), faces.end());
  return faces;
}

// An effect's box shows its effect in the example when pointed at.
class TEffectBox : public Fl_Check_Button {
 public:
  // Effects are numbered from 1; the label is that effect's name.
  TEffectBox(int effect, TEffectsPage* page)
      : Fl_Check_Button(0, 0, 10, 22, EffectNames[effect - 1]), effect_(effect), page_(page) {}
  int handle(int event) override {
    // Entering the box, or a focus event while it is not yet the focus, shows its effect; FL_ENTER
    // is answered with 1, while focus goes on to the check button's own handling.
    if (event == FL_ENTER || (event == FL_FOCUS && Fl::focus() != this)) {
      if (page_->OnPoint) page_->OnPoint(effect_);
      if (event == FL_ENTER) return 1;
    }
    return Fl_Check_Button::handle(event);
  }

 private:
  const int effect_;
  TEffectsPage* const page_;
};

}  // namespace

// ---- Every page ----------------------------------------------------------------------

TMakerPage::TMakerPage(const char* label) : Fl_Group(0, 0, 10, 10, label) { StylePage(this); }

// Every watched control's callback passes its widget to OnEdit; nothing happens while OnEdit is
// empty.
void TMakerPage::Watch(Fl_Widget* control) {
  control->callback([](Fl_Widget* w, void* page) {
    auto* self = static_cast<TMakerPage*>(page);
    if (self->OnEdit) self->OnEdit(w);
  }, this);
}

// Fl_Widget::resize moves only the group, so the children are not scaled; Place then sets each.
void TMakerPage::resize(int x, int y, int w, int h) {
  // The controls keep their sizes: Place gives each its own.
  Fl_Widget::resize(x, y, w, h);
  Place(x + kInset, y + 4, w - 2 * kInset);
}

// ---- The show ------------------------------------------------------------------------

TShowPage::TShowPage() : TMakerPage("Show") {
  // The helpers make children of this group in order, until end() closes it; the hint is not
  // watched.
  NameInput = TextField("Name");
  NameHint = Hint();
  IntervalInput = NumberField("Seconds per slide", 1, 60);
  OrderChoice = ChoiceField("Order", "In order|Random");
  FitChoice = ChoiceField("Pictures", "Fit to the screen|Actual size");
  BackgroundButton = ColorButton("Background colour");
  end();
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{NameInput, IntervalInput, OrderChoice, FitChoice,
                                                         BackgroundButton})
    Watch(w);
}

// Fixed widths in rows; the fit choice gets at most 200, less on a narrow page: width 440 gives
// 140.
void TShowPage::Place(int left, int top, int width) {
  NameInput->resize(left, top + kRow1, width, kFieldHeight);
  NameHint->resize(left, top + kRow1 + kFieldHeight + 1, width, 15);
  IntervalInput->resize(left, top + kRow2, 90, kFieldHeight);
  OrderChoice->resize(left + 130, top + kRow2, 150, kFieldHeight);
  FitChoice->resize(left + 300, top + kRow2, std::min(200, width - 300), kFieldHeight);
  BackgroundButton->resize(left, top + kRow3, 60, kFieldHeight);
}

// Choice index 0 stands for in order and for fit to the screen, as OnShowEdit reads them.
void TShowPage::Show(const pack::TShowProject& project) {
  const TSaverSettings& s = project.Settings;
  NameInput->value(pack::ProjectName(project).c_str());
  IntervalInput->value(static_cast<int32_t>(s.Interval));
  OrderChoice->value(s.Sequential ? 0 : 1);
  FitChoice->value(s.FitToScreen ? 0 : 1);
  ShowBackground(s.BackColor);
}

void TShowPage::ShowBackground(TColor color) {
  BackgroundButton->color(SwatchColor(color));
  BackgroundButton->redraw();
}

// ---- The caption ---------------------------------------------------------------------

TCaptionPage::TCaptionPage() : TMakerPage("Caption") {
  // The heading is made first, so it is child 0, which ShowNone and ShowSlide skip.
  Heading = new Fl_Box(0, 0, 10, 18);
  Heading->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  StyleText(Heading);
  CaptionInput = new Fl_Multiline_Input(0, 0, 10, 10);
  CaptionInput->textsize(kFontSize + 1);
  // The caption box and the font's input report every keystroke.
  CaptionInput->when(FL_WHEN_CHANGED);
  FontInput = new Fl_Input_Choice(0, 0, 10, kFieldHeight, "Font");
  FontInput->align(FL_ALIGN_TOP_LEFT);
  StyleText(FontInput);
  FontInput->textsize(kFontSize + 1);
  for (const std::string& face : CaptionFaces()) FontInput->add(MenuText(face).c_str());
  FontInput->input()->when(FL_WHEN_CHANGED);
  CaptionSizeInput = NumberField("Size", 1, 1000);
  BoldButton = StyleButton("B", FL_HELVETICA_BOLD, "Bold");
  ItalicButton = StyleButton("I", FL_HELVETICA_ITALIC, "Italic");
  UnderlineButton = StyleButton("U", FL_HELVETICA, "Underlined");
  UnderlineButton->labeltype(FL_NORMAL_LABEL);
  CaptionColorButton = ColorButton("Colour");
  PlacementChoice = ChoiceField("Place",
                                "Top left|Top centre|Top right|Bottom left|Bottom centre|Bottom right|Free position");
  CaptionXInput = NumberField("X", 0, 65535);
  CaptionYInput = NumberField("Y", 0, 65535);
  EveryLookButton = ToolButton("Use this look for every slide");
  NewCaptionsChoice = ChoiceField("Captions of pictures added", "None|Their file names|The date taken");
  // Starts at None and is not watched: the window reads it when pictures are added.
  NewCaptionsChoice->value(0);
  end();
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{CaptionInput, FontInput, CaptionSizeInput, BoldButton,
                                                         ItalicButton, UnderlineButton, CaptionColorButton,
                                                         PlacementChoice, CaptionXInput, CaptionYInput,
                                                         EveryLookButton})
    Watch(w);
}

// The font field takes at most 220 and leaves 330 for the rest of its row: width 500 gives 170.
void TCaptionPage::Place(int left, int top, int width) {
  // Its text, then its look.
  Heading->resize(left, top, width, 18);
  CaptionInput->resize(left, top + 20, width, 56);
  FontInput->resize(left, top + kLookRow, std::min(220, width - 330), kFieldHeight);
  int x = FontInput->x() + FontInput->w() + kGap;
  CaptionSizeInput->resize(x, top + kLookRow, 70, kFieldHeight);
  x += 70 + kGap;
  for (Fl_Widget* b : std::initializer_list<Fl_Widget*>{BoldButton, ItalicButton, UnderlineButton}) {
    b->resize(x, top + kLookRow, kFieldHeight, kFieldHeight);
    x += kFieldHeight + 4;
  }
  CaptionColorButton->resize(x + kGap, top + kLookRow, 60, kFieldHeight);
  PlacementChoice->resize(left, top + kPlaceRow, 160, kFieldHeight);
  CaptionXInput->resize(left + 160 + kGap, top + kPlaceRow, 80, kFieldHeight);
  CaptionYInput->resize(left + 160 + 80 + 2 * kGap, top + kPlaceRow, 80, kFieldHeight);
  NewCaptionsChoice->resize(left, top + kNewRow, 200, kFieldHeight);
  EveryLookButton->resize(left + width - 220, top + kNewRow - 2, 220, kButtonHeight);
}

// Greys out every control but the heading and the new-captions choice, which stays usable with no
// slide.
void TCaptionPage::ShowNone() {
  Heading->copy_label("No slide selected");
  CaptionInput->value("");
  for (int i = 1; i < children(); ++i)
    if (child(i) != NewCaptionsChoice) child(i)->deactivate();
}

// Enables everything, then fills the page from the look; a null text leaves the box as it is.
void TCaptionPage::ShowSlide(int index, const std::string& file, const std::string* text, const TSlideCaption& look) {
  for (int i = 1; i < children(); ++i) child(i)->activate();
  const std::string heading = "Caption of slide " + std::to_string(index + 1) + ": " + file;
  Heading->copy_label(heading.c_str());
  if (text) CaptionInput->value(ShownLines(*text).c_str());
  FontInput->value(pack::RecordText(look.Font.Name).c_str());
  CaptionSizeInput->value(static_cast<int32_t>(look.Font.Size));
  BoldButton->value((look.Font.Style & fsBold) != 0);
  ItalicButton->value((look.Font.Style & fsItalic) != 0);
  UnderlineButton->value((look.Font.Style & fsUnderline) != 0);
  CaptionColorButton->color(SwatchColor(look.Font.Color));
  CaptionColorButton->redraw();
  const int32_t position = look.Position;
  // A stored place outside 0..5 is shown as the free position; only the fixed places disable X and
  // Y.
  const bool free = position < 0 || position > 5;
  PlacementChoice->value(free ? kFreePlace : position);
  CaptionXInput->value(look.X);
  CaptionYInput->value(look.Y);
  if (!free) FreePlace(false);
}

std::string TCaptionPage::FontName() const { return FontInput->value(); }

// Style bits other than bold, italic and underline are kept.
TSlideCaption TCaptionPage::ReadLook(TSlideCaption look) {
  look.Font.Size = static_cast<int32_t>(CaptionSizeInput->value());
  uint8_t style = look.Font.Style & ~(fsBold | fsItalic | fsUnderline);
  if (BoldButton->value()) style |= fsBold;
  if (ItalicButton->value()) style |= fsItalic;
  if (UnderlineButton->value()) style |= fsUnderline;
  look.Font.Style = style;
  const int place = PlacementChoice->value();
  const bool free = place == kFreePlace;
  // A stored value outside 0..6 is kept as it came.
  const int32_t old = look.Position;
  if (!free) look.Position = place;
  else if (old >= 0 && old <= 5) look.Position = kFreePlace;
  // The X and Y spinners run from 0 to 65535, the range of the stored uint16_t.
  look.X = static_cast<uint16_t>(CaptionXInput->value());
  look.Y = static_cast<uint16_t>(CaptionYInput->value());
  FreePlace(free);
  return look;
}

// X and Y are usable only for the free position.
void TCaptionPage::FreePlace(bool free) {
  for (Fl_Widget* xy : std::initializer_list<Fl_Widget*>{CaptionXInput, CaptionYInput})
    free ? xy->activate() : xy->deactivate();
}

// ---- The effects ---------------------------------------------------------------------

TEffectsPage::TEffectsPage() : TMakerPage("Effects") {
  // Box k shows effect k + 1.
  for (int k = 0; k < kEffectCount; ++k) {
    EffectBoxes[k] = new TEffectBox(k + 1, this);
    EffectBoxes[k]->labelsize(kFontSize + 1);
  }
  EffectSample = new TEffectSample(0, 0, 10, 10);
  EffectName = new Fl_Box(0, 0, 10, 20);
  EffectName->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
  StyleText(EffectName);
  AllButton = ToolButton("All");
  NoneButton = ToolButton("None");
  end();
  for (Fl_Widget* box : EffectBoxes) Watch(box);
  Watch(AllButton);
  Watch(NoneButton);
}

// The example is at most 240 wide, less when two columns of 190 would not fit, and 3/4 as high:
// width 700 gives 240 by 180 and columns of 222. Ten boxes go down each column.
void TEffectsPage::Place(int left, int top, int width) {
  // Two columns of boxes, the example beside them.
  const int sampleW = std::min(240, width - 2 * 190 - kGap);
  const int sampleH = sampleW * 3 / 4;
  const int colW = (width - sampleW - 16) / 2;
  for (int k = 0; k < kEffectCount; ++k)
    EffectBoxes[k]->resize(left + (k / 10) * colW, top + (k % 10) * kEffectRow, colW, 22);
  const int sampleX = left + width - sampleW;
  EffectSample->resize(sampleX, top + 4, sampleW, sampleH);
  EffectName->resize(sampleX, top + 4 + sampleH + 2, sampleW, 20);
  AllButton->resize(sampleX, top + 4 + sampleH + 30, 70, kButtonHeight);
  NoneButton->resize(sampleX + 76, top + 4 + sampleH + 30, 70, kButtonHeight);
}

// Each box is set from its effect's flag.
void TEffectsPage::Show(const TSaverSettings& settings) {
  for (int k = 0; k < kEffectCount; ++k) EffectBoxes[k]->value(settings.Effects[k] != 0);
}

// The number counts from 1 into EffectNames.
void TEffectsPage::ShowEffect(int effect) {
  EffectSample->SetEffect(effect);
  EffectName->copy_label(EffectNames[effect - 1]);
}

// ---- The music -----------------------------------------------------------------------

TMusicPage::TMusicPage() : TMakerPage("Music") {
  MusicName = new Fl_Box(0, 0, 10, kFieldHeight);
  MusicName->box(FL_BORDER_BOX);
  MusicName->color(kPanel);
  MusicName->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
  MusicName->labelsize(kFontSize + 1);
  MusicChooseButton = ToolButton("Choose...");
  MusicRemoveButton = ToolButton("Remove");
  MusicPlayButton = ToolButton("Play");
  MusicOnCheck = new Fl_Check_Button(0, 0, 10, 24, "Play the music during the show");
  MusicOnCheck->labelsize(kFontSize + 1);
  Note = new Fl_Box(0, 0, 10, 40, "MP3 and WAV files play over and over; MIDI files (.mid, .rmi) play once.");
  Note->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  StyleText(Note);
  end();
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{MusicChooseButton, MusicRemoveButton, MusicPlayButton,
                                                         MusicOnCheck})
    Watch(w);
}

// The three buttons, Play, Choose and Remove, sit at the right, and the name takes the rest: width
// 600 leaves it 312.
void TMusicPage::Place(int left, int top, int width) {
  // The file and its buttons, the switch.
  constexpr int kButtonW = 88, kButtonStep = kButtonW + 8;
  MusicName->resize(left, top + 4, width - 3 * kButtonStep, kFieldHeight);
  int x = left + width - 3 * kButtonStep + 8;
  for (Fl_Button* b : {MusicPlayButton, MusicChooseButton, MusicRemoveButton}) {
    b->resize(x, top + 2, kButtonW, kButtonHeight);
    x += kButtonStep;
  }
  MusicOnCheck->resize(left, top + 48, width, 24);
  Note->resize(left, top + 84, width, 40);
}

// Without music, the remove, play and switch controls are disabled.
void TMusicPage::Show(const pack::TShowProject& project, bool playing) {
  const bool has = !project.SoundFile.empty();
  MusicName->copy_label(has ? ExtractFileName(project.SoundFile).c_str() : "No music");
  MusicName->labelcolor(has ? FL_FOREGROUND_COLOR : kHeading);
  MusicOnCheck->value(project.Settings.SoundOn != 0);
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{MusicRemoveButton, MusicPlayButton, MusicOnCheck})
    has ? w->activate() : w->deactivate();
  ShowPlaying(playing);
  MusicName->redraw();
}

void TMusicPage::ShowPlaying(bool playing) {
  MusicPlayButton->label(playing ? "Stop" : "Play");
  MusicPlayButton->redraw();
}

// ---- The title screen ----------------------------------------------------------------

TTitlePage::TTitlePage() : TMakerPage("Title screen") {
  // The saver shows it after the last slide, its ring starting again from
  // the first.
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
  end();
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{TitleCheck, DescriptionInput, UrlInput, CompanyInput,
                                                         CopyrightInput})
    Watch(w);
}

void TTitlePage::Place(int left, int top, int width) {
  const int half = (width - kGap) / 2;
  TitleCheck->resize(left, top, width, 24);
  TitleHint->resize(left + 24, top + 24, width - 24, 16);
  DescriptionInput->resize(left, top + 64, width, 74);
  UrlInput->resize(left, top + 164, width, kFieldHeight);
  CompanyInput->resize(left, top + 216, half, kFieldHeight);
  CopyrightInput->resize(left + half + kGap, top + 216, width - half - kGap, kFieldHeight);
}

// Only the description goes through ShownLines, as it is the one multi-line box; the other fields
// show their text as stored.
void TTitlePage::Show(const TSaverSettings& s) {
  TitleCheck->value(s.ShowTitle != 0);
  DescriptionInput->value(ShownLines(pack::RecordText(s.Description)).c_str());
  UrlInput->value(pack::RecordText(s.Url).c_str());
  CompanyInput->value(pack::RecordText(s.Company).c_str());
  CopyrightInput->value(pack::RecordText(s.Copyright).c_str());
}

}  // namespace show::maker
