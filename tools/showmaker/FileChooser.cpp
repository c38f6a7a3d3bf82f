#include "tools/showmaker/FileChooser.h"

#include "tools/showmaker/MakerSystem.h"
#include "tools/showpack/ShowSystem.h"

// Fl.H first: it defines WIN32, by which the chooser's header takes the
// system's dialogs on Windows.
#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <chrono>
#include <cstring>

namespace show::maker {

namespace {

namespace fs = std::filesystem;

// The picture kinds showpack reads, for the file chooser's filter.
const char* const kPictureFilter =
    "Pictures\t*.{jpg,jpeg,jpe,png,bmp,gif,tif,tiff,webp,heic,heif,hif,JPG,JPEG,PNG,BMP,GIF,TIF,TIFF,WEBP,HEIC}\n"
    "All files\t*";
// The kinds of music the saver plays.
const char* const kMusicFilter = "Music\t*.{mp3,wav,mid,rmi,MP3,WAV,MID,RMI}";

// Which of the remembered folders a kind shares.
int Slot(TChoose kind) {
  switch (kind) {
    case TChoose::Pictures:
    case TChoose::Folder: return 0;
    case TChoose::OpenDescription:
    case TChoose::SaveDescription: return 1;
    case TChoose::BuildFolder: return 2;
    case TChoose::Music: return 3;
  }
  return 0;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(pack::PathOf(path), ec);
}

// The folder a path lies in, without a separator at its end.
std::string Parent(const std::string& path) {
  return pack::Utf8Of(fs::absolute(pack::PathOf(path)).lexically_normal().parent_path());
}

}  // namespace

TChooserRequest TChooserFolders::Request(TChoose kind, const std::string& showFolder,
                                         const std::string& showFile) const {
  TChooserRequest r;
  r.Kind = kind;
  const std::string& last = last_[Slot(kind)];
  // What is saved goes beside the show first; what is picked where the
  // user picked last.
  const bool beside = kind == TChoose::SaveDescription || kind == TChoose::BuildFolder;
  for (const std::string& folder : beside ? std::vector<std::string>{showFolder, last, UserPicturesFolder()}
                                          : std::vector<std::string>{last, showFolder, UserPicturesFolder()})
    if (IsFolder(folder)) {
      r.Folder = folder;
      break;
    }
  // "/home/me/shows/" as "/home/me/shows"; a root as it is.
  while (r.Folder.size() > 1 && (r.Folder.back() == '/' || r.Folder.back() == '\\') &&
         !(r.Folder.size() == 3 && r.Folder[1] == ':'))
    r.Folder.pop_back();
  if (kind == TChoose::SaveDescription) r.Name = showFile;
  return r;
}

void TChooserFolders::Remember(TChoose kind, const std::vector<std::string>& picked) {
  // A folder picked (to add its pictures, to build into) was the one the
  // user went into; the next chooser opens where it lies.
  if (!picked.empty()) last_[Slot(kind)] = Parent(picked[0]);
}

std::string DescriptionFileName(const std::string& showName) {
  std::string name = showName;
  for (char& c : name)
    if (std::strchr("/\\:*?\"<>|", c)) c = '-';
  return name + ".json";
}

void SetUpChooser(Fl_Native_File_Chooser& chooser, const TChooserRequest& request) {
  switch (request.Kind) {
    case TChoose::Pictures:
      chooser.type(Fl_Native_File_Chooser::BROWSE_MULTI_FILE);
      chooser.title("Add pictures");
      chooser.filter(kPictureFilter);
      break;
    case TChoose::Folder:
      chooser.type(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
      chooser.title("Add every picture of a folder");
      break;
    case TChoose::OpenDescription:
      chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
      chooser.title("Open a show");
      chooser.filter("Show descriptions\t*.json\nAll files\t*");
      break;
    case TChoose::SaveDescription:
      chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
      chooser.title("Save the show as");
      chooser.filter("Show descriptions\t*.json");
      chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::USE_FILTER_EXT);
      break;
    case TChoose::BuildFolder:
      chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_DIRECTORY);
      chooser.title("Build the show into the folder");
      break;
    case TChoose::Music:
      chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
      chooser.title("Music for the show");
      chooser.filter(kMusicFilter);
      break;
  }
  if (!request.Folder.empty()) chooser.directory(request.Folder.c_str());
  // The name alone: the chooser opens in the folder given.
  if (!request.Name.empty()) chooser.preset_file(request.Name.c_str());
}

std::vector<std::string> NativeChoose(const TChooserRequest& request) {
  Fl_Native_File_Chooser chooser;
  SetUpChooser(chooser, request);
  std::vector<std::string> out;
  if (chooser.show() != 0) return out;
  for (int i = 0; i < chooser.count(); ++i)
    if (const char* name = chooser.filename(i); name && *name) out.emplace_back(name);
  return out;
}

bool FolderMadeSince(const std::string& folder, fs::file_time_type since) {
  std::error_code ec;
  const fs::path path = pack::PathOf(folder);
  if (!fs::is_directory(path, ec) || !fs::is_empty(path, ec) || ec) return false;
  const fs::file_time_type made = fs::last_write_time(path, ec);
  // The file system stamps with a coarser clock than the one read before
  // the chooser opened: a folder made at once may seem a little older.
  return !ec && made >= since - std::chrono::seconds(1);
}

}  // namespace show::maker
