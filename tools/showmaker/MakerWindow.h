// showmaker's window: the slides of a show in a panel, and beside them the
// preview and the pages of what the show does (MakerPages.h), the status
// line below. The show itself is a TShowDocument; the window shows it,
// turns the pages' edits into its changes, keeps its autosave on a timer,
// and builds it into a folder on a worker thread while it goes on
// answering. The window places the regions; each places its controls.
#pragma once

#include "tools/showmaker/BuildJob.h"
#include "tools/showmaker/FileChooser.h"
#include "tools/showmaker/MakerDialogs.h"
#include "tools/showmaker/MakerPages.h"
#include "tools/showmaker/MakerPanels.h"
#include "tools/showmaker/ShowDocument.h"
#include "tools/showmaker/ShowPreview.h"
#include "tools/showmaker/ShowUses.h"
#include "tools/showpack/ShowProject.h"
#include "tools/showpack/ShowSystem.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Fl_Tabs;

namespace show {
class TCdSound;
}

namespace show::maker {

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
  int Selected() const { return SlidePanel->Strip->Selected(); }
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
  // See TShowDocument::AutosavePath.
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

  // The regions, for the tests to reach their controls.
  TSlidePanel* SlidePanel;
  TShowPreview* Preview;
  Fl_Tabs* Pages;
  TShowPage* ShowPage;
  TCaptionPage* CaptionPage;
  TEffectsPage* EffectsPage;
  TMusicPage* MusicPage;
  TTitlePage* TitlePage;
  TStatusBar* StatusBar;
  Fl_Button* BuildButton;
  Fl_Button* PlayButton;  // play full screen

 private:
  void MakeToolbar();
  void MakeSlides();
  void MakePages();
  void Wire();            // the regions' callbacks into the window
  void ShowProject();     // every control from the project
  void ShowSlides();      // the list, keeping the selection
  void ShowSelection();   // the caption page of the selected slide
  void Layout();          // every region's place for the window's size
  void ShowTitle();       // the window's caption: file name and a mark when changed
  void Changed();         // the document changed: the window follows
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
  // Each page's edits.
  void OnShowEdit(Fl_Widget* w);
  void OnCaptionEdit(Fl_Widget* w);
  void OnCaptionText();
  void OnEffectsEdit(Fl_Widget* w);
  void OnMusicEdit(Fl_Widget* w);
  void OnTitleEdit(Fl_Widget* w);
  void OnSlideAction(TSlideAction action);
  static void AutosaveCb(void* window);
  void RemoveAutosave();
  void PollBuild();
  void FinishBuild();
  void ReportBuilt(const std::vector<std::string>& written);
  std::string Folder() const;  // of the description, ending with '/'; empty when unsaved

  TShowDocument doc_;
  std::string message_;
  bool error_ = false;
  bool playing_ = false;
  std::unique_ptr<TCdSound> music_;
  Fl_Group* previewCard_;
  std::unique_ptr<TFullScreenPlay> play_;
  std::string samplePair_;  // the slides the effect example shows
  std::vector<Fl_Button*> toolbar_;  // the file's and the pictures' buttons, in order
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
