// Any bytes as a setup program: read the show appended to it.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Setup({data, size});
  return 0;
}
