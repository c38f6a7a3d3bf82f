// Any bytes as a BMP file: decode it and draw it.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Bmp({data, size});
  return 0;
}
