#include "tools/showmaker/ShowDocument.h"

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "tools/showpack/ShowSystem.h"

#include <algorithm>
#include <filesystem>

namespace show::maker {

using pack::EShowPack;

namespace {

// The caption a picture brings when it is added.
std::string AddedCaption(TNewCaptions from, const std::string& path) {
  if (from == TNewCaptions::FileName) {
    const std::string name = ExtractFileName(path);
    return pack::CaptionText(name.substr(0, name.rfind('.')), 255);
  }
  if (from == TNewCaptions::DateTaken) {
    // "YYYY:MM:DD HH:MM:SS" as "YYYY-MM-DD".
    std::string day = pack::TimeTaken(path).substr(0, 10);
    std::replace(day.begin(), day.end(), ':', '-');
    return day;
  }
  return "";
}

}  // namespace

TShowDocument::TShowDocument() : project_(pack::NewProject("My show")) {}

std::string TShowDocument::Folder() const {
  return path_.empty() ? "" : ExtractFilePath(ExpandFileName(path_));
}

std::string TShowDocument::Title() const {
  return path_.empty() ? pack::ProjectName(project_) : ExtractFileName(path_);
}

void TShowDocument::Changed() {
  modified_ = true;
  autosaveDue_ = true;
  if (OnChanged) OnChanged();
}

void TShowDocument::Open(const std::string& path) {
  project_ = pack::LoadProject(path);
  path_ = path;
  modified_ = false;
  autosaveDue_ = false;
}

void TShowDocument::SaveTo(const std::string& path) {
  pack::SaveProject(project_, path);
  // The changes are in the description now: the autosave of where they
  // came from goes.
  RemoveAutosave();
  path_ = path;
  modified_ = false;
}

// ---- The autosave ------------------------------------------------------------------------

std::string TShowDocument::AutosavePath() const {
  if (!path_.empty()) return Folder() + "." + ExtractFileName(path_) + ".autosave";
  const std::string data = UserDataFolder();
  return data.empty() ? "" : data + "/showmaker/Untitled.json.autosave";
}

std::string TShowDocument::WriteAutosave() {
  if (!modified_ || !autosaveDue_) return "";
  const std::string path = AutosavePath();
  if (path.empty()) return "";
  // The description as it would be saved, its paths relative to where the
  // show's own description lies; written whole or not at all, so that a
  // crash while writing leaves the one before.
  const std::string text = pack::ProjectDescription(project_, Folder()).dump(2) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(pack::PathOf(ExtractFilePath(path)), ec);
  if (const int err = WriteFileAtomic(path, text.data(), text.size()))
    return "Cannot keep the changes in " + path + ": " + SysErrorMessage(err) + ".";
  autosaveDue_ = false;
  return "";
}

void TShowDocument::RemoveAutosave() {
  autosaveDue_ = false;
  const std::string path = AutosavePath();
  if (!path.empty()) RemoveFile(path);
}

std::string TShowDocument::KeptChanges() {
  const std::string path = AutosavePath();
  std::error_code ec;
  const auto kept = std::filesystem::last_write_time(pack::PathOf(path), ec);
  if (path.empty() || ec) return "";
  if (!path_.empty()) {
    const auto saved = std::filesystem::last_write_time(pack::PathOf(path_), ec);
    // Older than the description: a save came after it.
    if (!ec && kept < saved) {
      RemoveFile(path);
      return "";
    }
  }
  return path;
}

void TShowDocument::RestoreKept(const std::string& path) {
  // Its paths are relative to the description's folder, as a saved one's.
  project_ = pack::LoadProject(path);
  Changed();
}

// ---- The slides and the music --------------------------------------------------------

TAddedPictures TShowDocument::AddPictures(const std::vector<std::string>& paths, TNewCaptions captions) {
  TAddedPictures out;
  if (paths.empty()) return out;
  // The pictures past the 255 a show holds are counted, not added.
  const size_t room = pack::kMaxSlides - std::min(project_.Slides.size(), pack::kMaxSlides);
  const size_t left = paths.size() > room ? paths.size() - room : 0;
  const bool oneRefused = left == 1 && room == 0;  // refused by its name below
  try {
    for (size_t k = 0; k < paths.size() && (k < room || oneRefused); ++k) {
      const std::string& path = paths[k];
      pack::AddSlide(project_, ExpandFileName(path));
      const std::string caption = AddedCaption(captions, path);
      if (!caption.empty()) pack::SetCaptionText(project_, project_.Slides.size() - 1, caption);
      ++out.Added;
    }
  } catch (const EShowPack& e) {
    out.Refusal = std::string(e.what()) + ".";
  }
  const std::string plural = out.Added == 1 ? " picture." : " pictures.";
  if (left > 0 && !oneRefused)
    out.LeftOut = (out.Added ? "Added " + std::to_string(out.Added) + plural + " " : std::string()) +
                  std::to_string(left) + (left == 1 ? " picture was" : " pictures were") +
                  " left out: a show holds " + std::to_string(pack::kMaxSlides) +
                  (out.Added ? "" : "; remove slides to make room") + " (the first left out is " +
                  ExtractFileName(paths[room]) + ").";
  if (out.Added > 0) Changed();
  return out;
}

std::vector<std::string> TShowDocument::PicturesIn(const std::vector<std::string>& paths,
                                                   std::vector<std::string>& notes) {
  std::vector<std::string> pictures;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(pack::PathOf(path), ec)) {
      pictures.push_back(path);
      continue;
    }
    // A folder's pictures in the order showpack gives them.
    std::vector<pack::TFolderPicture> found;
    try {
      found = pack::ListPictures(path, pack::TSortBy::Name, pack::TCaptionFrom::NoCaptions, "", &notes);
    } catch (const EShowPack& e) {
      // Its messages name the folder after a field, which here is none.
      std::string what = e.what();
      if (what.rfind(": ", 0) == 0) what.erase(0, 2);
      throw EShowPack(what);
    }
    for (const auto& picture : found) pictures.push_back(picture.Path);
  }
  return pictures;
}

bool TShowDocument::Sort(pack::TSortBy by, int& selected) {
  if (project_.Slides.size() < 2) return false;
  const std::string picture = selected < 0 ? "" : project_.Slides[static_cast<size_t>(selected)].Image;
  pack::SortSlides(project_, by);
  Changed();
  // The selection stays on its picture.
  if (selected >= 0)
    for (size_t k = 0; k < project_.Slides.size(); ++k)
      if (project_.Slides[k].Image == picture) selected = static_cast<int>(k);
  return true;
}

void TShowDocument::Remove(size_t index) {
  pack::RemoveSlide(project_, index);
  Changed();
}

void TShowDocument::Move(size_t from, size_t to) {
  pack::MoveSlide(project_, from, to);
  Changed();
}

void TShowDocument::SetMusic(const std::string& path) {
  pack::SetSound(project_, path.empty() ? path : ExpandFileName(path), true);
  Changed();
}

void TShowDocument::SetCaptionText(size_t index, const std::string& utf8) {
  pack::SetCaptionText(project_, index, utf8);
  Changed();
}

void TShowDocument::SetCaptionLook(size_t index, const TSlideCaption& look) {
  pack::SetCaptionLook(project_, index, look);
  Changed();
}

void TShowDocument::SetEveryCaptionLook(const TSlideCaption& look) {
  pack::SetEveryCaptionLook(project_, look);
  Changed();
}

void TShowDocument::PutText(char* field, size_t size, const std::string& utf8, const char* what) {
  pack::PutRecordText(field, size, utf8, what);
  Changed();
}

}  // namespace show::maker
