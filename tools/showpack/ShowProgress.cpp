#include "tools/showpack/ShowProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace show::pack {

std::string ProgressLine(uint64_t bytesDone, uint64_t bytesTotal, double seconds, int width) {
  const double part = bytesTotal ? static_cast<double>(bytesDone) / static_cast<double>(bytesTotal) : 0.0;
  const int filled = std::clamp(static_cast<int>(std::lround(part * width)), 0, width);
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(width - filled), '-') + "]";
  char buf[96];
  std::snprintf(buf, sizeof buf, " %.1f/%.1f MB", static_cast<double>(bytesDone) / 1e6,
                static_cast<double>(bytesTotal) / 1e6);
  line += buf;
  if (part > 0 && part < 1) {
    const auto left = static_cast<long>(std::lround(seconds * (1 - part) / part));
    std::snprintf(buf, sizeof buf, ", %ld:%02ld left", left / 60, left % 60);
    line += buf;
  }
  return line;
}

TProgress::TProgress(std::ostream* out, size_t count, uint64_t bytesTotal)
    : out_(out), count_(count), total_(bytesTotal) {}

void TProgress::Begin(size_t number, const std::string& name) {
  if (!out_) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  *out_ << "\rshowpack: " << ProgressLine(bytes_, total_, seconds) << " packing image " << number << " of "
        << count_ << ": " << name << "\033[K" << std::flush;
}

void TProgress::Step(uint64_t bytes) { bytes_ += bytes; }

void TProgress::Done() {
  if (out_) *out_ << "\r\033[K" << std::flush;
}

}  // namespace show::pack
