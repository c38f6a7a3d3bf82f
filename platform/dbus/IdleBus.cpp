// sd-bus rather than GDBus: it is a small C library over one descriptor per
// connection, so both buses join the service's poll loop as they are, with
// no main loop or worker thread of its own and little memory.
#include "platform/dbus/IdleBus.h"

#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace show {

namespace {

// An sd-bus reference, let go with the owner.
struct TBusRef {
  // Flushes queued outgoing messages before closing, so async calls still in the queue are sent.
  sd_bus* bus = nullptr;
  ~TBusRef() {
    if (bus) sd_bus_flush_close_unref(bus);
  }
};
// Unreferencing a slot removes the match, object or pending call it stands for.
struct TSlotRef {
  sd_bus_slot* slot = nullptr;
  ~TSlotRef() {
    if (slot) sd_bus_slot_unref(slot);
  }
};
struct TMessageRef {
  sd_bus_message* m = nullptr;
  ~TMessageRef() {
    if (m) sd_bus_message_unref(m);
  }
};

constexpr const char* kScreenSaverName = "org.freedesktop.ScreenSaver";
constexpr const char* kMutterName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMutterPath = "/org/gnome/Mutter/IdleMonitor/Core";
// KDE's power management (PowerDevil), which owns org.freedesktop.ScreenSaver
// in Plasma and keeps the inhibitors callers give it there.
constexpr const char* kPolicyAgentName = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* kPolicyAgentPath = "/org/kde/Solid/PowerManagement/PolicyAgent";
// Its policy held by whatever keeps the screen on: a video, a presentation.
constexpr uint32_t kChangeScreenSettings = 4;

// Adds the bus's descriptor and shortens timeoutMs (-1 meaning none yet) to the bus's next
// deadline. UINT64_MAX means no deadline. For example a deadline 1500 µs away gives (1500 + 999) /
// 1000 = 2 ms; a passed one gives 0, and waits are capped at 60 s.
void AddBus(sd_bus* bus, std::vector<pollfd>& fds, int& timeoutMs) {
  if (!bus) return;
  const int events = sd_bus_get_events(bus);
  fds.push_back({sd_bus_get_fd(bus), static_cast<short>(events < 0 ? POLLIN : events), 0});
  uint64_t until = 0;
  if (sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
  const int ms = until <= nowUs ? 0 : static_cast<int>(std::min<uint64_t>((until - nowUs + 999) / 1000, 60000));
  if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
}

void ProcessBus(sd_bus* bus) {
  if (!bus) return;
  // sd_bus_process handles one message per call and returns a positive value while there was work,
  // so the loop drains everything queued; zero or an error ends it.
  while (sd_bus_process(bus, nullptr) > 0) {
  }
}

// ---- Mutter's IdleMonitor --------------------------------------------------------

class TMutterIdle final : public TIdleSource {
 public:
  // Takes its own reference on the shared session bus; the single WatchFired match serves both the
  // idle watch and the active watch, told apart by id in OnFired.
  explicit TMutterIdle(sd_bus* bus) : bus_(sd_bus_ref(bus)) {
    sd_bus_match_signal(bus_, &fired_.slot, nullptr, kMutterPath, kMutterName, "WatchFired", &TMutterIdle::OnFired,
                        this);
  }
  ~TMutterIdle() override {
    RemoveWatches();
    sd_bus_unref(bus_);
  }
  std::string Name() const override { return "GNOME (Mutter IdleMonitor)"; }
  // Has no descriptor of its own: its replies and signals come in on the session bus that
  // TSdIdleBus polls and processes.
  int Fd() const override { return -1; }

  // Replaces any earlier watches and starts over as active, without reporting an Active change.
  // The idle time is asked for as well, so a session already idle that long is reported at once
  // rather than left to the watch.
  void Watch(std::chrono::milliseconds idleTime) override {
    RemoveWatches();
    idle_ = false;
    uint64_t idleNow = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    TMessageRef reply;
    if (sd_bus_call_method(bus_, kMutterName, kMutterPath, kMutterName, "AddIdleWatch", &error, &reply.m, "t",
                           static_cast<uint64_t>(idleTime.count())) >= 0)
      sd_bus_message_read(reply.m, "u", &idleWatch_);
    sd_bus_error_free(&error);
    TMessageRef time;
    if (sd_bus_call_method(bus_, kMutterName, kMutterPath, kMutterName, "GetIdletime", &error, &time.m, "") >= 0 &&
        sd_bus_message_read(time.m, "t", &idleNow) >= 0 && idleNow >= static_cast<uint64_t>(idleTime.count()))
      BecameIdle();
    sd_bus_error_free(&error);
  }

  void Take(std::vector<TIdleChange>& changes) override {
    changes.insert(changes.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }
  bool HasChanges() const override { return !pending_.empty(); }

 private:
  // The idle_ guard keeps the watch and the GetIdletime check from reporting Idle twice for the
  // same stretch.
  void BecameIdle() {
    if (idle_) return;
    idle_ = true;
    pending_.push_back(TIdleChange::Idle);
    // A one-shot watch Mutter removes once it fires.
    sd_bus_call_method_async(bus_, nullptr, kMutterName, kMutterPath, kMutterName, "AddUserActiveWatch",
                             &TMutterIdle::OnActiveWatch, this, "");
  }
  static int OnActiveWatch(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* me = static_cast<TMutterIdle*>(self);
    // On an error reply activeWatch_ stays 0, so the return to activity is never reported for this
    // stretch.
    if (!sd_bus_message_is_method_error(m, nullptr)) sd_bus_message_read(m, "u", &me->activeWatch_);
    return 0;
  }
  // Example: with idleWatch_ 5 and activeWatch_ 7, id 5 reports Idle, and id 7, only while idle,
  // reports Active and clears activeWatch_, as that watch is spent.
  static int OnFired(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* me = static_cast<TMutterIdle*>(self);
    uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) < 0) return 0;
    if (id == me->idleWatch_ && me->idleWatch_) {
      me->BecameIdle();
    } else if (id == me->activeWatch_ && me->activeWatch_ && me->idle_) {
      me->activeWatch_ = 0;
      me->idle_ = false;
      me->pending_.push_back(TIdleChange::Active);
    }
    return 0;
  }
  // The removals are sent without waiting for replies; the ids are zeroed at once so late signals
  // for them match nothing.
  void RemoveWatches() {
    for (uint32_t* id : {&idleWatch_, &activeWatch_})
      if (*id) {
        sd_bus_call_method_async(bus_, nullptr, kMutterName, kMutterPath, kMutterName, "RemoveWatch", nullptr,
                                 nullptr, "u", *id);
        *id = 0;
      }
  }

  sd_bus* bus_;
  TSlotRef fired_;
  uint32_t idleWatch_ = 0, activeWatch_ = 0;
  bool idle_ = false;
  // Changes gather here until the next Take moves them out.
  std::vector<TIdleChange> pending_;
};

// ---- The bus side of the service -------------------------------------------------

class TSdIdleBus final : public TIdleBus {
 public:
  bool Connect(std::vector<std::string>& log);

