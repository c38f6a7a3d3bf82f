/*
 * Turns SHOWSAVER_TRANSITION_MS into the saver's pacing, with slides composed in the background.
 */
#include "showsaver/host/TransitionPacing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace show {

int32_t TransitionMsFrom(const char* value) {
  if (!value || !*value) return kDefaultTransitionMs;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(value, &end, 10);
  // Trailing text, as in "500ms", or no digits at all gives the default.
  if (*end || end == value) return kDefaultTransitionMs;
  // strtoll saturates on overflow, so the sign picks 0 or the maximum.
  if (errno == ERANGE) return v < 0 ? 0 : kMaxTransitionMs;
  return static_cast<int32_t>(std::clamp<long long>(v, 0, kMaxTransitionMs));
}

TShowPacing SaverPacing() {
  TShowPacing p;
  p.TransitionMs = TransitionMsFrom(std::getenv("SHOWSAVER_TRANSITION_MS"));
  p.ComposeInBackground = true;
  return p;
}

}  // namespace show
