/*
 * Runs the idle service: it takes a per-session lock, opens a signalfd, two timerfds, an inotify
 * watch on the choice's folder and the buses, finds an idle source, then loops in Turn over one
 * poll until stopping_ is set. Each wake-up becomes a TIdleEvent given to Handle, where DecideIdle
 * updates state_ and picks one action that Do carries out (start or stop the show, arm or cancel
 * the again timer), and the status file is rewritten. The show is a TShowChild whose pidfd joins
 * the poll, and its end is reaped in ShowProcessEnded. Run needs OpenEvents before OpenSource,
 * because the first idle source tried comes from bus_.
 */
#include "tools/showidle/IdleService.h"
#include "tools/showidle/IdleStatus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Files.h"
#include "platform/ShowLock.h"
#include "platform/SysUtils.h"
#include "platform/dbus/IdleBus.h"
#include "platform/idle/IdleSource.h"
#include "tools/showidle/IdleConfig.h"
#include "tools/showidle/IdleDecisions.h"
#include "tools/showidle/ShowChild.h"

namespace show {

namespace {

// How long a show has after SIGTERM before SIGKILL.
constexpr int kKillAfterMs = 2000;

void Log(const std::string& line) { std::fprintf(stderr, "showidle: %s\n", line.c_str()); }

// A descriptor owned here.
struct TFd {
  int fd = -1;
  TFd() = default;
  explicit TFd(int f) : fd(f) {}
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
  // Copying is deleted so the descriptor has one owner and is closed once.
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
};

// One-shot timer (it_interval stays zero); ms is split into seconds and nanoseconds, e.g. 2500 ms
// gives 2 s and 500000000 ns. A ms of 0 leaves it_value zero, which disarms the timer rather than
// firing it.
void ArmTimer(int fd, int ms) {
  itimerspec t{};
  t.it_value.tv_sec = ms / 1000;
  t.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  ::timerfd_settime(fd, 0, &t, nullptr);
}
// An all-zero it_value disarms the timer, so a pending expiry never reaches poll.
void DisarmTimer(int fd) {
  itimerspec t{};
  ::timerfd_settime(fd, 0, &t, nullptr);
}
// Reading the expiry count clears it, so poll stops reporting the timer as readable; the count
// itself is not needed, and the descriptor is nonblocking, so this never waits.
void DrainTimer(int fd) {
  uint64_t n;
  (void)!::read(fd, &n, sizeof n);
}

// Runs a command and forgets it: a grandchild, so nobody needs to reap it.
void RunDetached(const std::vector<std::string>& argv) {
  // The first child forks the command and exits at once; the command's parent is then gone, so the
  // service never has to reap it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The service blocks its ending signals for the signalfd, and a blocked mask survives exec, so
    // it is cleared before the command runs.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::fork() == 0) {
      std::vector<char*> a;
      for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
      a.push_back(nullptr);
      ::execvp(a[0], a.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  // Waits only for the first child, which exits right after its fork, so this returns quickly; on
  // a failed fork nothing runs.
  if (pid > 0) ::waitpid(pid, nullptr, 0);
}

// Reads at most 4096 bytes of the log, strips trailing newlines and carriage returns, and returns
// what follows the last remaining newline; e.g. "a\nb\r\n" gives "b", and text without a newline
// comes back whole.
std::string LastLine(const std::string& path) {
  std::vector<uint8_t> bytes;
  TReadLimits limits;
  limits.MaxBytes = 4096;
  limits.Truncate = true;
  ReadWholeFile(path, bytes, limits);
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

class TIdleService {
 public:
  int Run();

 private:
  bool TakeSessionLock(TFd& lock);
  void OpenEvents();
  bool OpenSource();
  bool Turn();
  void TakeSourceChanges();
  void TakeFolderEvents();
  void Handle(TIdleEvent event);
  void Change(TIdleChange change);
  void Do(TIdleAction action);
  void StartShow();
  void ShowProcessEnded();
  void ReadChoice();
  void UpdateHolders();
  void WriteStatus();
  std::string StateName() const;

  // Changed by DecideIdle, except ShowRunning, which StartShow sets once the show has actually
  // started.
  TIdleState state_;
  TIdleChoice choice_;
  // error_ is shown as error= in the status; a good read of the choice clears it.
  std::string configPath_, runtime_, error_;
  std::unique_ptr<TIdleSource> source_;
  std::unique_ptr<TIdleBus> bus_;
  TShowChild show_;
  TFd signals_, inotify_, againTimer_, killTimer_;
  // Only a change between no holders and some becomes InhibitOn or InhibitOff; other changes of
  // names just rewrite the status.
  std::vector<std::string> holders_;
  bool stopping_ = false;  // the service ends
  // Set when the service itself ends the show, so the nonzero exit from SIGTERM (143) is not
  // counted as a failure.
  bool endedByUs_ = false;
  bool watchAgain_ = false;  // a new idle time waits for the user's return
};

// The order sets precedence: e.g. a given-up service reads "given up" even while UserIdle is still
// set.
std::string TIdleService::StateName() const {
  if (!state_.Chosen) return "no show chosen";
  if (state_.GaveUp) return "given up after three failures";
  if (state_.ShowRunning) return "show on screen";
  if (state_.Inhibited) return "held back";
  if (state_.UserIdle) return "idle";
  return "waiting for the idle time";
}

// Key=value lines that ReadIdleStatus parses, one held= line per holder; the atomic write means
// `status` never reads half a file.
void TIdleService::WriteStatus() {
  std::string text = "pid=" + std::to_string(::getpid()) + "\nsource=" + (source_ ? source_->Name() : "") +
                     "\nstate=" + StateName() + "\n";
  for (const std::string& h : holders_) text += "held=" + h + "\n";
  if (!error_.empty()) text += "error=" + error_ + "\n";
  WriteFileAtomic(IdleStatusPath(), text.data(), text.size());
}

void TIdleService::ReadChoice() {
  try {
    const TIdleChoice choice = ReadIdleChoice(configPath_);
    // Compared with the previous choice before it is overwritten; on the first read choice_ holds
    // its defaults.
    const bool timeChanged = choice.AfterSeconds != choice_.AfterSeconds;
    choice_ = choice;
    error_.clear();
    Log("show " + choice_.Show + " after " + DescribeIdleTime(choice_.AfterSeconds));
    Handle(TIdleEvent::ChoiceMade);
    // While the user is away the source watches for their return; a new
    // watch would drop that (the show would outlive the return), so the
    // new time is taken when they are back.
    if (timeChanged && source_) {
      if (state_.UserIdle) watchAgain_ = true;
      else source_->Watch(std::chrono::seconds(choice_.AfterSeconds));
    }
  } catch (const std::exception& e) {
    // Any failure to read or parse the choice ends here: the message goes to the status and
    // ChoiceGone is handled.
    error_ = e.what();
    Log(error_);
    Handle(TIdleEvent::ChoiceGone);
  }
}

void TIdleService::UpdateHolders() {
  if (!bus_) return;
  std::vector<std::string> now = bus_->Holders();
  if (now == holders_) return;
  for (const std::string& h : now)
    if (std::find(holders_.begin(), holders_.end(), h) == holders_.end()) Log("held back by " + h);
  // was is taken before holders_ is replaced, so the comparison is between the old and new
  // emptiness.
  const bool was = !holders_.empty();
  holders_ = std::move(now);
  if (was != !holders_.empty()) Handle(holders_.empty() ? TIdleEvent::InhibitOff : TIdleEvent::InhibitOn);
  else WriteStatus();
}

void TIdleService::Change(TIdleChange change) {
  // The Active event is handled first; only then is a new idle time that ReadChoice deferred
  // handed to the source.
  Handle(change == TIdleChange::Idle ? TIdleEvent::Idle : TIdleEvent::Active);
  if (change == TIdleChange::Active && watchAgain_ && source_) {
    watchAgain_ = false;
    source_->Watch(std::chrono::seconds(choice_.AfterSeconds));
  }
}

void TIdleService::Handle(TIdleEvent event) {
  TIdleFacts facts;
  facts.Now = TIdleClock::now();
  // Only asked when it could matter: a show about to start.
  if (event == TIdleEvent::Idle || event == TIdleEvent::IdleTimeAgain || event == TIdleEvent::ShowFailed)
    facts.OtherShowOnScreen = FullScreenShowRunning();
  // Taken before DecideIdle so the step into GaveUp is seen and logged once; error_ then still
  // holds the last failure's message, which the new text wraps.
  const bool gaveUp = state_.GaveUp;
  const TIdleAction action = DecideIdle(state_, event, facts);
  Log(std::string(IdleEventName(event)) +
      (facts.OtherShowOnScreen && action == TIdleAction::Nothing ? " (a show is already on screen)" : ""));
  if (!gaveUp && state_.GaveUp) {
    error_ = "the show failed three times within a minute and is not started again until chosen again (" +
             error_ + ")";
    Log(error_);
  }
  Do(action);
  WriteStatus();
}

void TIdleService::Do(TIdleAction action) {
  switch (action) {
    case TIdleAction::Nothing: break;
    case TIdleAction::StartShow: StartShow(); break;
    case TIdleAction::StopShow:
      // A stop while a SIGTERM is already pending does nothing, so the kill timer is not rearmed
      // and its 2 s count from the first stop.
      if (show_.Running() && !show_.Stopping()) {
        Log("ending the show");
        endedByUs_ = true;
        show_.Terminate();
        ArmTimer(killTimer_.fd, kKillAfterMs);
      }
      break;
    // When this timer fires, Turn turns it into IdleTimeAgain.
    case TIdleAction::RunIdleTimeAgain: ArmTimer(againTimer_.fd, choice_.AfterSeconds * 1000); break;
    case TIdleAction::CancelIdleTime: DisarmTimer(againTimer_.fd); break;
  }
}

void TIdleService::StartShow() {
  std::string why;
  // Cleared so that a nonzero exit of this new show counts as a failure.
  endedByUs_ = false;
  if (!show_.Start(choice_.Show, runtime_ + "/showsaver-idle-show.log", why)) {
    error_ = why;
    Log("cannot start the show: " + why);
    // Handle is entered again from inside Do of the outer Handle; the outer one then writes the
    // status a second time.
    Handle(TIdleEvent::ShowFailed);
    return;
  }
  state_.ShowRunning = true;
  Log("started " + choice_.Show + " /s");
}

void TIdleService::ShowProcessEnded() {
  // Reap gives the exit code, or 128 plus the signal; the kill timer is cancelled because the show
  // is gone.
  const int code = show_.Reap();
  DisarmTimer(killTimer_.fd);
  const bool byUs = endedByUs_;
  endedByUs_ = false;
  // Only an exit that the service did not ask for and that is nonzero is a failure; e.g. code 1
  // with a last log line "x" gives "<show> ended with exit code 1: x".
  if (!byUs && code != 0) {
    const std::string line = LastLine(runtime_ + "/showsaver-idle-show.log");
    error_ = choice_.Show + " ended with exit code " + std::to_string(code) + (line.empty() ? "" : ": " + line);
    Handle(TIdleEvent::ShowFailed);
    return;
  }
  Handle(TIdleEvent::ShowEnded);
  // The session is locked only after a show that ended without failing.
  if (choice_.LockAfter) {
    Log("locking the session");
    RunDetached({"loginctl", "lock-session"});
  }
}

// One service per session: a lock that goes with the process, held in
// `lock`; false (and said) when another service holds it.
bool TIdleService::TakeSessionLock(TFd& lock) {
  // O_NOFOLLOW refuses a symlink at the lock path; the open file description lock lives as long as
  // the descriptor in lock, which Run keeps until it returns, and ends with the process.
  lock.fd = ::open(IdleLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // F_OFD_SETLK does not wait: it fails at once when another service holds the lock, and l_start
  // and l_len of 0 cover the whole file.
  if (lock.fd >= 0 && ::fcntl(lock.fd, F_OFD_SETLK, &whole) == 0) return true;
  // The other service's pid comes from the status file it wrote, and is left out when none is
  // there.
  const TIdleStatus status = ReadIdleStatus();
  Log("already running for this session" +
      (status.Pid ? " (pid " + std::to_string(status.Pid) + ")" : std::string()));
  return false;
}

// The signals that end the service, the two timers, the choice's folder
// and the buses, each a descriptor of the one poll loop.
void TIdleService::OpenEvents() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &mask, nullptr);
  signals_.fd = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  // CLOCK_MONOTONIC, so changes of the wall clock do not move the timers.
  againTimer_.fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  killTimer_.fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  // The choice's folder is watched, not the file: `use` replaces the file
  // by renaming a new one over it.
  const std::string folder = IdleConfigFolder();
  inotify_.fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // A failed watch is logged and the service goes on; a new choice is then read only on the next
  // start.
  if (::inotify_add_watch(inotify_.fd, folder.c_str(),
                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE) < 0)
    Log(folder + ": cannot watch it for a new choice (" + std::strerror(errno) + "); restart showidle after showidle use");

  std::vector<std::string> busLog;
  // bus_ may stay null; Open's messages are logged either way.
  bus_ = TIdleBus::Open(busLog);
  for (const std::string& line : busLog) Log(line);
}

// Where idle comes from, in the order of ChooseIdleSource; false (with the
// reasons in the status) when there is none.
bool TIdleService::OpenSource() {
  std::vector<std::string> whys;
  std::string why;
  // Mutter's idle source needs the session bus, then the Wayland protocol, then XSync, the first
  // that opens wins.
  if (bus_) {
    source_ = bus_->OpenMutterIdle(why);
    if (!source_) whys.push_back(why);
  }
  if (!source_) {
    source_ = OpenWaylandIdle(why);
    if (!source_) whys.push_back(why);
  }
  if (!source_) {
    source_ = OpenXSyncIdle(why);
    if (!source_) whys.push_back(why);
  }
  if (source_) {
    Log("idle from " + source_->Name());
    return true;
  }
  std::string all;
  // Every reason is joined with "; ", e.g. "no idle source: a; b; c", and the status is written so
  // `status` can show why Run returned 1.
  for (const std::string& w : whys) all += (all.empty() ? "" : "; ") + w;
  error_ = "no idle source: " + all;
  Log(error_);
  WriteStatus();
  return false;
}

void TIdleService::TakeSourceChanges() {
  std::vector<TIdleChange> changes;
  try {
    // When Take throws, the service stops, but the changes it gathered before throwing are still
    // handled.
    source_->Take(changes);
  } catch (const std::exception& e) {
    Log(std::string("the idle source went away: ") + e.what());
    stopping_ = true;
  }
  for (TIdleChange c : changes) Change(c);
}

// A new choice when the events in the choice's folder touch its file.
void TIdleService::TakeFolderEvents() {
  alignas(inotify_event) char buffer[4096];
  bool ours = false;
  ssize_t len;
  // The nonblocking read is repeated until it returns nothing more; each event is a header
  // followed by e->len bytes of name.
  while ((len = ::read(inotify_.fd, buffer, sizeof buffer)) > 0)
    for (char* p = buffer; p < buffer + len;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      // Events without a name are about the folder itself and are skipped; any number of events on
      // idle.conf lead to a single ReadChoice.
      if (e->len && std::strcmp(e->name, "idle.conf") == 0) ours = true;
      p += sizeof(inotify_event) + e->len;
    }
  if (ours) ReadChoice();
}

// Waits for the next events and answers them; false when poll fails.
bool TIdleService::Turn() {
  // Flush sends what is queued for the source before poll sleeps.
  source_->Flush();
  std::vector<pollfd> fds;
  int timeoutMs = -1;
  // These indices match the order of the push_backs below, and the bus's descriptors follow from
  // busFirst on.
  enum { kSignals, kInotify, kAgain, kKill, kShow, kSource };
  fds.push_back({signals_.fd, POLLIN, 0});
  fds.push_back({inotify_.fd, POLLIN, 0});
  fds.push_back({againTimer_.fd, POLLIN, 0});
  fds.push_back({killTimer_.fd, POLLIN, 0});
  // Without a show the pidfd is -1, and poll ignores negative descriptors.
  fds.push_back({show_.Fd(), POLLIN, 0});
  fds.push_back({source_->Fd(), POLLIN, 0});
  const size_t busFirst = fds.size();
  // AddFds may set timeoutMs, so that poll wakes when the bus needs processing; a timeout then
  // returns n == 0.
  if (bus_) bus_->AddFds(fds, timeoutMs);
  // Changes already read off the source's descriptor would not wake poll.
  const bool sourceHasChanges = source_->HasChanges();
  // Buffered changes make poll return at once, so they are handled in this turn.
  if (sourceHasChanges) timeoutMs = 0;
  const int n = ::poll(fds.data(), fds.size(), timeoutMs);
  if (n < 0) {
    // An interrupted poll is not an error: the next turn just polls again.
    if (errno == EINTR) return true;
    Log(std::string("poll: ") + std::strerror(errno));
    return false;
  }
  if (fds[kSignals].revents) {
    signalfd_siginfo info;
    while (::read(signals_.fd, &info, sizeof info) == sizeof info) {
      Log(std::string("ending on ") + ::strsignal(static_cast<int>(info.ssi_signo)));
      stopping_ = true;
    }
  }
  if (fds[kSource].revents & (POLLHUP | POLLERR)) {
    Log("the idle source " + source_->Name() + " went away");
    stopping_ = true;
  }
  // With source_->Fd() below zero the source is fed by the bus, so its changes are taken after
  // bus_->Process instead.
  if ((fds[kSource].revents & POLLIN) || (sourceHasChanges && source_->Fd() >= 0)) TakeSourceChanges();
  bool busReady = false;
  for (size_t i = busFirst; i < fds.size(); ++i) busReady |= fds[i].revents != 0;
  if (bus_ && (busReady || n == 0 || sourceHasChanges)) {
    bus_->Process();
    if (source_->Fd() < 0) TakeSourceChanges();
    UpdateHolders();
    if (bus_->TakeLocked()) Handle(TIdleEvent::DesktopLocked);
  }
  if (fds[kInotify].revents) TakeFolderEvents();
  if (fds[kAgain].revents) {
    DrainTimer(againTimer_.fd);
    Handle(TIdleEvent::IdleTimeAgain);
  }
  if (fds[kKill].revents) {
    DrainTimer(killTimer_.fd);
    if (show_.Running()) {
      Log("the show did not end within 2 s; killing it");
      show_.Kill();
    }
  }
  // The pidfd becomes readable when the show exits; the Running check keeps a reaped show from
  // being reaped twice.
  if (show_.Running() && fds[kShow].revents) ShowProcessEnded();
  return true;
}

int TIdleService::Run() {
  runtime_ = IdleRuntimeFolder();
  configPath_ = IdleConfigPath();
  // Both folders are checked before anything is opened, so a failure here leaves no files behind.
  if (runtime_.empty()) {
    Log("no runtime folder: XDG_RUNTIME_DIR is not set and /tmp has none of ours");
    return 1;
  }
  if (configPath_.empty()) {
    Log("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return 1;
  }
  // lock lives for all of Run, so the session lock is held until Run returns.
  TFd lock;
  if (!TakeSessionLock(lock)) return 1;
  OpenEvents();
  if (!OpenSource()) return 1;

  ReadChoice();
  // The choice is read first so Watch gets its idle time; a failed read leaves choice_ at its
  // defaults.
  source_->Watch(std::chrono::seconds(choice_.AfterSeconds));
  UpdateHolders();
  WriteStatus();
  while (!stopping_)
    if (!Turn()) return 1;
  // The show does not outlive the service that started it.
  if (show_.Running()) {
    show_.Terminate();
    pollfd p{show_.Fd(), POLLIN, 0};
    // The show gets kKillAfterMs on its pidfd to end after SIGTERM, then is killed, and is reaped
    // either way.
    if (::poll(&p, 1, kKillAfterMs) == 0) show_.Kill();
    show_.Reap();
  }
  ::unlink(IdleStatusPath().c_str());
  return 0;
}

}  // namespace

int RunIdleService() {
  TIdleService service;
  return service.Run();
}

}  // namespace show