  // A bus that failed to open is skipped by AddBus.
  void AddFds(std::vector<pollfd>& fds, int& timeoutMs) override {
    AddBus(session_.bus, fds, timeoutMs);
    AddBus(system_.bus, fds, timeoutMs);
  }
  void Process() override {
    ProcessBus(session_.bus);
    ProcessBus(system_.bus);
  }
  // One line for each ScreenSaver cookie, then one for PowerDevil while it holds the screen on,
  // listing the applications it reported, and one when logind blocks idle.
  std::vector<std::string> Holders() const override {
    std::vector<std::string> h;
    for (const auto& [cookie, inhibit] : inhibits_) h.push_back(inhibit.Who);
    if (kdeHeld_) {
      std::string who;
      for (const auto& [application, reason] : kdeWho_) who += (who.empty() ? "" : ", ") + application + ": " + reason;
      h.push_back("KDE power management: the screen is kept on" + (who.empty() ? std::string() : " (" + who + ")"));
    }
    if (logindIdle_) h.push_back("logind: an idle inhibitor (systemd-inhibit --list names it)");
    return h;
  }
  // Read and cleared in one step, so each lock is reported once and several locks between two
  // calls come out as one.
  bool TakeLocked() override {
    const bool locked = locked_;
    locked_ = false;
    return locked;
  }
  std::unique_ptr<TIdleSource> OpenMutterIdle(std::string& why) override {
    if (!session_.bus) {
      why = "no session bus for GNOME's IdleMonitor";
      return nullptr;
    }
    // GetNameOwner fails when nobody owns the name, which is taken to mean GNOME's IdleMonitor is
    // absent.
    if (sd_bus_call_method(session_.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", nullptr, nullptr, "s", kMutterName) < 0) {
      why = "no GNOME IdleMonitor on the session bus";
      return nullptr;
    }
    return std::make_unique<TMutterIdle>(session_.bus);
  }

 public:
  struct TInhibit {
    std::string Sender;  // the caller's unique name
    std::string Who;     // "APPLICATION: REASON"
  };

  void ServeScreenSaver(std::vector<std::string>& log);
  void FollowPowerDevil();
  void AskPowerDevil();
  void WatchLogind(std::vector<std::string>& log);
  void ReadBlockInhibited();

  static int OnInhibit(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnUnInhibit(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnGetActive(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnNameOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*);
  static int OnActiveChanged(sd_bus_message* m, void* self, sd_bus_error*);
  static int OnLock(sd_bus_message* m, void* self, sd_bus_error*);
  static int OnLogindChanged(sd_bus_message* m, void* self, sd_bus_error*);
  static int OnBlockInhibited(sd_bus_message* m, void* self, sd_bus_error*);
  static int OnKdeInhibitionsChanged(sd_bus_message* m, void* self, sd_bus_error*);
  static int OnKdeHasInhibition(sd_bus_message* m, void* self, sd_bus_error*);

  TBusRef session_, system_;
  // objects_ holds the two object paths registered by ServeScreenSaver, in that order.
  TSlotRef objects_[2], ownerChanged_, gnomeActive_, kdeActive_, logindChanged_, lock_;
  TSlotRef kdeChanged_, kdeAsked_;
  std::map<uint32_t, TInhibit> inhibits_;
  // Starts at 1, so cookie 0 is never handed out at first.
  uint32_t nextCookie_ = 1;
  bool logindIdle_ = false;
  bool followKde_ = false;  // the desktop serves org.freedesktop.ScreenSaver
  bool kdeHeld_ = false;    // PowerDevil holds ChangeScreenSettings
  std::map<std::string, std::string> kdeWho_;  // its inhibitions' applications and reasons
  bool locked_ = false;
  std::string sessionPath_;
};

// Unprivileged, so any caller on the session bus may use these methods.
const sd_bus_vtable kScreenSaverVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", &TSdIdleBus::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", &TSdIdleBus::OnUnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", &TSdIdleBus::OnGetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

bool TSdIdleBus::Connect(std::vector<std::string>& log) {
  // On failure the pointer is cleared so that every later null check sees the bus as absent;
  // either bus alone is enough to go on.
  if (sd_bus_open_user(&session_.bus) < 0) {
    session_.bus = nullptr;
    log.push_back("no session bus: video players cannot hold the show back through org.freedesktop.ScreenSaver");
  }
  if (sd_bus_open_system(&system_.bus) < 0) {
    system_.bus = nullptr;
    log.push_back("no system bus: logind's idle inhibitors and lock are not followed");
  }
  if (!session_.bus && !system_.bus) return false;
  if (session_.bus) ServeScreenSaver(log);
  if (system_.bus) WatchLogind(log);
  return true;
}

// org.freedesktop.ScreenSaver, where no desktop serves it (sway, bare X11):
// browsers and video players call Inhibit there while a video plays. Where
// a desktop owns the name, GNOME's idle source honours what it is told, and
// Plasma's PowerDevil is asked (FollowPowerDevil).
void TSdIdleBus::ServeScreenSaver(std::vector<std::string>& log) {
  sd_bus* bus = session_.bus;
  // Both paths the callers use.
  sd_bus_add_object_vtable(bus, &objects_[0].slot, "/org/freedesktop/ScreenSaver", kScreenSaverName,
                           kScreenSaverVtable, this);
  sd_bus_add_object_vtable(bus, &objects_[1].slot, "/ScreenSaver", kScreenSaverName, kScreenSaverVtable, this);
  // With flags 0 the request neither queues nor replaces, so a name the desktop already owns fails
  // with -EEXIST.
  const int r = sd_bus_request_name(bus, kScreenSaverName, 0);
  if (r < 0) {
    // Without the name, the objects would only answer calls sent to this connection's own address,
    // so they are removed.
    for (TSlotRef& object : objects_) {
      sd_bus_slot_unref(object.slot);
      object.slot = nullptr;
    }
    log.push_back(std::string(kScreenSaverName) + " is served by the desktop" +
                  (r == -EEXIST ? "" : std::string(" or cannot be had: ") + std::strerror(-r)));
  } else {
    log.push_back(std::string("serving ") + kScreenSaverName + " for video players' inhibitors");
  }
  // A caller that leaves the bus lets go of its inhibitors.
  sd_bus_match_signal(bus, &ownerChanged_.slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus", "NameOwnerChanged", &TSdIdleBus::OnNameOwnerChanged, this);
  // The desktop's own lock coming up (GNOME, and KDE, which owns the name).
  sd_bus_match_signal(bus, &gnomeActive_.slot, nullptr, nullptr, "org.gnome.ScreenSaver", "ActiveChanged",
                      &TSdIdleBus::OnActiveChanged, this);
  // The desktop owns the name: its own ActiveChanged under the freedesktop interface signals its
  // lock, and PowerDevil is asked about inhibitors.
  if (r < 0) {
    sd_bus_match_signal(bus, &kdeActive_.slot, nullptr, nullptr, kScreenSaverName, "ActiveChanged",
                        &TSdIdleBus::OnActiveChanged, this);
    FollowPowerDevil();
  }
}

// Where Plasma owns org.freedesktop.ScreenSaver, the inhibitors given there
// are PowerDevil's: the service follows its ChangeScreenSettings policy,
// asked again whenever its inhibitions change or it comes on the bus.
void TSdIdleBus::FollowPowerDevil() {
  // Set even on desktops other than Plasma; there the HasInhibition call fails and kdeHeld_ stays
  // false.
  followKde_ = true;
  sd_bus_match_signal(session_.bus, &kdeChanged_.slot, nullptr, kPolicyAgentPath, kPolicyAgentName,
                      "InhibitionsChanged", &TSdIdleBus::OnKdeInhibitionsChanged, this);
  AskPowerDevil();
}

void TSdIdleBus::AskPowerDevil() {
  // An answer still to come is stale now.
  sd_bus_slot_unref(kdeAsked_.slot);
  // Unreferencing the slot of a pending call cancels it, so its callback never runs with an
  // outdated answer.
  kdeAsked_.slot = nullptr;
  TMessageRef call;
  if (sd_bus_message_new_method_call(session_.bus, &call.m, kPolicyAgentName, kPolicyAgentPath, kPolicyAgentName,
                                     "HasInhibition") < 0)
    return;
  // Asked, never started: on another desktop it is not ours to bring up.
  sd_bus_message_set_auto_start(call.m, 0);
  if (sd_bus_message_append(call.m, "u", kChangeScreenSettings) >= 0)
    sd_bus_call_async(session_.bus, &kdeAsked_.slot, call.m, &TSdIdleBus::OnKdeHasInhibition, this, 0);
}

int TSdIdleBus::OnKdeHasInhibition(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* me = static_cast<TSdIdleBus*>(self);
  int held = 0;
  // An error reply or an unreadable one counts as not held.
  if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "b", &held) < 0) held = 0;
  me->kdeHeld_ = held != 0;
  return 0;
}

// InhibitionsChanged(a(ss) added, as removed): the applications and their
// reasons, for the status; whether they keep the screen on is asked.
int TSdIdleBus::OnKdeInhibitionsChanged(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* me = static_cast<TSdIdleBus*>(self);
  const char *application = nullptr, *reason = nullptr;
  if (sd_bus_message_enter_container(m, 'a', "(ss)") >= 0) {
    while (sd_bus_message_read(m, "(ss)", &application, &reason) > 0) me->kdeWho_[application] = reason;
    sd_bus_message_exit_container(m);
    if (sd_bus_message_enter_container(m, 'a', "s") >= 0) {
      while (sd_bus_message_read(m, "s", &application) > 0) me->kdeWho_.erase(application);
      sd_bus_message_exit_container(m);
    }
  }
  me->AskPowerDevil();
  return 0;
}

void TSdIdleBus::WatchLogind(std::vector<std::string>& log) {
  sd_bus* bus = system_.bus;
  // Watches property changes on the manager path; the first value is read straight away, since no
  // signal comes until it changes.
  sd_bus_match_signal(bus, &logindChanged_.slot, nullptr, "/org/freedesktop/login1",
                      "org.freedesktop.DBus.Properties", "PropertiesChanged", &TSdIdleBus::OnLogindChanged, this);
  ReadBlockInhibited();
  // This session's Lock: the one named in the environment, else the user's
  // graphical session (a user service runs outside any session).
  sd_bus_error error = SD_BUS_ERROR_NULL;
  TMessageRef reply;
  const char* id = std::getenv("XDG_SESSION_ID");
  const char* path = nullptr;
  // The Display property of the user is a struct of session id and object path; an empty id means
  // the user has no graphical session, and then no path is taken.
  if (id && *id &&
      sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                         "GetSession", &error, &reply.m, "s", id) >= 0 &&
      sd_bus_message_read(reply.m, "o", &path) >= 0 && path) {
    sessionPath_ = path;
  } else {
    sd_bus_error_free(&error);
    TMessageRef display;
    const char* sid = nullptr;
    if (sd_bus_get_property(bus, "org.freedesktop.login1", "/org/freedesktop/login1/user/self",
                            "org.freedesktop.login1.User", "Display", &error, &display.m, "(so)") >= 0 &&
        sd_bus_message_read(display.m, "(so)", &sid, &path) >= 0 && path && *sid)
      sessionPath_ = path;
  }
  sd_bus_error_free(&error);
  if (sessionPath_.empty()) {
    log.push_back("logind names no session of ours: its Lock is not followed");
    return;
  }
  sd_bus_match_signal(bus, &lock_.slot, nullptr, sessionPath_.c_str(),
                      "org.freedesktop.login1.Session", "Lock", &TSdIdleBus::OnLock, this);
}

void TSdIdleBus::ReadBlockInhibited() {
  // The value arrives later through OnBlockInhibited, not on return.
  sd_bus_call_method_async(system_.bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.DBus.Properties", "Get", &TSdIdleBus::OnBlockInhibited, this, "ss",
                           "org.freedesktop.login1.Manager", "BlockInhibited");
}

int TSdIdleBus::OnBlockInhibited(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* me = static_cast<TSdIdleBus*>(self);
  const char* what = nullptr;
  // The property comes wrapped in a variant, which "v" opens with the inner type "s".
  if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "v", "s", &what) < 0 || !what) return 0;
  // A colon-separated list: "idle:sleep".
  const std::string list = std::string(":") + what + ":";
  // The added colons make the first and last entries match as well and keep longer names from
  // matching: "sleep:idle" becomes ":sleep:idle:", which contains ":idle:".
  me->logindIdle_ = list.find(":idle:") != std::string::npos;
  return 0;
}

