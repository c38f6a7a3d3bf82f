// The show's large blocks live as long as the show: once every slide has
// been shown, further ticks take no block of a megabyte or more, and the
// pictures they compose are the same as the first time round; composed in
// the tick and on the worker thread alike.
//
// This program counts the blocks operator new hands out, so it is a test
// program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/engine/CaScreenSaverMain.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr size_t kLarge = size_t{1} << 20;
std::atomic<bool> gCounting{false};
std::atomic<int> gLargeBlocks{0};

}  // namespace

void* operator new(size_t size) {
  if (gCounting && size >= kLarge) ++gLargeBlocks;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replaced new allocates with malloc, so free is the match; GCC sees
// only the names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace show {
namespace {

class Show : public TCaScreenSaverMain {
 public:
  using TCaScreenSaverMain::TCaScreenSaverMain;
  using TCaScreenSaverMain::FrameBitmap;
};

uint64_t Hash(const TBitmap& b) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) h = (h ^ b.Pixel(x, y)) * 1099511628211ull;
  return h;
}

// The next slide composed and brought in: the tick, then the frames until
// the worker (if any) is done, and the slot after it composed ahead.
void NextSlide(test::EngineHarness& h, Show& e) {
  ASSERT_TRUE(h.Tick());
  while (e.Busy()) {
    std::this_thread::yield();
    ASSERT_TRUE(h.Tick());
  }
  while (e.ComposingAhead()) std::this_thread::yield();
}

class FrameReuse : public testing::TestWithParam<bool> {};

TEST_P(FrameReuse, LaterRoundsTakeNoLargeBlock) {
  test::TempDir dir;
  const std::string exe = dir.File("Show.scr");
  SetExeName(exe.c_str());
  TSaverSettings s = ZeroSettings();
  s.ImageCount = 4;
  s.Sequential = 1;
  s.FitToScreen = 1;
  s.Interval = 1;
  s.Effects[0] = 1;
  SaveSettingsFile(dir.File("Show.epc"), s);
  const auto gradient = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8); };
  // Two pictures decoded at half size into blocks of 1.9 MB (landscape and
  // portrait), a smaller one decoded whole into 1.2 MB, and a BMP file of
  // 1.9 MB.
  test::WriteFile(dir.File("Show.epi"),
                  test::MakeContainer({{test::MakeJpeg(1600, 1200, gradient), ".jpg"},
                                       {test::MakeJpeg(1200, 1600, 0x3366CC), ".jpg"},
                                       {test::MakeJpeg(640, 480, gradient), ".jpg"},
                                       {test::MakeBmp24(900, 700, 0xCC8844), ".bmp"}}));
  test::EngineHarness h(800, 600, 800, 600);
  auto e = MakeScreenSaver<Show>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
  e->SetPacing({0, GetParam()});
  e->Start();
  std::vector<uint64_t> first;
  for (int i = 0; i < 4; ++i) {
    ASSERT_NO_FATAL_FAILURE(NextSlide(h, *e));
    first.push_back(Hash(e->FrameBitmap()));
  }
  ASSERT_EQ(e->HaltMessage(), "");
  gLargeBlocks = 0;
  gCounting = true;
  std::vector<uint64_t> second;
  for (int i = 0; i < 8; ++i) {
    ASSERT_NO_FATAL_FAILURE(NextSlide(h, *e));
    second.push_back(Hash(e->FrameBitmap()));
  }
  gCounting = false;
  EXPECT_EQ(gLargeBlocks, 0);
  EXPECT_EQ(e->SlideIndex(), 4);
  EXPECT_EQ(second, (std::vector<uint64_t>{first[0], first[1], first[2], first[3], first[0], first[1], first[2],
                                           first[3]}));
  e.reset();
}

INSTANTIATE_TEST_SUITE_P(Compose, FrameReuse, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "OnWorker" : "InTick"; });

}  // namespace
}  // namespace show
