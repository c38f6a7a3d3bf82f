// wlpointer: moves the pointer of a Wayland compositor that offers virtual
// pointers (wlroots' protocol), for the tests of the real program.
//
//   wlpointer WIDTHxHEIGHT X,Y [X,Y ...]
//
// Each X,Y is a position on the desktop of WIDTH x HEIGHT pixels (all the
// outputs together); the pointer goes there in one absolute motion, and the
// compositor has handled it before the next one goes.
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

}  // namespace

int main(int argc, char** argv) {
  unsigned width = 0, height = 0;
  if (argc < 3 || std::sscanf(argv[1], "%ux%u", &width, &height) != 2 || width == 0 || height == 0) {
    std::fprintf(stderr, "usage: wlpointer WIDTHxHEIGHT X,Y [X,Y ...]\n");
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wlpointer: no Wayland compositor\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &g);
  wl_display_roundtrip(display);
  if (!g.seat || !g.manager) {
    std::fprintf(stderr, "wlpointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
  uint32_t time = 1;
  for (int i = 2; i < argc; ++i) {
    unsigned x = 0, y = 0;
    if (std::sscanf(argv[i], "%u,%u", &x, &y) != 2) {
      std::fprintf(stderr, "wlpointer: not a position: %s\n", argv[i]);
      return 2;
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
    zwlr_virtual_pointer_v1_frame(pointer);
    time += 20;
    wl_display_roundtrip(display);
    // The compositor has the motion; the program under the pointer gets time
    // to read it before the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  zwlr_virtual_pointer_manager_v1_destroy(g.manager);
  wl_seat_destroy(g.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