int TSdIdleBus::OnLogindChanged(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* me = static_cast<TSdIdleBus*>(self);
  const char* interface = nullptr;
  // The first argument of PropertiesChanged names the interface; changes to other interfaces on
  // that path are ignored.
  if (sd_bus_message_read(m, "s", &interface) < 0 || std::strcmp(interface, "org.freedesktop.login1.Manager") != 0)
    return 0;
  // Whether the new value came along or only its name: read it again.
  me->ReadBlockInhibited();
  return 0;
}

int TSdIdleBus::OnInhibit(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* me = static_cast<TSdIdleBus*>(self);
  const char* application = nullptr;
  const char* reason = nullptr;
  const int r = sd_bus_message_read(m, "ss", &application, &reason);
  // A negative return makes sd-bus answer the caller with an error.
  if (r < 0) return r;
  const uint32_t cookie = me->nextCookie_++;
  const char* sender = sd_bus_message_get_sender(m);
  // The sender's unique name is kept so that UnInhibit can check the caller and NameOwnerChanged
  // can drop its cookies when it leaves.
  me->inhibits_[cookie] = {sender ? sender : "", std::string(application) + ": " + reason};
  return sd_bus_reply_method_return(m, "u", cookie);
}

int TSdIdleBus::OnUnInhibit(sd_bus_message* m, void* self, sd_bus_error* error) {
  auto* me = static_cast<TSdIdleBus*>(self);
  uint32_t cookie = 0;
  const int r = sd_bus_message_read(m, "u", &cookie);
  if (r < 0) return r;
  const auto at = me->inhibits_.find(cookie);
  const char* sender = sd_bus_message_get_sender(m);
  // Only the caller that took a cookie gives it back.
  if (at == me->inhibits_.end() || (sender && at->second.Sender != sender))
    return sd_bus_error_setf(error, "org.freedesktop.ScreenSaver.Error.NotInhibited", "no inhibitor with cookie %u",
                             cookie);
  me->inhibits_.erase(at);
  return sd_bus_reply_method_return(m, "");
}

