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

// How the line is drawn over itself on a terminal.
struct TTerminalLine {
  // The rest of the line is cleared with the escape ESC [ K (terminals on
  // Linux); otherwise by writing spaces over what the last line left (the
  // Windows console, which need not know the escape).
  bool ClearsWithEscape = true;
  // Characters per row, 0 when unknown: a longer line is cut short, since a
  // line that wraps cannot be drawn over.
  int Width = 0;
};

class TProgress {
 public:
  // Writes to `out` when it is not null (a terminal); quiet otherwise.
  TProgress(std::ostream* out, size_t count, uint64_t bytesTotal, TTerminalLine terminal = {});
  // Before picture `number` (from 1): "packing image 3 of 40: NAME" and
  // the progress so far.
  void Begin(size_t number, const std::string& name);
  // After each picture, with the bytes of its file.
  void Step(uint64_t bytes);
  // Clears the line.
  void Done();
  // Clears the line when the work ends early, so that a message written
  // next starts on a line of its own.
  ~TProgress() { Done(); }
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

 private:
  // Writes the line over the last one.
  void Show(const std::string& line);

  std::ostream* out_;
  TTerminalLine terminal_;
  bool drawn_ = false;  // a line is on the terminal
  size_t shown_ = 0;    // characters of the last line, where spaces clear it
  size_t count_;
  uint64_t total_, bytes_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace show::pack
