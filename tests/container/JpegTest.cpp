// TJPEGImage: header at load, pixels when drawn, every colour kind, reduced
// decodes for small areas, and errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/Cancel.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Jpeg.h"
#include "platform/JpegLib.h"
#include "platform/SysUtils.h"
#include "samples/Pictures.h"

using namespace show;
using namespace show::test;

namespace {

// Four solid quadrants, so that channel order and CMYK conversion show.
constexpr uint32_t kQuadrant[4] = {0xE02010, 0x20C040, 0x3050D0, 0xF0E0A0};
uint32_t Quadrants(int32_t w, int32_t h, int32_t x, int32_t y) {
  return kQuadrant[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
}
uint32_t GrayOf(uint32_t c) {
  const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  const uint32_t v = (r * 299 + g * 587 + b * 114 + 500) / 1000;
  return v << 16 | v << 8 | v;
}

int MaxChannelDiff(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)));
  return d;
}

// The plain library decode to RGB, as 0x00RRGGBB.
std::vector<uint32_t> ReferenceDecode(const Bytes& jpeg, int32_t& w, int32_t& h) {
  struct TJob {
    const Bytes& Jpeg;
    std::vector<uint32_t> Out;
    std::vector<uint8_t> Row;
  } job{jpeg, {}, {}};
  TJpegDecompressor d;
  d.Guard(job, [](jpeg_decompress_struct& c, TJob& j) {
    jpeg_mem_src(&c, j.Jpeg.data(), j.Jpeg.size());
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
  });
  w = static_cast<int32_t>(d.Info().output_width);
  h = static_cast<int32_t>(d.Info().output_height);
  job.Row.resize(static_cast<size_t>(w) * 3);
  job.Out.reserve(static_cast<size_t>(w) * h);
  d.Guard(job, [](jpeg_decompress_struct& c, TJob& j) {
    while (c.output_scanline < c.output_height) {
      JSAMPROW r[1] = {j.Row.data()};
      jpeg_read_scanlines(&c, r, 1);
      for (size_t x = 0; x < j.Row.size() / 3; ++x)
        j.Out.push_back(uint32_t{j.Row[3 * x]} << 16 | uint32_t{j.Row[3 * x + 1]} << 8 | j.Row[3 * x + 2]);
    }
    jpeg_finish_decompress(&c);
  });
  return job.Out;
}

TMemoryStream StreamOf(const Bytes& b) {
  TMemoryStream s;
  s.Write(b.data(), b.size());
  s.SetPosition(0);
  return s;
}

struct TKindCase {
  const char* Name;
  TJpegKind Kind;
  bool Gray;
  bool LibraryRgb;  // the library's own RGB output is the reference
};

class JpegKinds : public testing::TestWithParam<TKindCase> {};

TEST_P(JpegKinds, DrawsLikeTheSourcePicture) {
  const TKindCase& k = GetParam();
  const int32_t w = 64, h = 48;
  const Bytes file = MakeJpeg(w, h, [&](int32_t x, int32_t y) { return Quadrants(w, h, x, y); }, k.Kind, 95);
  TMemoryStream s = StreamOf(file);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);
  ASSERT_EQ(jpeg.Width(), w);
  ASSERT_EQ(jpeg.Height(), h);
  const TPixelView v = jpeg.PixelsFor(w, h);
  ASSERT_EQ(v.Width, w);
  ASSERT_EQ(v.Height, h);

  // Away from the quadrant edges the colours are nearly the source's.
  for (int32_t y = 4; y < h; y += 8)
    for (int32_t x = 4; x < w; x += 8) {
      if (std::abs(x - w / 2) < 8 || std::abs(y - h / 2) < 8) continue;
      uint32_t want = Quadrants(w, h, x, y);
      if (k.Gray) want = GrayOf(want);
      EXPECT_LE(MaxChannelDiff(v.At(x, y), want), 12)
          << k.Name << " at " << x << "," << y << std::hex << ": " << v.At(x, y) << " vs " << want;
      EXPECT_EQ(v.At(x, y) >> 24, 0u);
    }

  if (k.LibraryRgb) {
    int32_t rw = 0, rh = 0;
    const std::vector<uint32_t> ref = ReferenceDecode(file, rw, rh);
    ASSERT_EQ(rw, w);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) ASSERT_EQ(v.At(x, y), ref[static_cast<size_t>(y) * w + x]) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegKinds,
                         testing::Values(TKindCase{"Baseline", TJpegKind::Baseline, false, true},
                                         TKindCase{"Progressive", TJpegKind::Progressive, false, true},
                                         TKindCase{"Gray", TJpegKind::Gray, true, true},
                                         TKindCase{"CmykAdobe", TJpegKind::CmykAdobe, false, false},
                                         TKindCase{"CmykPlain", TJpegKind::CmykPlain, false, false},
                                         TKindCase{"Ycck", TJpegKind::Ycck, false, false}),
                         [](const testing::TestParamInfo<TKindCase>& i) { return std::string(i.param.Name); });

