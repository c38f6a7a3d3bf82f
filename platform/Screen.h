// The primary display as the program sees it: its size in pixels. The host
// sets it from the window system; tools that draw off-screen set their own.
#pragma once

#include <cstdint>

namespace show {

struct TScreen {
  int32_t Width = 1024;
  int32_t Height = 768;
};

// The program's one screen object.
TScreen& Screen();

}  // namespace show
