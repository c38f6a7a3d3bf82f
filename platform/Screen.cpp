/*
 * One function-local static TScreen, created on first call at 1024 x 768.
 */
#include "platform/Screen.h"

namespace show {

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

}  // namespace show
