// The system's file chooser as showmaker asks for it: what it is asked for,
// the folder it opens in and the name it offers. The window asks through a
// seam (TMakerWindow::Choose) that the tests replace; what the real chooser
// is given is set up here, on FLTK's chooser object, where a test can read
// it back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Fl_Native_File_Chooser;

namespace show::maker {

// What a file chooser is asked for.
enum class TChoose { Pictures, Folder, OpenDescription, SaveDescription, BuildFolder, Music };

struct TChooserRequest {
  TChoose Kind = TChoose::Pictures;
  // The folder it opens in (an existing one); empty: the chooser's own
  // choice.
  std::string Folder;
  // The file name it offers (Save As); empty: none.
  std::string Name;
};

// Where the choosers open. Without a folder, the desktop's chooser opens in
// its list of recent files, where a folder name typed in full is made but
// not given back (GTK 2 in FLTK 1.3: the chooser answers as if cancelled).
// So every chooser gets one: the folder used last for its kind of file, the
// show's own folder, else the user's pictures folder, else home.
class TChooserFolders {
 public:
  // showFolder: the folder of the show's description (empty while it has
  // none); showFile: the description's file name, or the name to offer
  // for a show never saved (without ".json").
  TChooserRequest Request(TChoose kind, const std::string& showFolder, const std::string& showFile) const;
  // What a chooser of this kind gave: the next one opens beside it.
  void Remember(TChoose kind, const std::vector<std::string>& picked);

 private:
  std::string last_[4];  // pictures and their folders, descriptions, builds, music
};

// The file name offered for a show of this name: the characters a file
// name cannot hold ('/', '\', ':', '*', '?', '"', '<', '>', '|') as '-',
// and ".json" after it.
std::string DescriptionFileName(const std::string& showName);

// The FLTK chooser set up for a request: its type, title, filter, options,
// the folder it opens in and the name it offers.
void SetUpChooser(Fl_Native_File_Chooser& chooser, const TChooserRequest& request);

// Runs the system's chooser: the paths picked, none when cancelled.
std::vector<std::string> NativeChoose(const TChooserRequest& request);

// Whether `folder` is an empty folder made at `since` or later: one that a
// chooser made as the user typed its name.
bool FolderMadeSince(const std::string& folder, std::filesystem::file_time_type since);

}  // namespace show::maker
