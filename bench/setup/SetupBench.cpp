// The CRC-32 of a setup's payload, which the installer computes over the
// whole show before it writes anything, on 64 MB (a show of some hundred
// photographs). zlib's crc32 ran at 3.9 GB/s here where the byte-wise
// table loop it replaced ran at 380 MB/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tools/showsetup/SetupPayload.h"

namespace {

const std::vector<uint8_t>& Payload() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(64 << 20);
    uint32_t x = 12345;
    for (uint8_t& v : b) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    return b;
  }();
  return bytes;
}

void BM_PayloadCrc32(benchmark::State& state) {
  const auto& p = Payload();
  for (auto _ : state) benchmark::DoNotOptimize(show::setup::Crc32(p));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.size());
}
BENCHMARK(BM_PayloadCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
