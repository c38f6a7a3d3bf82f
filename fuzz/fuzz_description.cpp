// Any bytes as showpack's JSON description of a show: parse and check it.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Description({data, size});
  return 0;
}
