#include "tools/showmaker/ShowPreview.h"

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowSystem.h"
#include "showsaver/showfiles/SaverSettings.h"

#include "tools/showmaker/EffectSample.h"
#include "tools/showmaker/MakerWords.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace show::maker {

namespace fs = std::filesystem;
using pack::PathOf;
using pack::Utf8Of;

namespace {

// The base name of the preview's show files.
const char* const kPreviewName = "preview";
// How often a build under way is looked at, in seconds.
constexpr double kPollSeconds = 0.05;
// The preview's transitions last as long as the saver's do by default, and
// the next slide is composed while the window goes on answering.
const TShowPacing kPreviewPacing{1000, true};
// The preview's pictures are stored a little lighter than a show's.
constexpr int kPreviewQuality = 85;

// A sentence: the message with a full stop when it has none.
std::string Sentence(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return "Something went wrong.";
  if (text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
  return text;
}

// The pictures of a plan as the preview makes them: their files (with
// their sizes and times, so that a picture changed on disk is made again),
// how each is stored, the background that transparent parts lie on, and
// the largest size.
std::string PicturesKey(const pack::TShowPlan& plan, const pack::TPhotoOptions& photos) {
  std::string key = std::to_string(plan.Settings.BackColor) + "|" + std::to_string(photos.MaxWidth) + "x" +
                    std::to_string(photos.MaxHeight) + "\n";
  for (const pack::TSlideSource& s : plan.Slides) {
    std::error_code ec;
    const fs::path p = PathOf(s.Image);
    const auto size = fs::file_size(p, ec);
    const auto time = fs::last_write_time(p, ec);
    key += s.Image + "|" + (s.Lossless ? "1" : "0") + "|" + std::to_string(ec ? 0 : size) + "|" +
           std::to_string(ec ? 0 : time.time_since_epoch().count()) + "\n";
  }
  return key;
}

// The engine finds its show through the program's path, which the whole
// process shares: this is the one place that changes it, for as long as an
// engine is being made, and then puts the program's own back.
TScreenSaverPtr<TCaScreenSaverMain> MakeEngineFor(const std::string& showPath, TBitmap& window,
                                                  const TShowContext& context) {
  struct TExeNameFor {
    std::string Saved = ExeName();
    explicit TExeNameFor(const std::string& path) { SetExeName(path.c_str()); }
    // Unset before, the program's own path (what Windows' SetExeName(nullptr) gives).
    ~TExeNameFor() { SetExeName(Saved.empty() ? nullptr : Saved.c_str()); }
  } scope(showPath);
  return MakeScreenSaver<TCaScreenSaverMain>(window.Canvas(), Rect(0, 0, window.Width(), window.Height()), true,
                                             true, context);
}

// The same pictures as the build in lastFolder: its container (linked where
// the file system can, else copied) and the plan's settings, into folder.
void ReuseBuild(const pack::TShowPlan& plan, const std::string& lastFolder, const std::string& folder) {
  const std::string name = kPreviewName;
  const fs::path out = PathOf(folder);
  fs::create_directories(out);
  const fs::path epi = PathOf(lastFolder + name + ".epi");
  std::error_code ec;
  fs::create_hard_link(epi, out / (name + ".epi"), ec);
  if (ec) fs::copy_file(epi, out / (name + ".epi"));
  try {
    SaveSettingsFile(folder + name + ".epc", plan.Settings);
  } catch (const std::exception&) {
    throw Exception("Cannot write the preview's settings in " + folder);
  }
}

// The one pane whose engine runs.
TShowPreview* gRunningPane = nullptr;

}  // namespace

// ---- Temporary folders ---------------------------------------------------------------

TTempFolder::TTempFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) throw Exception("There is no temporary folder: " + ec.message());
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = base / PathOf(prefix + std::to_string(random() % 1000000000u));
    if (fs::create_directory(p, ec)) {
      path_ = Utf8Of(p);
      path_ += static_cast<char>(fs::path::preferred_separator);
      return;
    }
  }
  throw Exception("Cannot make a folder in " + Utf8Of(base) + (ec ? ": " + ec.message() : ""));
}

TTempFolder::~TTempFolder() {
  std::error_code ec;
  fs::remove_all(PathOf(path_), ec);
}

// ---- The preview pane ----------------------------------------------------------------

// What a build of the preview makes besides its files: written by the
// job's work, read once the job is done.
struct TShowPreview::TBuilt {
  std::string Folder;         // where the show is built, ending with a separator
  std::string PicturesKey;    // what its pictures were made from
  bool Reused = false;        // the pictures of the build before serve again
};