TEST(Jpeg, ReadsFromThePositionAndIgnoresWhatFollows) {
  const Bytes a = MakeJpeg(20, 10, 0x0000FF);
  Bytes file = {1, 2, 3};
  file.insert(file.end(), a.begin(), a.end());
  file.insert(file.end(), {'B', 'M', 0, 0, 0xFF, 0xD8});  // the next picture, an index...
  TMemoryStream s = StreamOf(file);
  s.SetPosition(3);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);
  EXPECT_EQ(jpeg.Width(), 20);
  EXPECT_EQ(jpeg.Height(), 10);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_LE(MaxChannelDiff(jpeg.PixelsFor(20, 10).At(10, 5), 0x0000FF), 6);
}

TEST(Jpeg, EmptyAtTheEndOfTheData) {
  TMemoryStream s = StreamOf(MakeJpeg(8, 8, 0xFFFFFF));
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);
  EXPECT_EQ(jpeg.Width(), 8);
  jpeg.LoadFromStream(s);  // the stream is now at its end
  EXPECT_EQ(jpeg.Width(), 0);
  EXPECT_EQ(jpeg.Height(), 0);
  EXPECT_EQ(jpeg.PixelsFor(8, 8).Bits, nullptr);
  TBitmap target;
  target.SetSize(4, 4);
  target.Canvas().StretchDraw(Rect(0, 0, 4, 4), jpeg);  // draws nothing, raises nothing
}

TEST(Jpeg, ErrorsCarryTheLibraryCodeAndLeaveTheImageEmpty) {
  struct TCase {
    const char* Name;
    Bytes File;
  };
  const Bytes good = MakeJpeg(32, 32, 0x808080);
  std::vector<TCase> cases = {
      {"NotJpeg", {'B', 'M', 1, 2, 3, 4}},
      {"OnlySOI", {0xFF, 0xD8}},
      {"CutInHeader", Bytes(good.begin(), good.begin() + 30)},
      {"SoiEoi", {0xFF, 0xD8, 0xFF, 0xD9}},
  };
  for (const auto& c : cases) {
    TMemoryStream okStream = StreamOf(good);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(okStream);
    TMemoryStream s = StreamOf(c.File);
    try {
      jpeg.LoadFromStream(s);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EJPEG& e) {
      EXPECT_EQ(std::string(e.what()).rfind("JPEG error #", 0), 0u) << c.Name << ": " << e.what();
    }
    EXPECT_EQ(jpeg.Width(), 0) << c.Name;
    EXPECT_EQ(jpeg.PixelsFor(32, 32).Bits, nullptr) << c.Name;
  }
  TMemoryStream s = StreamOf({'B', 'M'});
  TJPEGImage jpeg;
  EXPECT_THROW(jpeg.LoadFromStream(s), EJPEG);
  try {
    TMemoryStream t = StreamOf({'x', 'y', 'z', 'w'});
    jpeg.LoadFromStream(t);
  } catch (const EJPEG& e) {
    EXPECT_STREQ(e.what(), "JPEG error #53");  // JERR_NO_SOI
  }
}

TEST(Jpeg, TruncatedDataStillDraws) {
  // The library fills what is missing; the picture keeps its size.
  const Bytes good = MakeJpeg(64, 64, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 4 << 16 | y * 4); });
  const Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() * 2 / 3));
  TMemoryStream s = StreamOf(cut);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);
  const TPixelView v = jpeg.PixelsFor(64, 64);
  EXPECT_EQ(v.Width, 64);
  EXPECT_EQ(v.Height, 64);
}

