// The fuzz targets' bodies run in the normal suite: on the starting corpus of
// each target, and on every input that once made one fail (kept in
// fuzz/crashes/<target>/), so that a fault found by fuzzing stays found. In
// the sanitizer build a bad read or undefined behaviour fails the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/FuzzBodies.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;

class FuzzReplay : public ::testing::TestWithParam<fuzz::TTarget> {};

TEST_P(FuzzReplay, SeedsAndKeptInputsRunThrough) {
  const fuzz::TTarget& target = GetParam();
  const auto seeds = fuzz::Seeds(target.Name);
  EXPECT_FALSE(seeds.empty());
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE("seed " + name);
    EXPECT_NO_THROW(target.Run(bytes));
  }
  const fs::path kept = fs::path(SHOW_SOURCE_DIR) / "fuzz/crashes" / target.Name;
  if (!fs::is_directory(kept)) return;
  for (const auto& entry : fs::directory_iterator(kept)) {
    SCOPED_TRACE(entry.path().string());
    const auto bytes = test::ReadFile(entry.path().string());
    EXPECT_NO_THROW(target.Run(bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::Targets),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace show
