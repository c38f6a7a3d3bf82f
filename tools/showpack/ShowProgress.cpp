/*
 * Builds a one-row progress display for a build. ProgressLine turns bytes done, bytes total and
 * elapsed seconds into the bar text. TProgress keeps the running byte count, which Step adds to,
 * and the start time, taken at construction. Begin composes the full line and Show writes it over
 * the previous one, cut to the terminal's width. Done, which the destructor also calls, erases
 * whatever Show last drew.
 */
#include "tools/showpack/ShowProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace show::pack {

// Worked case: 120 of 480 MB after 30 s with width 24 gives part 0.25, so 6 '#' and 18 '-', and 30
// × 0.75 / 0.25 = 90 s, printed "1:30 left". A zero total gives part 0, an empty bar and no
// estimate.
std::string ProgressLine(uint64_t bytesDone, uint64_t bytesTotal, double seconds, int width) {
  const double part = bytesTotal ? static_cast<double>(bytesDone) / static_cast<double>(bytesTotal) : 0.0;
  const int filled = std::clamp(static_cast<int>(std::lround(part * width)), 0, width);
  std::string line = "[";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(width - filled), '-');
  line += ']';
  char buf[96];
  std::snprintf(buf, sizeof buf, " %.1f/%.1f MB", static_cast<double>(bytesDone) / 1e6,
                static_cast<double>(bytesTotal) / 1e6);
  line += buf;
  // The estimate divides by part, so it is only made strictly between 0 and 1; at 0 it would
  // divide by zero, and at 1 nothing is left.
  if (part > 0 && part < 1) {
    const auto left = static_cast<long>(std::lround(seconds * (1 - part) / part));
    std::snprintf(buf, sizeof buf, ", %ld:%02ld left", left / 60, left % 60);
    line += buf;
  }
  return line;
}

TProgress::TProgress(std::ostream* out, size_t count, uint64_t bytesTotal, TTerminalLine terminal)
    : out_(out), terminal_(terminal), count_(count), total_(bytesTotal) {}

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so they are never counted as characters of
// their own.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-8 text cut to at most `chars` characters; `kept` receives how many
// it keeps.
std::string Cut(const std::string& text, size_t chars, size_t& kept) {
  kept = 0;
  size_t end = 0;
  while (end < text.size() && kept < chars) {
    // Each pass steps over one lead byte and then all its continuation bytes, so a cut never
    // splits a multi-byte character.
    ++end;
    while (end < text.size() && Continues(text[end])) ++end;
    ++kept;
  }
  return text.substr(0, end);
}

}  // namespace

void TProgress::Show(const std::string& line) {
  // One character short of the row, so that the cursor never moves on to
  // the next one.
  size_t chars = 0;
  // A width of 0 (unknown) or 1 leaves the line uncut.
  const std::string cut = Cut(line, terminal_.Width > 1 ? static_cast<size_t>(terminal_.Width - 1) : SIZE_MAX, chars);
  if (terminal_.ClearsWithEscape) *out_ << "\r" << cut << "\033[K" << std::flush;
  else *out_ << "\r" << cut << std::string(shown_ > chars ? shown_ - chars : 0, ' ') << std::flush;
  shown_ = chars;
  drawn_ = true;
}

void TProgress::Begin(size_t number, const std::string& name) {
  if (!out_) return;
  // Elapsed time is measured from construction, so the estimate includes any work done before the
  // first Begin.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  Show("showpack: " + ProgressLine(bytes_, total_, seconds) + " packing image " + std::to_string(number) + " of " +
       std::to_string(count_) + ": " + name);
}

void TProgress::Step(uint64_t bytes) { bytes_ += bytes; }

void TProgress::Done() {
  // Returns when nothing was drawn, so the destructor after an explicit Done writes nothing more.
  if (!out_ || !drawn_) return;
  if (terminal_.ClearsWithEscape) *out_ << "\r\033[K" << std::flush;
  else *out_ << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
  shown_ = 0;
  drawn_ = false;
}

}  // namespace show::pack
