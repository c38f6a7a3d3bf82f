// Any bytes as an image container file: open it, then fetch and draw every one
// of the 256 entries.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Container({data, size});
  return 0;
}
