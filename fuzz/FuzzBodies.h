// What each fuzz target does with its input, shared by the libFuzzer
// programs and by the test that replays kept inputs in the normal suite.
// The system's own errors are expected; anything else (a crash, a sanitizer
// report, a stray exception) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace show::fuzz {

using Input = std::span<const uint8_t>;
using Bytes = std::vector<uint8_t>;

void Container(Input data);    // any bytes as an image container file
void Index(Input data);        // the same, only as far as its index
void Bmp(Input data);          // a BMP file
void Jpeg(Input data);         // a JPEG file
void Rmi(Input data);          // a RIFF MIDI file
void Description(Input data);  // showpack's JSON description of a show
void Setup(Input data);        // a setup program, NAME-setup.exe, with its appended show

struct TTarget {
  const char* Name;  // fuzz_<Name> is the program, fuzz/crashes/<Name> its kept inputs
  void (*Run)(Input);
};
extern const std::vector<TTarget> Targets;

// A small starting corpus for the target: name and bytes of each input.
std::vector<std::pair<std::string, Bytes>> Seeds(const std::string& target);

}  // namespace show::fuzz
