// `showpack build`: a ready show in a folder from its description.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowFolder.h"
#include "tools/showpack/ShowPhotos.h"
#include "tools/showpack/ShowProgress.h"

namespace show::pack {

struct TBuildOptions {
  std::string Description;  // the JSON file, or (with FromFolder) a folder or pattern of pictures
  bool FromFolder = false;  // Description names pictures: a show of them with every effect
  std::string Name;         // with FromFolder: the show's name; empty: the folder's name
  TSortBy Sort = TSortBy::Name;                   // with FromFolder
  TCaptionFrom Captions = TCaptionFrom::NoCaptions;     // with FromFolder
  TPhotoOptions Photos;     // largest size and JPEG quality of the stored pictures
  std::string OutDir;       // created when missing
  std::string Saver;        // the showsaver program; empty: next to this tool
  std::string Uninstaller;  // the showuninst program; empty: next to this tool
  // Which programs go beside the show's files: both (a show to keep), the
  // saver alone (a show played once from a temporary folder), or neither (a
  // show run by the caller's own engine). Setup and Register need both.
  enum class TPrograms { Both, SaverOnly, ShowOnly };
  TPrograms Programs = TPrograms::Both;
  bool Register = false;    // write the show's uninstall entry
  // Also write NAME-setup.exe beside the show: one file that installs it on
  // Windows (tools/showsetup).
  bool Setup = false;
  // With Setup: the folder of a Windows build's showsetup.exe (the setup's
  // stub) and, for a show made on Linux, showsaver.scr and showuninst.exe.
  // Empty: beside this tool on Windows, the package's share/showsaver/windows
  // on Linux.
  std::string WindowsPrograms;
  // Receives the progress bar (a terminal); none when null.
  std::ostream* Progress = nullptr;
  TTerminalLine Terminal;   // how the progress bar is drawn there
  // A plan already read and checked (a show being edited in a window):
  // built in place of Description's.
  const TShowPlan* Plan = nullptr;
  // Told before each picture (its number from 1, the count, the bytes read
  // of all the pictures' and their total, the picture's file) and once at
  // the end of the pictures with number = count + 1. Called on the
  // building thread.
  std::function<void(size_t number, size_t count, uint64_t bytesDone, uint64_t bytesTotal, const std::string& file)>
      OnPicture;
  // When set, the build stops between two pictures once it holds true, as
  // after an error: nothing is left behind and EShowPack says it was
  // cancelled.
  const std::atomic<bool>* Cancel = nullptr;
  // Receives the plan's notes, each as a line "showpack: NOTE", once the
  // inputs are checked; none when null.
  std::ostream* Notes = nullptr;
};

// The folder of the running tool, ending with a separator; empty when the
// system does not tell.
std::string OwnFolder();

// Whether the saver plays a sound of this extension (".mp3", ".wav", ".mid",
// ".rmi", any case): it picks its player by the extension alone and stays
// silent for any other.
bool SaverPlaysSound(const std::string& ext);

// Builds the show: NAME.epc, NAME.epi, the sound as NAME plus its extension,
// NAME.scr and showuninst: links to the saver and the uninstaller on Linux,
// copies of them on Windows (NAME.scr and showuninst.exe).
// Every file is written under a temporary name in the folder first and
// renamed into place only when all of them are complete; on any error the
// temporary files (and a folder this call created) are removed and the
// folder is as it was. With Setup, NAME-setup.exe is written last, from the
// show in place; when that write fails the show stays and the error says so.
// Returns the paths written. Raises EShowPack.
std::vector<std::string> BuildShow(const TBuildOptions& options);

// The description BuildShow uses for a folder or pattern of pictures.
Json FolderDescription(const TBuildOptions& options);

// Makes an interrupt during a build (Ctrl+C; on Linux SIGINT, SIGTERM and
// SIGHUP) remove the build's temporary files before the program ends. For
// the program's entry.
void RemoveTempFilesOnSignals();

}  // namespace show::pack
