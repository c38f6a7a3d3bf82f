// showmaker's window: the slides of a show in a list, and beside them the
// pages of what the show does: its settings, the selected slide's caption
// and its look, the effects, the music and the title screen. It keeps the
// show in a description file (with an autosave beside it until it is saved)
// and builds it into a folder on a worker thread while it goes on
// answering. The window resizes; its layout is computed in one place.
#pragma once

#include "tools/showmaker/BuildJob.h"
#include "tools/showmaker/EffectSample.h"
#include "tools/showmaker/FileChooser.h"
#include "tools/showmaker/ShowDocument.h"
#include "tools/showmaker/ShowPreview.h"
#include "tools/showmaker/ShowUses.h"
#include "tools/showmaker/SlideStrip.h"
#include "tools/showpack/ShowProject.h"
#include "tools/showpack/ShowSystem.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Spinner.H>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Their headers bring in Xlib, whose macros clash with names of showpack's.
class Fl_Input_Choice;
class Fl_Tabs;

namespace show {
class TCdSound;
}

namespace show::maker {

// A window listing the ways to use a built show, each line to copy.
void ShowSaverUses(const TShowUses& uses);

// The answer to "save the changes?".
enum class TSaveAnswer { Save, Discard, Cancel };


class TMakerWindow : public Fl_Double_Window {
 public:
  TMakerWindow();
  ~TMakerWindow() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

  // The system's dialogs, replaced by the tests: a chooser returns the
  // paths picked (none when cancelled); the question on unsaved changes.
  std::function<std::vector<std::string>(const TChooserRequest& request)> Choose;
  std::function<TSaveAnswer(const std::string& question)> AskSave;
  // A question answered yes or no (restoring an autosave).
  std::function<bool(const std::string& question)> AskYesNo;
  // Tells how a built show is made the screen saver.
  std::function<void(const TShowUses& uses)> ShowUses;
  // The programs a built show links to; empty: those beside this program.
  std::string Saver, Uninstaller;
  // Whether a build also writes the show's setup program (NAME-setup.exe):
  // on Windows, where the programs it carries lie beside this one.
  bool MakeSetup = pack::ShowCopiesPrograms;

  // Asks the chooser for a kind of file, opening where it should and
  // offering the show's file name to save as; the paths picked.
  std::vector<std::string> Ask(TChoose kind);

  // What the buttons do. Each reports an error in the status line and
  // returns false.
  bool OpenFile(const std::string& path);
  bool SaveTo(const std::string& path);
  bool Save();  // to the file it came from, else as Save As
  bool SaveAs();
  void AddPictures(const std::vector<std::string>& paths);
  void AddFolder(const std::string& folder);
  // Files and folders (each giving its pictures, as AddFolder), in order.
  void AddPaths(const std::vector<std::string>& paths);
  void RemoveSelected();
  void MoveSelected(int by);
  void Sort(pack::TSortBy by);
  void Select(int index);  // from 0; -1: none
  int Selected() const { return Slides->Selected(); }
  void SetBackground(TColor color);
  // The selected slide's caption look, from the caption page's controls
  // (font, size, style, colour, placement); with `every`, every slide's.
  void ApplyCaptionLook(bool every = false);
  void SetCaptionColor(TColor color);
  // The effects page's boxes into the show; All and None.
  void SetEveryEffect(bool on);
  // The show's music (empty: none); refused kinds are reported.
  bool SetMusic(const std::string& path);
  // Plays the music as the show will, or stops it.
  void PlayMusic(bool play);
  bool PlayingMusic() const { return playing_; }
  // Writes the autosave now when there are unsaved changes.
  void Autosave();
  // Where the changes of this show are kept until it is saved: beside its
  // description as ".NAME.json.autosave", or in the user's data folder
  // while it has none.
  std::string AutosavePath() const;
  // Offers the changes kept by an autosave newer than the description (for
  // a show without one, those of the last unsaved show). OpenFile offers
  // them by itself.
  void OfferAutosave();
  bool StartBuild(const std::string& folder);
  // Build Show...: asks for the folder and builds there. A folder the
  // chooser made as its name was typed goes again, while still empty, when
  // the build is refused, fails or is cancelled.
  void ChooseAndBuild();
  // Plays the show as it stands full screen with the saver; the window
  // comes back when the saver ends. False when a play is under way.
  bool PlayFullScreen();
  bool Playing() const;
  // Shows effect k (1 to 20) in the live example.
  void ShowEffect(int effect);
  void CancelBuild();
  bool Building() const;
  // Asks about unsaved changes (and ends a build); true when the window
  // may close.
  bool RequestClose();