int TSdIdleBus::OnGetActive(sd_bus_message* m, void*, sd_bus_error*) {
  // Always reports that no screensaver is active.
  return sd_bus_reply_method_return(m, "b", 0);
}

int TSdIdleBus::OnNameOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*) {
  auto* me = static_cast<TSdIdleBus*>(self);
  const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
  // PowerDevil's name changing owner resets its list: a new owner is asked afresh, and an empty
  // new owner means it left, so nothing is held.
  if (me->followKde_ && std::strcmp(name, kPolicyAgentName) == 0) {
    me->kdeWho_.clear();
    if (*newOwner) {
      me->AskPowerDevil();
    } else {
      me->kdeHeld_ = false;
    }
    return 0;
  }
  // Only names that lost their owner matter; a unique name appears in this signal as both the name
  // and its old owner.
  if (*newOwner) return 0;
  for (auto it = me->inhibits_.begin(); it != me->inhibits_.end();)
    it = it->second.Sender == name ? me->inhibits_.erase(it) : std::next(it);
  return 0;
}

int TSdIdleBus::OnActiveChanged(sd_bus_message* m, void* self, sd_bus_error*) {
  int active = 0;
  // Only a lock is recorded; an unlock does not clear a lock not yet taken by TakeLocked.
  if (sd_bus_message_read(m, "b", &active) >= 0 && active) static_cast<TSdIdleBus*>(self)->locked_ = true;
  return 0;
}

int TSdIdleBus::OnLock(sd_bus_message*, void* self, sd_bus_error*) {
  static_cast<TSdIdleBus*>(self)->locked_ = true;
  return 0;
}

}  // namespace

std::unique_ptr<TIdleBus> TIdleBus::Open(std::vector<std::string>& log) {
  auto bus = std::make_unique<TSdIdleBus>();
  // Null only when neither bus could be opened; the reasons are already in log.
  if (!bus->Connect(log)) return nullptr;
  return bus;
}

}  // namespace show