TShowPreview::TShowPreview(int x, int y, int w, int h, const char* label) : Fl_Widget(x, y, w, h, label) {
  box(FL_FLAT_BOX);
  color(fl_rgb_color(0x1E, 0x1E, 0x22));
  labelcolor(fl_rgb_color(0xD8, 0xD8, 0xDC));
  labelsize(13);
  message_ = "Add pictures to see the show here.";
}

TShowPreview::~TShowPreview() {
  Fl::remove_timeout(SettleCb, this);
  StopEngine();
  // A build under way is cancelled and waited for.
  job_.reset();
  // temp_ goes last, with every build in it.
}

void TShowPreview::Update(const pack::TShowProject& project, const std::string& folder) {
  next_ = std::make_unique<pack::TShowProject>(project);
  nextFolder_ = folder;
  // A build under way makes pictures that no one will see.
  if (job_) job_->Cancel();
  Fl::remove_timeout(SettleCb, this);
  Fl::add_timeout(SettleSeconds, SettleCb, this);
  if (state_ == TState::Empty || state_ == TState::Failed) {
    state_ = TState::Building;
    message_ = "Preparing the preview...";
    redraw();
  }
}

bool TShowPreview::Pending() const { return next_ != nullptr || job_ != nullptr; }

void TShowPreview::SettleCb(void* pane) { static_cast<TShowPreview*>(pane)->StartJob(); }

TScreen TShowPreview::ScreenSize() const {
  // The screen the pane's window is on; the first one before it is shown.
  int sx = 0, sy = 0, sw = Fl::w(), sh = Fl::h();
  if (const Fl_Window* win = window()) Fl::screen_xywh(sx, sy, sw, sh, win->x() + x(), win->y() + y());
  return TScreen{std::max(1, sw), std::max(1, sh)};
}

void TShowPreview::StartJob() {
  // The build under way ends first; its end starts the next.
  if (job_ || !next_) return;
  const std::unique_ptr<pack::TShowProject> project = std::move(next_);
  const std::string folder = nextFolder_;
  if (project->Slides.empty() && !project->Settings.ShowTitle) {
    StopEngine();
    state_ = TState::Empty;
    message_ = "Add pictures to see the show here.";
    redraw();
    return;
  }
  pack::TShowPlan plan;
  try {
    if (!temp_) temp_ = std::make_unique<TTempFolder>("showmaker-preview-");
    plan = pack::ProjectPlan(*project, folder);
  } catch (const std::exception& e) {
    Fail(e.what());
    return;
  }
  // The files of the preview: no sound, a name of its own.
  plan.FileName = kPreviewName;
  plan.SoundFile.clear();
  screen_ = ScreenSize();
  // The preview fits every picture to the screen, so a smaller one gives
  // the same layout: half the screen's size (and never less than the
  // pane) is plenty for a pane, and decoding at a quarter of a camera's
  // size or less takes half the time.
  pack::TPhotoOptions photos;
  photos.MaxWidth = std::max(screen_.Width / 2, w());
  photos.MaxHeight = std::max(screen_.Height / 2, h());
  photos.Quality = kPreviewQuality;

  built_ = std::make_unique<TBuilt>();
  built_->Folder = temp_->Path() + "show-" + std::to_string(++buildNumber_) + static_cast<char>(fs::path::preferred_separator);
  job_ = std::make_unique<TBuildJob>(kPollSeconds);
  job_->OnDone = [this] { FinishJob(); };
  job_->Start([built = built_.get(), plan = std::move(plan), photos, lastKey = lastPicturesKey_,
               lastFolder = runningFolder_](TBuildJob& job) {
    built->PicturesKey = PicturesKey(plan, photos);
    if (!lastFolder.empty() && built->PicturesKey == lastKey) {
      built->Reused = true;
      ReuseBuild(plan, lastFolder, built->Folder);
      return std::vector<std::string>{};
    }
    pack::TBuildOptions options;
    options.Description = kPreviewName;
    options.Plan = &plan;
    options.OutDir = built->Folder;
    options.Programs = pack::TBuildOptions::TPrograms::ShowOnly;
    options.Photos = photos;
    job.Watch(options);
    return pack::BuildShow(options);
  });
}

void TShowPreview::FinishJob() {
  const std::unique_ptr<TBuildJob> job = std::move(job_);
  const std::unique_ptr<TBuilt> built = std::move(built_);
  std::error_code ec;
  if (job->Cancelled()) {
    // A newer change came: only that one counts.
    fs::remove_all(PathOf(built->Folder), ec);
  } else if (job->Failed()) {
    fs::remove_all(PathOf(built->Folder), ec);
    Fail(job->Error().empty() ? "The preview could not be built" : job->Error());
  } else {
    const std::string old = runningFolder_;
    runningFolder_ = built->Folder;
    lastPicturesKey_ = built->PicturesKey;
    ++(built->Reused ? settingsBuilds_ : pictureBuilds_);
    StartEngine();
    if (!old.empty() && old != runningFolder_) fs::remove_all(PathOf(old), ec);
  }
  // A change still settling starts its build when it has settled.
  if (next_ && !Fl::has_timeout(SettleCb, this)) StartJob();
}

