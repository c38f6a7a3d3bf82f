// The pages of what a show does, one group each: its settings, the
// selected slide's caption and its look, the effects, the music and the
// title screen. Each page places its controls in its own resize() and
// tells of every edit through its one callback, OnEdit(the control); the
// window turns the edit into a change of the show.
#pragma once

#include "tools/showpack/ShowProject.h"

#include "showsaver/showfiles/EffectNames.h"
#include "tools/showmaker/EffectSample.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Spinner.H>

#include <functional>
#include <string>

// Its header brings in Xlib.
class Fl_Input_Choice;

namespace show::maker {

// What the pages share: the edit callback, and a resize() that places the
// controls in the page's own frame rather than stretching them.
class TMakerPage : public Fl_Group {
 public:
  explicit TMakerPage(const char* label);
  std::function<void(Fl_Widget* control)> OnEdit;
  void resize(int x, int y, int w, int h) override;

 protected:
  // Makes the control tell OnEdit of its edits.
  void Watch(Fl_Widget* control);
  // Places the controls: (left, top) is where they start, width what they
  // may take.
  virtual void Place(int left, int top, int width) = 0;
};

class TShowPage : public TMakerPage {
 public:
  TShowPage();
  void Show(const pack::TShowProject& project);
  void ShowBackground(TColor color);

  Fl_Input* NameInput;
  Fl_Box* NameHint;  // how the title screen shows the name
  Fl_Spinner* IntervalInput;
  Fl_Choice* OrderChoice;
  Fl_Choice* FitChoice;
  Fl_Button* BackgroundButton;

 protected:
  void Place(int left, int top, int width) override;
};

class TCaptionPage : public TMakerPage {
 public:
  TCaptionPage();
  // No slide is selected: the page is empty and its look switched off.
  void ShowNone();
  // Slide `index` (from 0) of the picture `file`; the text unless the box
  // holds what was typed for it.
  void ShowSlide(int index, const std::string& file, const std::string* text, const TSlideCaption& look);
  // The look's style, size, placement and place as the controls give them
  // (the font's name is the caller's: the core may refuse it).
  TSlideCaption ReadLook(TSlideCaption look);
  std::string FontName() const;

  Fl_Box* Heading;
  Fl_Multiline_Input* CaptionInput;
  Fl_Input_Choice* FontInput;
  Fl_Spinner* CaptionSizeInput;
  Fl_Button *BoldButton, *ItalicButton, *UnderlineButton;
  Fl_Button* CaptionColorButton;
  Fl_Choice* PlacementChoice;
  Fl_Spinner *CaptionXInput, *CaptionYInput;
  Fl_Button* EveryLookButton;
  Fl_Choice* NewCaptionsChoice;  // none, file name, date taken

 protected:
  void Place(int left, int top, int width) override;

 private:
  void FreePlace(bool free);
};

class TEffectsPage : public TMakerPage {
 public:
  TEffectsPage();
  void Show(const TSaverSettings& settings);
  // Effect k (1 to 20) in the live example.
  void ShowEffect(int effect);
  // A box pointed at: its effect (1 to 20).
  std::function<void(int effect)> OnPoint;

  Fl_Check_Button* EffectBoxes[kEffectCount];
  TEffectSample* EffectSample;  // the live example of the effect pointed at
  Fl_Box* EffectName;
  Fl_Button *AllButton, *NoneButton;

 protected:
  void Place(int left, int top, int width) override;
};

class TMusicPage : public TMakerPage {
 public:
  TMusicPage();
  void Show(const pack::TShowProject& project, bool playing);
  void ShowPlaying(bool playing);

  Fl_Box* MusicName;
  Fl_Button *MusicChooseButton, *MusicRemoveButton, *MusicPlayButton;
  Fl_Check_Button* MusicOnCheck;
  Fl_Box* Note;

 protected:
  void Place(int left, int top, int width) override;
};

class TTitlePage : public TMakerPage {
 public:
  TTitlePage();
  void Show(const TSaverSettings& settings);

  Fl_Check_Button* TitleCheck;
  Fl_Box* TitleHint;  // where the title screen comes and what it shows
  Fl_Multiline_Input* DescriptionInput;
  Fl_Input* UrlInput;
  Fl_Input* CompanyInput;
  Fl_Input* CopyrightInput;

 protected:
  void Place(int left, int top, int width) override;
};

}  // namespace show::maker
