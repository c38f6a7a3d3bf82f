// The window's side of the show's files: opening, saving and the autosave
// of the description; building the show, and playing it full screen.
#include "tools/showmaker/MakerWindow.h"

#include "tools/showpack/ShowSystem.h"

#include <FL/Fl.H>

#include "platform/Files.h"

#include <filesystem>

namespace show::maker {

using pack::EShowPack;

namespace {

// How often a build under way is looked at, in seconds.
constexpr double kBuildPollSeconds = 0.05;

// Gives the last part of a path, used to name pictures and files in messages.
std::string BaseName(const std::string& path) { return ExtractFileName(path); }

// A sentence of an error: its own full stop, else one added.
std::string WithStop(const std::string& text) { return text + (text.back() == '.' ? "" : "."); }

}  // namespace

// ---- The description -------------------------------------------------------------------

bool TMakerWindow::OpenFile(const std::string& path) {
  // On failure the error is reported and false returned; on success every page is refreshed before
  // kept changes are offered.
  try {
    doc_.Open(path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  ShowProject();
  Report("Opened " + path + ".", false);
  OfferAutosave();
  return true;
}

// ---- The autosave ------------------------------------------------------------------------

std::string TMakerWindow::AutosavePath() const { return doc_.AutosavePath(); }

// Static bridge for an FLTK timeout: the data pointer is the window.
void TMakerWindow::AutosaveCb(void* window) { static_cast<TMakerWindow*>(window)->Autosave(); }

// Drops any pending timeout first, so a direct call leaves no second write waiting; WriteAutosave
// returns an error text, empty on success.
void TMakerWindow::Autosave() {
  Fl::remove_timeout(AutosaveCb, this);
  const std::string error = doc_.WriteAutosave();
  if (!error.empty()) Report(error, true);
}

void TMakerWindow::RemoveAutosave() {
  Fl::remove_timeout(AutosaveCb, this);
  doc_.RemoveAutosave();
}

// KeptChanges gives the path of changes kept from an earlier session, empty when there are none.
// Declining deletes that file; a failed restore reports and leaves it.
void TMakerWindow::OfferAutosave() {
  const std::string path = doc_.KeptChanges();
  if (path.empty()) return;
  const std::string what = doc_.Path().empty() ? "an unsaved show" : "\"" + BaseName(doc_.Path()) + "\"";
  if (!AskYesNo("Changes to " + what + " were not saved when the show maker last closed. Restore them?")) {
    RemoveFile(path);
    return;
  }
  try {
    doc_.RestoreKept(path);
  } catch (const EShowPack& e) {
    Report("The kept changes cannot be restored: " + std::string(e.what()) + ".", true);
    return;
  }
  ShowProject();
  Report("Restored the changes kept in " + path + ".", false);
}

// After a save, any pending autosave timeout is dropped.
bool TMakerWindow::SaveTo(const std::string& path) {
  try {
    doc_.SaveTo(path);
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  // The autosave went with the save.
  Fl::remove_timeout(AutosaveCb, this);
  ShowTitle();
  Report("Saved " + path + ".", false);
  return true;
}

// A show without a path is saved through the save chooser.
bool TMakerWindow::Save() { return doc_.Path().empty() ? SaveAs() : SaveTo(doc_.Path()); }

bool TMakerWindow::SaveAs() {
  const auto picked = Ask(TChoose::SaveDescription);
  if (picked.empty()) return false;
  std::string path = picked[0];
  // Adds .json unless the name already ends in it, in any case: "show" becomes "show.json",
  // "Show.JSON" stays.
  if (LowerCase(ExtractFileExt(path)) != ".json") path += ".json";
  return SaveTo(path);
}

// A running build is cancelled, waited for and finished here, so job_ is released before closing.
// Returns true when the window may close: unmodified, saved, or changes discarded (with the
// autosave removed).
bool TMakerWindow::RequestClose() {
  if (job_) {
    // A build cut short leaves nothing behind.
    CancelBuild();
    job_->Wait();
    FinishBuild();
  }
  if (!doc_.Modified()) return true;
  const std::string name = doc_.Title();
  switch (AskSave("Save the changes to \"" + name + "\" before closing?")) {
    case TSaveAnswer::Save: return Save();
    case TSaveAnswer::Discard:
      RemoveAutosave();
      return true;
    case TSaveAnswer::Cancel: break;
  }
  return false;
}

// ---- Building --------------------------------------------------------------------------

bool TMakerWindow::Building() const { return job_ != nullptr; }

void TMakerWindow::ChooseAndBuild() {
  if (job_) return;
  // The desktop's chooser makes a folder whose new name is typed into it
  // before it answers; one made since it opened is the chooser's.
  const auto asked = std::filesystem::file_time_type::clock::now();
  const auto picked = Ask(TChoose::BuildFolder);
  if (picked.empty()) return;
  madeFolder_ = FolderMadeSince(picked[0], asked) ? picked[0] : "";
  if (!StartBuild(picked[0])) RemoveMadeFolder();
}

// Errors land in ec; is_empty fails closed, so a folder that cannot be read is kept. The name is
// cleared either way.
void TMakerWindow::RemoveMadeFolder() {
  if (madeFolder_.empty()) return;
  // A folder is removed only while empty: whatever came into it stays.
  std::error_code ec;
  const std::filesystem::path folder = pack::PathOf(madeFolder_);
  if (std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec) && !ec)
    std::filesystem::remove(folder, ec);
  madeFolder_.clear();
}

// One build at a time. The plan is made first, and a refused plan starts nothing. The job's lambda
// holds a copy of the shared plan, which keeps options.Plan pointing at live memory while
// BuildShow runs; the callbacks are set before Start.
bool TMakerWindow::StartBuild(const std::string& folder) {
  if (job_) return false;
  auto plan = std::make_shared<pack::TShowPlan>();
  try {
    *plan = pack::ProjectPlan(doc_.Project(), Folder());
  } catch (const EShowPack& e) {
    Report(std::string(e.what()) + ".", true);
    return false;
  }
  job_ = std::make_unique<TBuildJob>(kBuildPollSeconds);
  buildFolder_ = folder;
  pack::TBuildOptions options;
  // Without a saved path, the project's name stands as the description.
  options.Description = doc_.Path().empty() ? pack::ProjectName(doc_.Project()) : doc_.Path();
  options.Plan = plan.get();
  options.OutDir = folder;
  options.Saver = Saver;
  options.Uninstaller = Uninstaller;
  options.Setup = MakeSetup;
  job_->Watch(options);
  job_->OnProgress = [this] { PollBuild(); };
  job_->OnDone = [this] { FinishBuild(); };
  job_->Start([options, plan](TBuildJob&) { return pack::BuildShow(options); });
  BuildButton->deactivate();
  StatusBar->ShowProgress(true);
  Report("Building the show in " + folder + "...", false);
  return true;
}

// The cancel button is disabled so the cancel is asked once.
void TMakerWindow::CancelBuild() {
  if (!job_) return;
  job_->Cancel();
  StatusBar->CancelButton->deactivate();
  Report("Cancelling the build...", false);
}

void TMakerWindow::PollBuild() {
  if (!job_ || job_->Done()) return;
  const TBuildJob::TProgress p = job_->Progress();
  // The bar shows bytes done over bytes total, 50 of 200 giving 0.25; a zero total gives 0.
  const double part = p.BytesTotal ? static_cast<double>(p.BytesDone) / static_cast<double>(p.BytesTotal) : 0.0;
  StatusBar->ProgressBar->value(static_cast<float>(part));
  // The picture line is shown only while the number is within the count and the build is not being
  // cancelled.
  if (p.Count && p.Number <= p.Count && !job_->Cancelled())
    Report("Picture " + std::to_string(p.Number) + " of " + std::to_string(p.Count) + ": " + BaseName(p.File),
           false);
}

void TMakerWindow::FinishBuild() {
  // Moving job_ out makes Building() false at once; the job is destroyed when this returns.
  const std::unique_ptr<TBuildJob> job = std::move(job_);
  StatusBar->ShowProgress(false);
  BuildButton->activate();
  const std::string& error = job->Error();
  if (!error.empty()) {
    RemoveMadeFolder();
    // A cancelled build is reported without the error flag; a made folder left empty is removed.
    Report(WithStop(error), !job->Cancelled());
    return;
  }
  // A build that succeeded keeps the folder made for it.
  madeFolder_.clear();
  ReportBuilt(job->Written());
}

// The last .scr and the last file ending in "-setup.exe" found are used.
void TMakerWindow::ReportBuilt(const std::vector<std::string>& written) {
  // The saver (NAME.scr) is what the desktop runs; a setup comes after it.
  std::string scr, setup;
  for (const std::string& f : written) {
    if (LowerCase(ExtractFileExt(f)) == ".scr") scr = f;
    // The name must be longer than "-setup.exe" alone, as "Show-setup.exe" (14 letters) is, so the
    // end compared lies inside the path.
    if (LowerCase(ExtractFileName(f)).size() > 10 &&
        LowerCase(f).compare(f.size() - 10, 10, "-setup.exe") == 0)
      setup = f;
  }
  if (scr.empty()) {
    Report("The show is built in " + buildFolder_ + ".", false);
  } else if (!setup.empty()) {
    Report("The show is built: " + scr + ", and its setup " + BaseName(setup) + ".", false);
  } else {
    Report("The show is built: " + scr + " (run it with /s to see it).", false);
  }
  // The paths given for how to use the show are made absolute.
  auto full = [](const std::string& path) { return pack::Utf8Of(std::filesystem::absolute(pack::PathOf(path))); };
  if (!scr.empty()) ShowUses(ShowUsesFor(kThisSystem, full(scr), setup.empty() ? "" : full(setup)));
}

// ---- Playing full screen -----------------------------------------------------------

bool TMakerWindow::Playing() const { return play_ && play_->Running(); }

// One play at a time; the music stops first. The preview is paused while the show plays and
// resumed at its end. The play button is disabled only once Start succeeds, and enabled again by
// OnEnd.
bool TMakerWindow::PlayFullScreen() {
  if (Playing()) return false;
  PlayMusic(false);
  play_ = std::make_unique<TFullScreenPlay>(Saver);
  play_->OnProgress = [this](size_t number, size_t count, const std::string& file) {
    Report("Preparing picture " + std::to_string(number) + " of " + std::to_string(count) + ": " + BaseName(file),
           false);
  };
  play_->OnPlaying = [this] {
    Preview->SetPaused(true);
    Report("Playing full screen: a key or the mouse brings you back.", false);
  };
  play_->OnEnd = [this](const std::string& error) {
    Preview->SetPaused(false);
    PlayButton->activate();
    if (error.empty()) Report("Back from full screen.", false);
    else Report(WithStop(error), true);
  };
  if (!play_->Start(doc_.Project(), Folder())) return false;
  PlayButton->deactivate();
  Report("Preparing the show to play full screen...", false);
  return true;
}

}  // namespace show::maker
