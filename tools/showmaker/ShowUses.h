// What the box after a build tells: how the show built becomes the
// desktop's screen saver, on the system it was built for.
#pragma once

#include <string>
#include <vector>

#include "tools/showpack/ShowSystem.h"

namespace show::maker {

enum class TSystem { Linux, Windows };

// The system this program runs on.
#ifdef _WIN32
constexpr TSystem kThisSystem = TSystem::Windows;
#else
constexpr TSystem kThisSystem = TSystem::Linux;
#endif

// A heading, and the lines to copy, each with what it is for.
struct TShowUses {
  std::string Heading;
  std::vector<pack::TSaverUse> Uses;
  // The show, for the idle service's row on Linux.
  std::string Show;
};

// For the show at `scr` (an absolute path) and its setup program (`setup`,
// empty when none was written). On Linux, the lines an idle daemon takes
// (showpack's own, of the system this program runs on); on Windows, the
// right-click Install of NAME.scr and the setup NAME-setup.exe.
TShowUses ShowUsesFor(TSystem system, const std::string& scr, const std::string& setup);

}  // namespace show::maker
