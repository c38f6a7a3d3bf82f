// Idle on Wayland compositors: ext-idle-notify-v1 (wayland-protocols'
// staging protocol), else KDE's older org_kde_kwin_idle, which sway 1.7
// offers. The compositor sends idled when the seat has had no input for the
// time asked, and resumed at the next input; it also holds idled back while
// a client's idle inhibitor (idle-inhibit) shows on screen.
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client.h"
#include "idle-client.h"
#include "platform/SysUtils.h"
#include "platform/idle/IdleSource.h"

namespace show {

namespace {

// Watches one Wayland seat for idleness and turns the compositor's idled and resumed events into a
// queue of TIdleChange values. OpenWaylandIdle connects and, in one round trip, binds a seat and
// whichever idle notifiers the compositor offers. Watch then asks for a notification object for
// the given time, using ext_ whenever it is bound. Events arrive through dispatch into Changed,
// which keeps only real transitions in pending_, and Take hands them out. The caller polls Fd,
// calls Flush before waiting, and calls Take when the descriptor is readable or HasChanges is
// true.
class TWaylandIdle final : public TIdleSource {
 public:
  // Release comes first, so each notification object is destroyed before its notifier. The display
  // is disconnected last, after every object made on it.
  ~TWaylandIdle() override {
    Release();
    if (ext_) ext_idle_notifier_v1_destroy(ext_);
    if (kde_) org_kde_kwin_idle_destroy(kde_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
  }

  // wl_display_connect(nullptr) reads WAYLAND_DISPLAY itself; the variable is checked here so the
  // failure can give a message.
  bool Connect(std::string& why) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
      why = "no Wayland display (WAYLAND_DISPLAY is not set)";
      return false;
    }
    display_ = wl_display_connect(nullptr);
    if (!display_) {
      why = std::string("cannot connect to the Wayland display ") + name;
      return false;
    }
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener = {&TWaylandIdle::OnGlobal, [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    // This round trip delivers the initial globals, so OnGlobal has set seat_, ext_ and kde_
    // before the check below. The global_remove handler ignores removals.
    wl_display_roundtrip(display_);
    if (!seat_ || (!ext_ && !kde_)) {
      why = std::string("the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle") +
            (seat_ ? "" : " (or no seat)");
      return false;
    }
    return true;
  }

  std::string Name() const override {
    return ext_ ? "Wayland (ext-idle-notify-v1)" : "Wayland (org_kde_kwin_idle)";
  }
  int Fd() const override { return wl_display_get_fd(display_); }

  void Watch(std::chrono::milliseconds idleTime) override {
    Release();
    // The count is passed on as milliseconds; for example, five minutes becomes 300000.
    const auto ms = static_cast<uint32_t>(idleTime.count());
    if (ext_) {
      static const ext_idle_notification_v1_listener listener = {
          [](void* self, ext_idle_notification_v1*) { static_cast<TWaylandIdle*>(self)->Changed(true); },
          [](void* self, ext_idle_notification_v1*) { static_cast<TWaylandIdle*>(self)->Changed(false); }};
      extNote_ = ext_idle_notifier_v1_get_idle_notification(ext_, ms, seat_);
      ext_idle_notification_v1_add_listener(extNote_, &listener, this);
    } else {
      static const org_kde_kwin_idle_timeout_listener listener = {
          [](void* self, org_kde_kwin_idle_timeout*) { static_cast<TWaylandIdle*>(self)->Changed(true); },
          [](void* self, org_kde_kwin_idle_timeout*) { static_cast<TWaylandIdle*>(self)->Changed(false); }};
      // The KDE request takes the seat before the timeout, the reverse of the ext request.
      kdeNote_ = org_kde_kwin_idle_get_idle_timeout(kde_, seat_, ms);
      org_kde_kwin_idle_timeout_add_listener(kdeNote_, &listener, this);
    }
    // The request is sent now rather than waiting for the next dispatch.
    wl_display_flush(display_);
  }

  void Take(std::vector<TIdleChange>& changes) override {
    // Changes dispatched already (on a round trip, or from the queue while
    // flushing) need no read, and the descriptor may have nothing: reading
    // then would wait. Otherwise it is readable and this reads without
    // waiting.
    if (pending_.empty() && wl_display_dispatch(display_) < 0)
      throw Exception("the Wayland compositor closed the connection");
    changes.insert(changes.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  void Flush() override {
    // Events already queued are handled here, so pending_ can fill without a read; HasChanges then
    // tells the caller to Take without waiting on the descriptor.
    wl_display_dispatch_pending(display_);
    wl_display_flush(display_);
  }

  bool HasChanges() const override { return !pending_.empty(); }

 private:
  static void OnGlobal(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* me = static_cast<TWaylandIdle*>(self);
    // Only the first seat announced is bound. Every global is bound at version 1.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !me->seat_)
      me->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
      me->ext_ = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
      me->kde_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
  void Changed(bool idle) {
    // Repeats are dropped: with idle_ already false, a resumed event adds nothing.
    if (idle == idle_) return;
    idle_ = idle;
    pending_.push_back(idle ? TIdleChange::Idle : TIdleChange::Active);
  }
  void Release() {
    if (extNote_) ext_idle_notification_v1_destroy(extNote_);
    if (kdeNote_) org_kde_kwin_idle_timeout_release(kdeNote_);
    extNote_ = nullptr;
    kdeNote_ = nullptr;
    // The next idled event after a new Watch is always reported, even when the seat was idle under
    // the old time.
    idle_ = false;
  }

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* ext_ = nullptr;
  org_kde_kwin_idle* kde_ = nullptr;
  ext_idle_notification_v1* extNote_ = nullptr;
  org_kde_kwin_idle_timeout* kdeNote_ = nullptr;
  bool idle_ = false;
  std::vector<TIdleChange> pending_;
};

}  // namespace

std::unique_ptr<TIdleSource> OpenWaylandIdle(std::string& why) {
  auto source = std::make_unique<TWaylandIdle>();
  // On failure why is set, and the unique_ptr destroys the half-connected source, whose destructor
  // disconnects it.
  if (!source->Connect(why)) return nullptr;
  return source;
}

}  // namespace show