void TShowPreview::Fail(const std::string& message) {
  StopEngine();
  state_ = TState::Failed;
  // The core names what it refuses by the description's fields; the pane
  // by the window's.
  message_ = Sentence(MakerWords(message));
  if (message_[0] >= 'a' && message_[0] <= 'z') message_[0] = static_cast<char>(message_[0] - 'a' + 'A');
  redraw();
}

void TShowPreview::StartEngine() {
  StopEngine();
  if (runningFolder_.empty()) return;
  if (paused_) {
    state_ = TState::Running;
    redraw();
    return;
  }
  // Only one engine of the program runs.
  if (gRunningPane && gRunningPane != this) gRunningPane->StopEngine();
  // The engine's window: the screen's shape, as large as fits the pane.
  const int32_t pw = std::max(1, w()), ph = std::max(1, h());
  int32_t fw = pw, fh = static_cast<int32_t>(static_cast<int64_t>(pw) * screen_.Height / screen_.Width);
  if (fh > ph) {
    fh = ph;
    fw = static_cast<int32_t>(static_cast<int64_t>(ph) * screen_.Width / screen_.Height);
  }
  fw = std::max(1, fw);
  fh = std::max(1, fh);
  frame_.SetSize(fw, fh);
  frameX_ = (pw - fw) / 2;
  frameY_ = (ph - fh) / 2;
  halt_.clear();
  try {
    TShowContext context;
    context.ScreenSize = screen_;
    context.Timers = &timers_;
    engine_ = MakeEngineFor(runningFolder_ + kPreviewName + ".scr", frame_, context);
    engine_->SetPacing(kPreviewPacing);
    engine_->OnHalt = [this](const std::string& line) {
      halt_ = line;
      redraw();
    };
    engine_->Start();
  } catch (const std::exception& e) {
    engine_.reset();
    frame_.SetSize(0, 0);
    Fail(e.what());
    return;
  }
  gRunningPane = this;
  state_ = TState::Running;
  message_.clear();
  ScheduleEngine();
  redraw();
}

void TShowPreview::StopEngine() {
  Fl::remove_timeout(EngineCb, this);
  engine_.reset();
  if (gRunningPane == this) gRunningPane = nullptr;
}

void TShowPreview::ScheduleEngine() {
  Fl::remove_timeout(EngineCb, this);
  if (!engine_) return;
  const int64_t due = timers_.NextDue();
  if (due < 0) return;  // halted
  const int64_t wait = std::max<int64_t>(0, due - clock_.NowMs());
  Fl::add_timeout(static_cast<double>(wait) / 1000.0, EngineCb, this);
}

void TShowPreview::EngineCb(void* pane) {
  auto* self = static_cast<TShowPreview*>(pane);
  // Hidden (another page, a window made an icon), the show waits until
  // the pane is shown again.
  if (!self->engine_ || !self->visible_r()) return;
  if (self->timers_.FireDue() > 0) self->redraw();
  self->ScheduleEngine();
}

int TShowPreview::SlideIndex() const { return engine_ ? engine_->SlideIndex() : -1; }
bool TShowPreview::Busy() const { return engine_ && engine_->Busy(); }

void TShowPreview::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) StopEngine();
  else if (state_ == TState::Running) StartEngine();
  redraw();
}

int TShowPreview::handle(int event) {
  if (event == FL_SHOW) ScheduleEngine();
  else if (event == FL_HIDE) Fl::remove_timeout(EngineCb, this);
  return Fl_Widget::handle(event);
}

void TShowPreview::resize(int x, int y, int w, int h) {
  const bool sized = w != this->w() || h != this->h();
  Fl_Widget::resize(x, y, w, h);
  // The engine's window has the pane's size: the show starts again.
  if (sized && engine_) StartEngine();
}

void TShowPreview::draw() {
  draw_box();
  if (engine_ && frame_.Width() > 0) {
    DrawFrame(frame_, x() + frameX_, y() + frameY_);
    if (!halt_.empty()) {
      fl_font(FL_HELVETICA, 12);
      fl_color(fl_rgb_color(0xFF, 0xB0, 0xA8));
      fl_draw(halt_.c_str(), x() + 8, y() + 8, w() - 16, h() - 16, FL_ALIGN_BOTTOM | FL_ALIGN_WRAP | FL_ALIGN_INSIDE);
    }
    return;
  }
  if (paused_ && state_ == TState::Running) return;
  fl_font(FL_HELVETICA, labelsize());
  fl_color(state_ == TState::Failed ? fl_rgb_color(0xFF, 0xB0, 0xA8) : labelcolor());
  fl_draw(message_.c_str(), x() + 16, y() + 16, w() - 32, h() - 32, FL_ALIGN_CENTER | FL_ALIGN_WRAP | FL_ALIGN_INSIDE);
}

