// wlinhibit: a Wayland client that holds an idle inhibitor, as a video
// player does: a small window (an xdg toplevel with one grey buffer) and a
// zwp_idle_inhibitor_v1 on its surface, kept until the program is ended.
// Writes "inhibiting" to standard error once the compositor has the window on screen.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "idle-inhibit-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// Filled in by OnGlobal during the first roundtrip; main stops with status 1 if any of the four is
// still null.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wmBase = nullptr;
zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
// Set by the configure handler. Under xdg-shell, a buffer may be attached only after the first
// configure is acknowledged, so main dispatches until this is true.
bool configured = false;

// Binds each global this client uses at a fixed version and ignores every other interface.
void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
    inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wlinhibit: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  // The global_remove slot must be filled, so it gets a handler that does nothing.
  static const wl_registry_listener registryListener = {OnGlobal, [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &registryListener, nullptr);
  // One roundtrip makes sure every global announced so far has gone through OnGlobal before the
  // nulls are checked.
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wmBase || !inhibitManager) {
    std::fprintf(stderr, "wlinhibit: the compositor lacks a global this client needs\n");
    return 1;
  }
  static const xdg_wm_base_listener wmListener = {
      [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
  xdg_wm_base_add_listener(wmBase, &wmListener, nullptr);

  wl_surface* surface = wl_compositor_create_surface(compositor);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
  static const xdg_surface_listener surfaceListener = {[](void*, xdg_surface* s, uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    configured = true;
  }};
  xdg_surface_add_listener(xdgSurface, &surfaceListener, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_set_title(toplevel, "video");
  // Committing with no buffer asks the compositor for the first configure.
  wl_surface_commit(surface);
  // Dispatches until the configure arrives, or until dispatch returns -1 when the connection
  // fails.
  while (!configured && wl_display_dispatch(display) >= 0) {
  }

  constexpr int kW = 64, kH = 64;
  // The anonymous memory file backs the shared-memory pool: 64 × 64 pixels × 4 bytes (XRGB8888) =
  // 16384 bytes.
  const int fd = memfd_create("wlinhibit", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, kW * kH * 4) != 0) return 1;
  void* pixels = mmap(nullptr, kW * kH * 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // Every byte set to 0x80 gives the mid-grey pixels.
  std::memset(pixels, 0x80, kW * kH * 4);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, kW * kH * 4);
  // The stride is 64 × 4 = 256 bytes per row, starting at offset 0 of the pool.
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kW, kH, kW * 4, WL_SHM_FORMAT_XRGB8888);
  // The inhibitor is not kept in a variable; it stays in place as long as the connection is open,
  // so it ends when the program ends.
  zwp_idle_inhibit_manager_v1_create_inhibitor(inhibitManager, surface);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, kW, kH);
  wl_surface_commit(surface);
  // The roundtrip makes the compositor process the inhibitor, buffer and commit before
  // "inhibiting" is written.
  wl_display_roundtrip(display);
  std::fprintf(stderr, "inhibiting\n");
  // Runs until the connection fails, answering pings meanwhile; the program is meant to be ended
  // from outside.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
