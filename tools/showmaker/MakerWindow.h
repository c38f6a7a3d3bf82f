// showmaker's window: the slides of a show in a list with the caption of the
// one selected, the show's settings and title screen beside them, and the
// description file it is kept in. The show is built into a folder on a
// worker thread while the window goes on answering.
#pragma once

#include "tools/showpack/ShowProject.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Spinner.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace show::maker {

// What a file chooser is asked for.
enum class TChoose { Pictures, Folder, OpenDescription, SaveDescription, BuildFolder };

// The answer to "save the changes?".
enum class TSaveAnswer { Save, Discard, Cancel };

// The files of a drop from a file manager: its text is a URI list
// ("file:///home/me/a%20b.jpg", one a line, '#' lines comments) or, from
// some programs, plain paths. Other schemes are left out.
std::vector<std::string> DroppedFiles(const std::string& text);

// The slide list: Ctrl+Up and Ctrl+Down move the selected slide, Delete
// removes it, and files dropped on it are added.
class TSlideList : public Fl_Hold_Browser {
 public:
  TSlideList(int x, int y, int w, int h);
  int handle(int event) override;
  std::function<void(int by)> OnMove;
  std::function<void()> OnRemove;
  std::function<void(const std::vector<std::string>& files)> OnDrop;
};

class TMakerWindow : public Fl_Double_Window {
 public:
  TMakerWindow();
  ~TMakerWindow() override;
  int handle(int event) override;

  // The system's dialogs, replaced by the tests: a chooser returns the
  // paths picked (none when cancelled); the question on unsaved changes.
  std::function<std::vector<std::string>(TChoose kind)> Choose;
  std::function<TSaveAnswer(const std::string& question)> AskSave;
  // The programs a built show links to; empty: those beside this program.
  std::string Saver, Uninstaller;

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
  int Selected() const { return SlideList->value() - 1; }
  void SetBackground(TColor color);
  bool StartBuild(const std::string& folder);
  void CancelBuild();
  bool Building() const;
  // Asks about unsaved changes (and ends a build); true when the window
  // may close.
  bool RequestClose();

  const pack::TShowProject& Project() const { return project_; }
  const std::string& FilePath() const { return path_; }
  bool Modified() const { return modified_; }
  // The status line: the last message, and whether it tells of an error.
  const std::string& Message() const { return message_; }
  bool MessageIsError() const { return error_; }

  // The controls, for the tests to type into.
  TSlideList* SlideList;
  Fl_Multiline_Input* CaptionInput;
  Fl_Input* NameInput;
  Fl_Spinner* IntervalInput;
  Fl_Choice* OrderChoice;
  Fl_Choice* FitChoice;
  Fl_Button* BackgroundButton;
  Fl_Check_Button* TitleCheck;
  Fl_Multiline_Input* DescriptionInput;
  Fl_Input* UrlInput;
  Fl_Input* CompanyInput;
  Fl_Input* CopyrightInput;
  Fl_Button* BuildButton;
  Fl_Button* CancelButton;
  Fl_Progress* ProgressBar;

 private:
  struct TBuildJob;

  void ShowProject();     // every control from the project
  void ShowSlides();      // the list, keeping the selection
  void ShowSelection();   // the caption box of the selected slide
  void ShowTitle();       // the window's caption: file name and a mark when changed
  void Changed();
  void Report(const std::string& text, bool error);
  // A text control's value into a field of the record; refused texts are
  // reported and leave the record as it was.
  void PutField(Fl_Input* input, char* field, size_t size, const char* what);
  void OnFieldChanged(Fl_Widget* w);
  void PollBuild();
  static void PollBuildCb(void* window);
  void FinishBuild();
  std::string Folder() const;  // of the description, ending with '/'; empty when unsaved

  pack::TShowProject project_;
  std::string path_;
  bool modified_ = false;
  std::string message_;
  bool error_ = false;
  Fl_Box* status_;
  Fl_Box* slidesHeading_;
  std::unique_ptr<TBuildJob> job_;
};

}  // namespace show::maker
