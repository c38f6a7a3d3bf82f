// `showpack inspect`: a built show read back, in a readable form or as a
// description that `showpack build` accepts.
#pragma once

#include <ostream>
#include <string>

namespace show::pack {

struct TInspectOptions {
  std::string Settings;    // NAME.epc
  std::string Container;   // NAME.epi; empty: beside the settings file, when there
  bool AsJson = false;
  std::string ExtractDir;  // empty: extract nothing
};

// Writes the report (or the description) to out. With ExtractDir, slide n's
// picture goes to DIR/slideNNN plus its stored extension, the sound file
// beside the settings file (when there is one) is copied there, and the
// description names those files by absolute path. Raises EShowPack.
void InspectShow(const TInspectOptions& options, std::ostream& out);

}  // namespace show::pack