// ---- Play full screen ------------------------------------------------------------------

namespace {
// How often the build and the saver are looked at, in seconds.
constexpr double kPlayPollSeconds = 0.1;
}  // namespace

TFullScreenPlay::TFullScreenPlay(std::string saver) : saver_(std::move(saver)) {}

TFullScreenPlay::~TFullScreenPlay() {
  Fl::remove_timeout(PollCb, this);
  // A build under way is cancelled and waited for.
  job_.reset();
  if (child_) child_->Kill();
}

bool TFullScreenPlay::Running() const { return job_ != nullptr || child_ != nullptr; }

std::string TFullScreenPlay::Folder() const { return temp_ ? temp_->Path() : std::string(); }

void TFullScreenPlay::Cancel() {
  if (job_) job_->Cancel();
}

bool TFullScreenPlay::Start(const pack::TShowProject& project, const std::string& folder) {
  if (Running()) return false;
  job_ = std::make_unique<TBuildJob>(kPlayPollSeconds);
  job_->OnProgress = [this] { TellProgress(); };
  job_->OnDone = [this] { StartSaver(); };
  told_ = 0;
  std::string saver = saver_;
  if (saver.empty()) {
    const std::string own = pack::OwnFolder();
    saver = own + pack::SaverProgram;
    if (own.empty() || !FileExists(saver)) {
      // The end is told from the loop, as always.
      job_->Fail("The saver program is missing (" + saver + "); install showmaker again");
      return true;
    }
  }
  auto plan = std::make_shared<pack::TShowPlan>();
  try {
    *plan = pack::ProjectPlan(project, folder);
    temp_ = std::make_unique<TTempFolder>("showmaker-play-");
  } catch (const std::exception& e) {
    job_->Fail(e.what());
    return true;
  }
  pack::TBuildOptions options;
  options.Description = folder;
  options.Plan = plan.get();
  options.OutDir = temp_->Path() + "show" + static_cast<char>(fs::path::preferred_separator);
  options.Saver = saver;
  options.Programs = pack::TBuildOptions::TPrograms::SaverOnly;
  job_->Watch(options);
  job_->Start([options, plan](TBuildJob&) { return pack::BuildShow(options); });
  return true;
}

void TFullScreenPlay::TellProgress() {
  const TBuildJob::TProgress p = job_->Progress();
  // After the last picture the build writes the files: the last is told.
  const size_t number = std::min(p.Number, p.Count);
  if (number == told_) return;
  told_ = number;
  if (OnProgress) OnProgress(number, p.Count, p.File);
}

void TFullScreenPlay::StartSaver() {
  const std::unique_ptr<TBuildJob> job = std::move(job_);
  if (job->Failed()) {
    End(job->Error().empty() ? "The show could not be built" : job->Error());
    return;
  }
  try {
    // The saver comes last. Its own complaints are kept beside the show
    // for the end.
    const std::string scr = job->Written().empty() ? std::string() : job->Written().back();
    child_ = TChildProgram::Start(scr, {"/s"}, temp_->Path() + "saver-errors.txt");
  } catch (const std::exception& e) {
    End(e.what());
    return;
  }
  if (OnPlaying) OnPlaying();
  Fl::add_timeout(kPlayPollSeconds, PollCb, this);
}

void TFullScreenPlay::PollCb(void* play) { static_cast<TFullScreenPlay*>(play)->Poll(); }

void TFullScreenPlay::Poll() {
  if (!child_) return;
  int code = 0;
  if (!child_->Ended(code)) {
    Fl::repeat_timeout(kPlayPollSeconds, PollCb, this);
    return;
  }
  child_.reset();
  if (code == 0) {
    End("");
    return;
  }
  // The saver's last line on standard error says why, where there is one.
  std::string last;
  std::ifstream errors(PathOf(temp_->Path() + "saver-errors.txt"));
  for (std::string line; std::getline(errors, line);)
    if (!line.empty()) last = line;
  errors.close();
  End(last.empty() ? "The saver ended with the error code " + std::to_string(code) : last);
}

void TFullScreenPlay::End(const std::string& error) {
  Fl::remove_timeout(PollCb, this);
  temp_.reset();
  job_.reset();
  if (OnEnd) OnEnd(error.empty() ? error : Sentence(error));
}

}  // namespace show::maker
