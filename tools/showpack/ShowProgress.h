// The progress bar of a build on a terminal: pictures done, bytes read and
// an estimate of the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace show::pack {

// The progress part of the line: a bar of `width` cells filled by the bytes
// done, "153.2/480.0 MB" and "0:42 left" (the time so far scaled by the
// bytes still to go; left out until something is done).
std::string ProgressLine(uint64_t bytesDone, uint64_t bytesTotal, double seconds, int width = 24);

class TProgress {
 public:
  // Writes to `out` when it is not null (a terminal); quiet otherwise.
  TProgress(std::ostream* out, size_t count, uint64_t bytesTotal);
  // Before picture `number` (from 1): "packing image 3 of 40: NAME" and
  // the progress so far.
  void Begin(size_t number, const std::string& name);
  // After each picture, with the bytes of its file.
  void Step(uint64_t bytes);
  // Clears the line.
  void Done();

 private:
  std::ostream* out_;
  size_t count_;
  uint64_t total_, bytes_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace show::pack
