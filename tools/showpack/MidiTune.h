// `showpack tune`: a short background melody as a Standard MIDI File, so that
// a show can have music without shipping a recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace show::pack {

// A format-0 MIDI file: a four-chord progression played four times by a
// vibraphone over a warm pad and a bass, about 40 seconds at 96 beats per
// minute.
std::vector<uint8_t> MakeTune();

// Writes MakeTune() to the path (through a temporary file in its folder).
// Raises EShowPack.
void WriteTune(const std::string& path);

}  // namespace show::pack
