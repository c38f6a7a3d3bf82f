// Any bytes as a JPEG file: read its header, decode it and draw it.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Jpeg({data, size});
  return 0;
}
