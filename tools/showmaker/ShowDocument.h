// The show being made, without the window: the project, the description
// file it came from, whether it has changes not yet saved, the autosave
// that keeps them meanwhile, and the edits of its slides and music. The
// window shows it and sends edits back; every edit that changes the show
// calls Changed(), which tells OnChanged.
#pragma once

#include "tools/showpack/ShowFolder.h"
#include "tools/showpack/ShowProject.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace show::maker {

// Where the captions of pictures added come from.
enum class TNewCaptions { NoCaptions = 0, FileName = 1, DateTaken = 2 };

// What AddPictures did: the count added, the core's refusal that stopped
// it (a sentence; empty: none) and a sentence on the pictures left out for
// want of room (empty: none).
struct TAddedPictures {
  size_t Added = 0;
  std::string Refusal;
  std::string LeftOut;
};

class TShowDocument {
 public:
  TShowDocument();

  const pack::TShowProject& Project() const { return project_; }
  // The record's settings, to change in place; Changed() follows.
  TSaverSettings& Settings() { return project_.Settings; }
  // The description's path; empty while the show was never saved.
  const std::string& Path() const { return path_; }
  bool Modified() const { return modified_; }
  // The folder of the description, ending with a separator; empty when
  // unsaved.
  std::string Folder() const;
  // The file's name, else the show's: how questions name the show.
  std::string Title() const;

  // Marks the show changed and the autosave due; tells OnChanged.
  void Changed();
  std::function<void()> OnChanged;

  // Opens a description (raises EShowPack; the show stays as it was).
  void Open(const std::string& path);
  // Saves to path (raises EShowPack); the autosave goes.
  void SaveTo(const std::string& path);

  // Where the changes of this show are kept until it is saved: beside its
  // description as ".NAME.json.autosave", or in the user's data folder
  // while it has none; empty when there is no such folder.
  std::string AutosavePath() const;
  bool AutosaveDue() const { return autosaveDue_; }
  // Writes the autosave when changes are due; the error sentence, else "".
  std::string WriteAutosave();
  void RemoveAutosave();
  // An autosave newer than the description (any, for a show without one):
  // its path; an older one is removed. Empty: none to offer.
  std::string KeptChanges();
  // Takes the kept changes as the show (raises EShowPack) and marks it
  // changed.
  void RestoreKept(const std::string& path);

  // Adds pictures at the end, each with the caption `captions` gives; the
  // pictures past the room of a show are counted, not added (one alone is
  // refused by its name).
  TAddedPictures AddPictures(const std::vector<std::string>& paths, TNewCaptions captions);
  // Files and folders (each giving its pictures in showpack's order), as
  // one list of pictures; notes on the folders go to notes. Raises
  // EShowPack naming the folder.
  static std::vector<std::string> PicturesIn(const std::vector<std::string>& paths, std::vector<std::string>& notes);
  // Sorts the slides; the index where the selected picture went (-1: none
  // selected). False when there is nothing to sort.
  bool Sort(pack::TSortBy by, int& selected);
  void Remove(size_t index);
  void Move(size_t from, size_t to);
  // The show's music (empty: none); raises EShowPack for refused kinds.
  void SetMusic(const std::string& path);

  // A slide's caption text (raises EShowPack when the show cannot hold its
  // letters; the slide keeps its text), its look, every slide's look.
  void SetCaptionText(size_t index, const std::string& utf8);
  void SetCaptionLook(size_t index, const TSlideCaption& look);
  void SetEveryCaptionLook(const TSlideCaption& look);
  // A text field of the settings record (raises EShowPack naming `what`
  // when it cannot hold the text; the record stays as it was).
  void PutText(char* field, size_t size, const std::string& utf8, const char* what);

 private:
  pack::TShowProject project_;
  std::string path_;
  bool modified_ = false;
  bool autosaveDue_ = false;
};

}  // namespace show::maker
