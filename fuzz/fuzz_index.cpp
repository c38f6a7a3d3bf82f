// Any bytes as an image container, read only as far as its index: by the
// saver and by showpack's inspection.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Index({data, size});
  return 0;
}
