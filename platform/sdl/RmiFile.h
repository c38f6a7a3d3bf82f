// RIFF MIDI (.rmi): a standard MIDI file wrapped in a RIFF container of form
// type "RMID". The music library reads only the bare MIDI file, so the player
// hands it the payload of the "data" chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace show {

// True when the bytes start with "RIFF", a size and the form type "RMID".
bool IsRmid(std::span<const uint8_t> file);

// The payload of the first "data" chunk of an RMID file (the standard MIDI
// file), or nothing when the bytes are no RMID file or hold no "data" chunk.
// The span points into file.
std::optional<std::span<const uint8_t>> RmidMidiData(std::span<const uint8_t> file);

}  // namespace show
