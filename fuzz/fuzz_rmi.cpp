// Any bytes as a RIFF MIDI file: find the MIDI data inside it.
#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  show::fuzz::Rmi({data, size});
  return 0;
}
