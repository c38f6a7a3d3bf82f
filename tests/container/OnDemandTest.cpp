// The container read on demand: a picture's bytes are read when it is
// wanted, from the file as it is then; a file cut or rewritten while the
// show runs gives that slide's errors, never a crash; and a container as
// large as positions reach opens and shows its pictures without reading
// what lies between them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/showfiles/CaUnpackImages.h"
#include "tests/support/TestSupport.h"

using namespace show;
using namespace show::test;

namespace {

std::vector<unsigned char> U(const Bytes& b) { return {b.begin(), b.end()}; }

// A picture of two halves, red on top and blue below, so that a cut
// picture shows which part was decoded.
Bytes TwoHalvesJpeg(int32_t w, int32_t h) {
  return MakeJpeg(w, h, [h](int32_t, int32_t y) { return y < h / 2 ? 0xFF0000u : 0x0000FFu; });
}

bool Near(uint32_t a, uint32_t b, int tol = 12) {
  for (int s : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)) > tol) return false;
  return true;
}

void Truncate(const std::string& path, off_t size) { ASSERT_EQ(::truncate(path.c_str(), size), 0); }

void Overwrite(const std::string& path, off_t at, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class OnDemand : public testing::Test {
 public:  // the cases below change the fixture's file
  void SetUp() override {
    bmpAt_ = b_.Add(MakeBmp24(6, 4, 0x00FF00), ".bmp");
    jpegAt_ = b_.Add(jpeg_, ".jpg");
    file_ = b_.Build();
    WriteFile(path_, U(file_));
    ASSERT_TRUE(unpack_.Open(path_));
  }
  const Bytes jpeg_ = TwoHalvesJpeg(64, 256);
  TContainerBuilder b_;
  uint32_t bmpAt_ = 0, jpegAt_ = 0;
  Bytes file_;
  TempDir dir_;
  const std::string path_ = dir_.File("show.epi");
  TCaUnpackImages unpack_;
};

TEST_F(OnDemand, PicturesAreReadWhenWantedNotWhenOpened) {
  // Changed in place after opening: the slide shows the bytes as they are
  // when it is wanted.
  const Bytes other = MakeBmp24(6, 4, 0x123456);
  Overwrite(path_, bmpAt_, other);
  TGraphic& g = unpack_.GetImage(0);
  ASSERT_EQ(g.Width(), 6);
  EXPECT_EQ(unpack_.BmpImage().Pixel(3, 2), 0x123456u);
  // A JPEG's pixels come from the file when it is drawn.
  TGraphic& j = unpack_.GetImage(1);
  ASSERT_EQ(j.Width(), 64);
  const TPixelView v = j.PixelsFor(64, 256);
  EXPECT_TRUE(Near(v.At(10, 10), 0xFF0000)) << std::hex << v.At(10, 10);
  EXPECT_TRUE(Near(v.At(10, 250), 0x0000FF)) << std::hex << v.At(10, 250);
}

TEST_F(OnDemand, FileCutOrRewrittenWhileTheShowRuns) {
  struct TCase {
    const char* Name;
    std::function<void(OnDemand&)> Change;  // done after the JPEG's header was read
    int32_t BmpWidth;                        // -1: "Bitmap image is not valid"
    int32_t JpegWidth;                       // of a JPEG fetched after the change; -1: JPEG error
    bool DrawsTopHalf;                       // the JPEG fetched before the change still draws its top
  };
  const std::vector<TCase> cases = {
      {"Unchanged", [](OnDemand&) {}, 6, 64, true},
      {"CutInTheJpegsSecondHalf",
       [](OnDemand& t) { Truncate(t.path_, t.jpegAt_ + static_cast<off_t>(t.jpeg_.size()) * 3 / 4); }, 6, 64,
       true},
      {"CutInsideTheBmp", [](OnDemand& t) { Truncate(t.path_, t.bmpAt_ + 60); }, -1, 0, false},
      {"CutToNothing", [](OnDemand& t) { Truncate(t.path_, 0); }, 0, 0, false},
      {"RewrittenWithZeros",
       [](OnDemand& t) { Overwrite(t.path_, 0, Bytes(t.file_.size(), 0)); }, -1, -1, false},
      {"ReplacedByAnotherFile",  // renamed over it: the open file stays as it was
       [](OnDemand& t) {
         WriteFile(t.dir_.File("new.epi"), std::string("something else entirely"));
         ASSERT_EQ(std::rename(t.dir_.File("new.epi").c_str(), t.path_.c_str()), 0);
       },
       6, 64, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(path_, U(file_));
    TCaUnpackImages u;
    ASSERT_TRUE(u.Open(path_));
    TGraphic& before = u.GetImage(1);
    ASSERT_EQ(before.Width(), 64);
    c.Change(*this);

    // The JPEG whose header was read before: drawing it reads the rest
    // from the file as it is now. A cut picture keeps what was there.
    try {
      const TPixelView v = before.PixelsFor(64, 256);
      if (c.DrawsTopHalf) {
        ASSERT_NE(v.Bits, nullptr);
        EXPECT_TRUE(Near(v.At(10, 10), 0xFF0000)) << std::hex << v.At(10, 10);
      }
    } catch (const EJPEG&) {
      EXPECT_FALSE(c.DrawsTopHalf) << "a JPEG error for a picture whose bytes are there";
    }

    if (c.BmpWidth < 0) {
      EXPECT_THROW(u.GetImage(0), EInvalidGraphic);
    } else {
      EXPECT_EQ(u.GetImage(0).Width(), c.BmpWidth);
    }
    if (c.JpegWidth < 0) {
      EXPECT_THROW(u.GetImage(1), EJPEG);
    } else {
      TGraphic& after = u.GetImage(1);
      EXPECT_EQ(after.Width(), c.JpegWidth);
      if (after.Width() > 0) {
        EXPECT_NO_THROW(after.PixelsFor(64, 256));
      }
    }
  }
}

// A sparse container of the largest size the positions allow: the last
// four bytes (the index length) start at 2^31 - 1, so S = 2^31 + 3, and a
// picture may start as late as 2^31 - 1. Only the signature, the index and
// the wanted pictures are read; the sparse gap of 2 GiB never is.
TEST(OnDemandLarge, LargestAddressableContainerOpensAndShows) {
  TempDir dir;
  const std::string path = dir.File("big.epi");
  const uint64_t size = (uint64_t{1} << 31) + 3;
  const Bytes jpeg = TwoHalvesJpeg(32, 32);
  const Bytes bmp = MakeBmp24(5, 5, 0xABCDEF);
  // Index: lead byte, three entries (JPEG at 15, BMP far on, one at 2^31 - 1).
  const uint32_t bmpAt = 0x7FFF0000u;
  // BMP headers early on whose pixels lie 2 GB further (bfOffBits), and
  // headers whose pixels would lie past the end of the file.
  const uint32_t farAt = 0x100000u, pastAt = 0x200000u;
  Bytes far(bmp.begin(), bmp.begin() + 54), past(bmp.begin(), bmp.begin() + 54);
  const uint32_t farOff = 0x7FFE0000u - farAt, pastOff = 0x7FFFFF00u;
  for (int i = 0; i < 4; ++i) {
    far[10 + i] = static_cast<uint8_t>(farOff >> (8 * i));
    past[10 + i] = static_cast<uint8_t>(pastOff >> (8 * i));
  }
  Bytes index;
  index.push_back(5);
  auto entry = [&](uint32_t at, const char* ext) {
    Put32(index, at);
    Put32(index, 0);
    char e[5] = {};
    std::memcpy(e, ext, std::strlen(ext));
    index.insert(index.end(), e, e + 5);
  };
  entry(15, ".jpg");
  entry(bmpAt, ".bmp");
  entry(0x7FFFFFFFu, ".bmp");  // the last position there is: inside the index length
  entry(farAt, ".bmp");
  entry(pastAt, ".bmp");
  Put32(index, static_cast<uint32_t>(index.size()));
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    Bytes head(TCaUnpack::Signature, TCaUnpack::Signature + 15);
    head.insert(head.end(), jpeg.begin(), jpeg.end());
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, bmp.data(), bmp.size(), bmpAt), static_cast<ssize_t>(bmp.size()));
    ASSERT_EQ(::pwrite(fd, far.data(), far.size(), farAt), 54);
    ASSERT_EQ(::pwrite(fd, bmp.data() + 54, bmp.size() - 54, farAt + farOff), static_cast<ssize_t>(bmp.size() - 54));
    ASSERT_EQ(::pwrite(fd, past.data(), past.size(), pastAt), 54);
    ASSERT_EQ(::pwrite(fd, index.data(), index.size(), static_cast<off_t>(size - index.size())),
              static_cast<ssize_t>(index.size()));
    ::close(fd);
  }
  TCaUnpackImages u;
  ASSERT_TRUE(u.Open(path));
  EXPECT_EQ(u.DataSize(), size);
  TGraphic& j = u.GetImage(0);
  ASSERT_EQ(j.Width(), 32);
  EXPECT_TRUE(Near(j.PixelsFor(32, 32).At(3, 3), 0xFF0000));
  TGraphic& b = u.GetImage(1);
  ASSERT_EQ(b.Width(), 5);
  EXPECT_EQ(u.BmpImage().Pixel(2, 2), 0xABCDEFu);
  // Four bytes from the last position: not a BMP.
  EXPECT_THROW(u.GetImage(2), EInvalidGraphic);
  // Pixels 2 GB behind their headers are read without what lies between.
  TGraphic& farBmp = u.GetImage(3);
  ASSERT_EQ(farBmp.Width(), 5);
  EXPECT_EQ(u.BmpImage().Pixel(4, 4), 0xABCDEFu);
  EXPECT_THROW(u.GetImage(4), EInvalidGraphic);

  // Nothing like the container's size was taken in memory.
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  EXPECT_LT(ru.ru_maxrss, 256 * 1024) << "peak resident KiB";
}

}  // namespace