  const pack::TShowProject& Project() const { return doc_.Project(); }
  const TShowDocument& Document() const { return doc_; }
  const std::string& FilePath() const { return doc_.Path(); }
  bool Modified() const { return doc_.Modified(); }
  // The status line: the last message, and whether it tells of an error.
  const std::string& Message() const { return message_; }
  bool MessageIsError() const { return error_; }

  // The controls, for the tests to type into.
  TSlideStrip* Slides;
  Fl_Tabs* Pages;
  Fl_Group *ShowPage, *CaptionPage, *EffectsPage, *MusicPage, *TitlePage;
  Fl_Multiline_Input* CaptionInput;
  Fl_Input_Choice* FontInput;
  Fl_Spinner* CaptionSizeInput;
  Fl_Button *BoldButton, *ItalicButton, *UnderlineButton;
  Fl_Button* CaptionColorButton;
  Fl_Choice* PlacementChoice;
  Fl_Spinner *CaptionXInput, *CaptionYInput;
  Fl_Button* EveryLookButton;
  Fl_Choice* NewCaptionsChoice;  // none, file name, date taken
  Fl_Check_Button* EffectBoxes[20];
  TEffectSample* EffectSample;  // the live example of the effect pointed at
  Fl_Box* EffectName;
  Fl_Box* MusicName;
  Fl_Button *MusicChooseButton = nullptr, *MusicRemoveButton = nullptr, *MusicPlayButton = nullptr;
  Fl_Check_Button* MusicOnCheck;
  Fl_Input* NameInput;
  Fl_Spinner* IntervalInput;
  Fl_Choice* OrderChoice;
  Fl_Choice* FitChoice;
  Fl_Button* BackgroundButton;
  Fl_Check_Button* TitleCheck;
  Fl_Box* NameHint;   // how the title screen shows the name
  Fl_Box* TitleHint;  // where the title screen comes and what it shows
  Fl_Multiline_Input* DescriptionInput;
  Fl_Input* UrlInput;
  Fl_Input* CompanyInput;
  Fl_Input* CopyrightInput;
  Fl_Button* BuildButton;
  Fl_Button* PlayButton;  // play full screen
  TShowPreview* Preview;
  Fl_Button* CancelButton;
  Fl_Progress* ProgressBar;
  // Beside a text refused for its letters: takes the text offered in
  // Latin letters (hidden while there is no offer).
  Fl_Button* LettersButton;

 private:
  void ShowProject();     // every control from the project
  void ShowSlides();      // the list, keeping the selection
  void ShowSelection();   // the caption page of the selected slide
  void ShowMusic();
  void Layout();          // every control's place for the window's size
  void ShowTitle();       // the window's caption: file name and a mark when changed
  void Changed();
  void Report(const std::string& text, bool error);
  // A text of a box refused (a message of the core): reported in the
  // window's words, the box marked while it holds what the show does not,
  // and its text in Latin letters offered where it has them.
  void Refuse(Fl_Input* box, const std::string& text, const std::string& message);
  void Accept(Fl_Input* box);  // the box's text is the show's again
  void TakeOfferedLetters();
  // The caption box's refused text goes, said in the status line.
  void DropRefusedCaption();
  void ShowNameHint();
  // A text control's value into a field of the record; refused texts are
  // reported and leave the record as it was.
  void PutField(Fl_Input* input, char* field, size_t size, const char* what);
  void OnFieldChanged(Fl_Widget* w);
  void OnEffectChanged(Fl_Widget* w);
  static void AutosaveCb(void* window);
  void RemoveAutosave();
  void PollBuild();
  void FinishBuild();
  std::string Folder() const;  // of the description, ending with '/'; empty when unsaved

  TShowDocument doc_;
  std::string message_;
  bool error_ = false;
  bool playing_ = false;
  std::unique_ptr<TCdSound> music_;
  Fl_Box* status_;
  Fl_Box* slidesHeading_;
  Fl_Group *slidesCard_, *previewCard_;
  std::unique_ptr<TFullScreenPlay> play_;
  std::string samplePair_;  // the slides the effect example shows
  Fl_Button *removeButton_, *upButton_, *downButton_;
  Fl_Widget* sortButton_;
  Fl_Button *openButton_, *saveButton_, *saveAsButton_, *addButton_, *folderButton_;
  Fl_Box* captionHeading_;
  Fl_Button *allEffects_, *noEffects_;
  Fl_Box* musicNote_;
  std::unique_ptr<TBuildJob> job_;
  std::string buildFolder_;  // where job_ builds
  TChooserFolders folders_;
  // The folder the build chooser made (see ChooseAndBuild); empty: none.
  std::string madeFolder_;
  void RemoveMadeFolder();
  // The caption box holds a text refused for this slide (-1: none); the
  // box refused for its letters, and what the letters button puts there.
  int refusedCaption_ = -1;
  Fl_Input* offerBox_ = nullptr;
  std::string offer_;
};

}  // namespace show::maker
