// The CRC-32 of a setup's payload, which the installer computes over the
// whole show before it writes anything: our table-driven loop and zlib's
// crc32, on 64 MB (a show of some hundred photographs).
#include <benchmark/benchmark.h>
#include <zlib.h>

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

void BM_Crc32Table(benchmark::State& state) {
  const auto& p = Payload();
  for (auto _ : state) benchmark::DoNotOptimize(show::setup::Crc32(p));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.size());
}
BENCHMARK(BM_Crc32Table)->Unit(benchmark::kMillisecond);

void BM_Crc32Zlib(benchmark::State& state) {
  const auto& p = Payload();
  for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0, p.data(), p.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.size());
}
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);

}  // namespace