// A large picture drawn small is decoded at a reduced scale that still
// covers the area; the decode is kept until a larger one is needed.
TEST(Jpeg, SmallAreasUseReducedDecodes) {
  const int32_t w = 2400, h = 1600;
  auto colour = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 255 / 2399) << 16 | (y * 255 / 1599) << 8 | 0x40);
  };
  const Bytes file = MakeJpeg(w, h, colour, TJpegKind::Baseline, 90);
  TMemoryStream s = StreamOf(file);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);

  struct TStep {
    int32_t DestW, DestH;
    int32_t ViewW, ViewH;
  };
  const TStep steps[] = {
      {300, 200, 300, 200},      // 1/8
      {600, 400, 600, 400},      // 2/8
      {601, 400, 900, 600},      // 3/8: 2/8 would be one pixel too narrow
      {300, 200, 900, 600},      // the kept decode is large enough
      {1200, 801, 1500, 1000},   // 5/8: 4/8 would be one row short
      {2101, 1400, 2400, 1600},  // full size: 7/8 is 2100 wide
      {100, 100, 2400, 1600},
  };
  for (const TStep& st : steps) {
    const TPixelView v = jpeg.PixelsFor(st.DestW, st.DestH);
    EXPECT_EQ(v.Width, st.ViewW) << st.DestW << "x" << st.DestH;
    EXPECT_EQ(v.Height, st.ViewH) << st.DestW << "x" << st.DestH;
  }

  // Fitted into 480 x 320 through the canvas: a 1/4 decode, scaled the rest
  // of the way; the colours follow the source.
  TJPEGImage fresh;
  TMemoryStream s2 = StreamOf(file);
  fresh.LoadFromStream(s2);
  TBitmap target;
  target.SetSize(480, 320);
  target.Canvas().StretchDraw(Rect(0, 0, 480, 320), fresh);
  EXPECT_EQ(fresh.PixelsFor(480, 320).Width, 600);
  for (int32_t y = 10; y < 320; y += 50)
    for (int32_t x = 10; x < 480; x += 50)
      EXPECT_LE(MaxChannelDiff(target.Pixel(x, y), colour(x * 5 + 2, y * 5 + 2)), 6) << x << "," << y;
}

TEST(Jpeg, ScaleChoice) {
  TMemoryStream s = StreamOf(MakeJpeg(600, 400, 0));
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);
  struct TCase {
    int32_t W, H;
    int Num;
  };
  // 600 x 400 at n/8: 75 x 50, 150 x 100, 225 x 150, 300 x 200, 375 x 250,
  // 450 x 300, 525 x 350.
  for (const TCase& c : {TCase{75, 50, 1}, TCase{76, 50, 2}, TCase{75, 51, 2}, TCase{300, 200, 4}, TCase{301, 1, 5},
                         TCase{525, 350, 7}, TCase{526, 1, 8}, TCase{1, 351, 8}, TCase{600, 400, 8},
                         TCase{9000, 9000, 8}, TCase{0, 0, 1}, TCase{-5, 3, 1}})
    EXPECT_EQ(jpeg.ScaleFor(c.W, c.H), c.Num) << c.W << "x" << c.H;
}

}  // namespace

// A worker that composes a slide is asked to stop: the decode gives up with
// ECancelled, and decodes on other threads (or after the scope) go on.
TEST(Jpeg, ADecodeAskedToStopGivesUpAndTheNextOneWorks) {
  const Bytes a = MakeJpeg(64, 48, 0x0000FF);
  TMemoryStream s = StreamOf(a);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(s);
  std::atomic<bool> stop{true};
  {
    TCancelScope scope(stop);
    EXPECT_THROW(jpeg.PixelsFor(64, 48), ECancelled);
    TBitmap big, small;
    big.SetSize(400, 300);
    small.SetSize(40, 30);
    EXPECT_THROW(small.Canvas().StretchDraw(small.Canvas().ClipRect(), big), ECancelled);
  }
  EXPECT_LE(MaxChannelDiff(jpeg.PixelsFor(64, 48).At(32, 24), 0x0000FF), 6);
}

// The owner turns a library error, decoding or encoding, into one exception
// with the code and the library's own text, and releases the library object
// on that path too (the sanitizer build reports a leak otherwise).
TEST(JpegOwner, LibraryErrorsCarryCodeAndText) {
  const Bytes notJpeg = {'x', 'y', 'z', 'w'};
  try {
    TJpegDecompressor d;
    d.Guard(notJpeg, [](jpeg_decompress_struct& c, const Bytes& b) {
      jpeg_mem_src(&c, b.data(), b.size());
      jpeg_read_header(&c, TRUE);
    });
    ADD_FAILURE() << "no error";
  } catch (const EJpegLibrary& e) {
    EXPECT_STREQ(e.what(), "JPEG error #53");  // JERR_NO_SOI
    EXPECT_EQ(e.Code(), 53);
    EXPECT_NE(e.Text().find("Not a JPEG file"), std::string::npos) << e.Text();
  }
  struct TOut {
    unsigned char* Data = nullptr;
    unsigned long Size = 0;
  } out;
  try {
    TJpegCompressor c;
    c.Guard(out, [](jpeg_compress_struct& ci, TOut& o) {
      jpeg_mem_dest(&ci, &o.Data, &o.Size);
      jpeg_set_defaults(&ci);  // no picture size given
      jpeg_start_compress(&ci, TRUE);
    });
    ADD_FAILURE() << "no error";
  } catch (const EJpegLibrary& e) {
    EXPECT_EQ(std::string(e.what()).rfind("JPEG error #", 0), 0u) << e.what();
    EXPECT_FALSE(e.Text().empty());
  }
  std::free(out.Data);
}
