// Pins what `showrender --steps` writes for every effect: the text it prints
// and every PNG file of every drawing step, as one digest per effect and
// size. The digests were taken from the copied-loop runner the table-driven
// one replaced, so a change in any operation, its order, a rounding or a
// random draw shows here as a different digest.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

// FNV-1a, 64 bits.
struct TDigest {
  uint64_t Value = 14695981039346656037ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) Value = (Value ^ p[i]) * 1099511628211ull;
  }
  void Add(const std::string& s) { Add(s.data(), s.size() + 1); }
};

// The printed text, then every file of the folder in name order: its name
// and its bytes.
uint64_t DigestOfRun(const std::string& printed, const std::string& dir) {
  TDigest d;
  d.Add(printed);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    d.Add(name);
    const auto bytes = test::ReadFile(dir + "/" + name);
    d.Add(bytes.data(), bytes.size());
  }
  return d.Value;
}

// Two slides of gradients, so that every position and every scaled pixel
// counts, and a title screen; in order, each show with one effect only.
void WriteShow(const test::TempDir& dir, int32_t effect) {
  TSaverSettings s = ZeroSettings();
  s.ImageCount = 2;
  s.Sequential = 1;
  s.FitToScreen = 1;
  s.Interval = 1;
  s.BackColor = 0x203040;
  s.Effects[effect - 1] = 1;
  SaveSettingsFile(dir.File("Show.epc"), s);
  const auto a = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7) << 16 | (y * 5) << 8 | 0x40); };
  const auto b = [](int32_t x, int32_t y) { return static_cast<uint32_t>(0xC00000 | (y * 9) << 8 | (x * 3)); };
  test::WriteFile(dir.File("Show.epi"),
                  test::MakeContainer({{test::MakeJpeg(30, 20, a), ".jpg"}, {test::MakeJpeg(16, 24, b), ".jpg"}}));
}

struct TStepsCase {
  int32_t Effect;
  uint64_t Wide;  // 100 x 50, two ticks
  uint64_t Odd;   // 41 x 23, one tick
};

class ShowRenderSteps : public testing::TestWithParam<TStepsCase> {};

uint64_t Render(const test::TempDir& dir, const std::string& size, int ticks) {
  const std::string out = dir.File("out-" + size);
  const std::string cmd = "'" SHOWRENDER_EXE "' '" + dir.File("Show.scr") + "' --size " + size + " --ticks " +
                          std::to_string(ticks) + " --steps -o '" + out + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string printed;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) printed.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  return DigestOfRun(printed, out);
}

TEST_P(ShowRenderSteps, WritesTheSameFilesAsBefore) {
  const TStepsCase c = GetParam();
  test::TempDir dir;
  WriteShow(dir, c.Effect);
  const uint64_t wide = Render(dir, "100x50", 2), odd = Render(dir, "41x23", 1);
  char got[96];
  std::snprintf(got, sizeof got, "{%d, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull}", c.Effect, wide, odd);
  EXPECT_EQ(wide, c.Wide) << got;
  EXPECT_EQ(odd, c.Odd) << got;
}

INSTANTIATE_TEST_SUITE_P(
    EveryEffect, ShowRenderSteps,
    testing::Values(TStepsCase{1, 0x8349234653a0335full, 0xfad34a7881300958ull},
                    TStepsCase{2, 0x6837ac5e0db25697ull, 0x85d09b6c6cbeed78ull},
                    TStepsCase{3, 0x950bc53b62fd6c71ull, 0xac0eb772654d4d56ull},
                    TStepsCase{4, 0x7dbf11094680b11eull, 0x2bde6de86728ed15ull},
                    TStepsCase{5, 0xf9793c1701920554ull, 0x8456a1f8742d311cull},
                    TStepsCase{6, 0xfd0cecdb81b5e732ull, 0x647a7cd207fa3979ull},
                    TStepsCase{7, 0xa4f6f21be1da1865ull, 0x70ec09b4bec4f2ecull},
                    TStepsCase{8, 0xc213557ff2c1d7ebull, 0x09e67d96b70f7e6full},
                    TStepsCase{9, 0xce165c422ce3468aull, 0xfa3af94bcb073105ull},
                    TStepsCase{10, 0xd56c9c33f1839d40ull, 0xe093bdd1532c88dbull},
                    TStepsCase{11, 0x81cae54ea459b066ull, 0x43fc741cdf97e861ull},
                    TStepsCase{12, 0xd6e2d9895f69b8e5ull, 0x7c4fdcc5751777cdull},
                    TStepsCase{13, 0xf2f7ac1b55a60966ull, 0x44d195bdfa31b285ull},
                    TStepsCase{14, 0xfab5112b6c46f352ull, 0x8b897f08f568abc4ull},
                    TStepsCase{15, 0xbbe6acfb1047213full, 0xedb90a0476fe5af3ull},
                    TStepsCase{16, 0xef008b6ecb909a99ull, 0x6c33c9e3dc1f9803ull},
                    TStepsCase{17, 0x0ed94b618dc115ffull, 0x8305a95baad0804full},
                    TStepsCase{18, 0x323d94109dd02a98ull, 0x9bf8476bb65407b4ull},
                    TStepsCase{19, 0x7701c672aa28fa94ull, 0x8c80b103af992b7cull},
                    TStepsCase{20, 0x0531b1c208b35c80ull, 0xbec70e45f2956205ull}),
    [](const testing::TestParamInfo<TStepsCase>& info) { return "Effect" + std::to_string(info.param.Effect); });

}  // namespace
}  // namespace show
