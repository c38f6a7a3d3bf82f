// Seeing a show while it is made: a pane that runs the saver's own engine
// on the show as it stands, as the saver's preview runs it (composed at the
// screen's size, fitted, silent), and "play full screen", which runs the
// saver program itself on a temporary build of the show. Both build on a
// worker thread into temporary folders of their own and remove them when
// they are done.
#pragma once

#include "platform/ChildProgram.h"
#include "platform/Graphics.h"
#include "platform/Timer.h"
#include "showsaver/engine/CaScreenSaverMain.h"
#include "tools/showmaker/BuildJob.h"
#include "tools/showpack/ShowProject.h"

#include <FL/Fl_Widget.H>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace show::maker {

// A fresh folder in the system's temporary folder, its name beginning with
// prefix; removed with everything in it when the object goes. Raises
// Exception when none can be made.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  // Ends with a separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class TShowPreview : public Fl_Widget {
 public:
  TShowPreview(int x, int y, int w, int h, const char* label = nullptr);
  ~TShowPreview() override;

  // The show changed (folder: the description's, for its relative paths;
  // empty when unsaved). Once no change has come for SettleSeconds the show
  // is built again, its pictures at most half the screen's size, and the
  // preview starts from its beginning. When only texts or settings changed,
  // the pictures of the last build serve again.
  void Update(const pack::TShowProject& project, const std::string& folder);
  double SettleSeconds = 0.5;

  enum class TState {
    Empty,     // nothing to show yet: Message() says what to do
    Building,  // the first build of the show is under way
    Running,   // the engine runs (a new build may be under way)
    Failed     // the show cannot be built or started: Message() says why
  };
  TState State() const { return state_; }
  const std::string& Message() const { return message_; }
  // The line of an error that stopped the running show, else empty.
  const std::string& HaltMessage() const { return halt_; }
  // Whether a build is waiting or under way.
  bool Pending() const;
  // How many builds made their pictures, and how many took the pictures of
  // the build before.
  int PictureBuilds() const { return pictureBuilds_; }
  int SettingsBuilds() const { return settingsBuilds_; }

  // The engine's window, fitted into the pane with the screen's shape, and
  // where it lies in the pane; empty when no engine runs.
  const TBitmap& Frame() const { return frame_; }
  int FrameX() const { return frameX_; }
  int FrameY() const { return frameY_; }
  // The screen the show is composed for.
  TScreen ComposedScreen() const { return screen_; }
  // The slot the engine showed last (0: the title screen), and whether a
  // tick's work is still going on.
  int SlideIndex() const;
  bool Busy() const;
  // Where the running show was built (ends with a separator); empty when
  // none runs.
  const std::string& ShowFolder() const { return runningFolder_; }

  // Stops and starts the engine (while the saver plays full screen, say).
  void SetPaused(bool paused);

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  struct TBuilt;

  static void SettleCb(void* pane);
  static void EngineCb(void* pane);
  void StartJob();
  void FinishJob();
  void StartEngine();
  void StopEngine();
  void ScheduleEngine();
  void Fail(const std::string& message);
  TScreen ScreenSize() const;

  std::unique_ptr<pack::TShowProject> next_;  // the change waiting to be built
  std::string nextFolder_;
  std::unique_ptr<TBuilt> built_;  // what job_ makes
  std::unique_ptr<TBuildJob> job_;
  std::unique_ptr<TTempFolder> temp_;
  int buildNumber_ = 0;
  std::string lastPicturesKey_;  // what the pictures of runningFolder_ were made from
  std::string runningFolder_;
  TState state_ = TState::Empty;
  std::string message_;
  std::string halt_;
  int pictureBuilds_ = 0, settingsBuilds_ = 0;
  bool paused_ = false;

  TScreen screen_;
  TSteadyClock clock_;
  TTimerList timers_{clock_};
  TBitmap frame_;
  int frameX_ = 0, frameY_ = 0;
  TScreenSaverPtr<TCaScreenSaverMain> engine_;
};

// Plays the show as it stands full screen with the saver program: builds it
// (at full size, as showpack would) into a temporary folder on a worker
// thread, starts the saver on it and watches it without waiting, so that
// the window goes on answering; the saver ends as always, on a key or the
// mouse. The temporary files go once it ended.
class TFullScreenPlay {
 public:
  // saver: the saver program; empty: the one beside this program.
  explicit TFullScreenPlay(std::string saver = "");
  // A build still under way is cancelled and a saver still running ended.
  ~TFullScreenPlay();
  TFullScreenPlay(const TFullScreenPlay&) = delete;
  TFullScreenPlay& operator=(const TFullScreenPlay&) = delete;

  // Starts; false when a play is under way already. Every later news
  // comes through the three callbacks, on the window's thread.
  bool Start(const pack::TShowProject& project, const std::string& folder);
  // Cancels the build (a saver already running plays on).
  void Cancel();
  bool Running() const;
  bool Playing() const { return child_ != nullptr; }
  // The show's temporary folder while a play is under way.
  std::string Folder() const;

  // Before each picture: its number from 1, the count and its file.
  std::function<void(size_t number, size_t count, const std::string& file)> OnProgress;
  // The saver started.
  std::function<void()> OnPlaying;
  // The play ended: error is empty when the saver ran and ended, else one
  // sentence saying what went wrong.
  std::function<void(const std::string& error)> OnEnd;

 private:
  static void PollCb(void* play);
  void Poll();  // the saver, once it runs
  void TellProgress();
  void StartSaver();  // the build's end
  void End(const std::string& error);

  std::string saver_;
  std::unique_ptr<TBuildJob> job_;
  size_t told_ = 0;  // the picture told last
  std::unique_ptr<TTempFolder> temp_;
  std::unique_ptr<TChildProgram> child_;
};

}  // namespace show::maker
