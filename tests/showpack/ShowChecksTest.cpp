// showpack's checks before it writes anything: every picture decoded as the
// saver will decode the stored bytes, a sound the saver plays, texts the
// show's code page holds, a pause the settings dialog keeps. And what it
// makes fit instead of refusing: GIF, TIFF, WebP and HEIC pictures stored
// as JPEG, a folder's other files left out, file names written in Latin
// letters as captions.
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Jpeg.h"
#include "platform/JpegLib.h"
// After jpeglib.h, which JpegLib.h includes.
#include <jerror.h>

#include "showsaver/showfiles/CaUnpackImages.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/showpack/PictureFiles.h"
#include "tests/showpack/ShowpackRun.h"
#include "tests/support/Skips.h"
#include "tests/support/TestSupport.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowLetters.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using pack::Bytes;
using pack::Json;
using pack::TRgbImage;
using test::Busy;
using test::Cut;
using test::Gif;
using test::Near;
using test::ReadFile;
using test::Showpack;
using test::TRun;
using test::TempDir;
using test::Tiff;
using test::WebP;
using test::WriteFile;

// Every name in a folder with its size.
std::map<std::string, uintmax_t> Listing(const std::string& folder) {
  std::map<std::string, uintmax_t> m;
  if (!fs::exists(folder)) return m;
  for (const auto& e : fs::directory_iterator(folder))
    m[e.path().filename().string()] = e.is_regular_file() ? e.file_size() : 0;
  return m;
}

// ---- Fixtures: small pictures (more in PictureFiles.h) ----------------------------

// The top half one colour, the bottom half another (0x00RRGGBB).
TRgbImage Halves(int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
  TRgbImage img;
  img.Width = w;
  img.Height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.Pixels.push_back(y < h / 2 ? top : bottom);
  return img;
}

// A HEIC picture of one colour, or nothing when libheif has no HEVC encoder.
Bytes Heic(const TempDir& dir, int w, int h, uint32_t rgb) {
  struct TLibrary {
    TLibrary() { heif_init(nullptr); }
    ~TLibrary() { heif_deinit(); }
  } library;
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
  heif_context* ctx = heif_context_alloc();
  heif_encoder* enc = nullptr;
  heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc);
  heif_image* img = nullptr;
  heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
  heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
  int stride = 0;
  uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p[y * stride + x * 3] = static_cast<uint8_t>(rgb >> 16);
      p[y * stride + x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      p[y * stride + x * 3 + 2] = static_cast<uint8_t>(rgb);
    }
  heif_encoder_set_lossy_quality(enc, 90);
  const std::string path = dir.File("tmp.heic");
  const bool ok = heif_context_encode_image(ctx, img, enc, nullptr, nullptr).code == heif_error_Ok &&
                  heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok;
  heif_image_release(img);
  heif_encoder_release(enc);
  heif_context_free(ctx);
  if (!ok) return {};
  const Bytes b = ReadFile(path);
  fs::remove(path);
  return b;
}

class ShowChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : {"saver", "uninst"}) {
      WriteFile(dir.File(p), std::string("#!/bin/sh\nexit 0\n"));
      ::chmod(dir.File(p).c_str(), 0755);
    }
    WriteFile(dir.File("good.jpg"), pack::EncodeJpeg(Busy(160, 120), 90));
    WriteFile(dir.File("music.mp3"), std::string("ID3\x03\0\0\0\0\0\0 not really music", 26));
  }
  TRun Build(const std::string& from, const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"build", from, "-o", out, "--saver", dir.File("saver"),
                                     "--uninstaller", dir.File("uninst")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Showpack(args);
  }
  // A description of two slides with music, written beside the pictures.
  Json Description() {
    return Json::parse(R"({"name": "Checks", "effects": "all", "interval": 5, "sound": "music.mp3",
                           "slides": [{"image": "good.jpg", "caption": {"text": "Caf\u00e9"}}, "good.jpg"]})");
  }
  std::string Write(const Json& d) {
    WriteFile(dir.File("show.json"), d.dump());
    return dir.File("show.json");
  }
  TempDir dir;
};

// ---- Refusals ------------------------------------------------------------------

TEST_F(ShowChecks, RefusesWhatTheSaverWouldNotShowOrPlayAndWritesNothing) {
  const Bytes good = ReadFile(dir.File("good.jpg"));
  struct TCase {
    const char* Title;
    // Makes the input; returns what to build from.
    std::function<std::string()> Make;
    std::vector<std::string> Messages;  // each part of the one line
  };
  const std::vector<TCase> cases = {
      {"a JPEG cut in its middle",
       [&] {
         WriteFile(dir.File("cut.jpg"), Cut(good, good.size() * 6 / 10));
         Json d = Description();
         d["slides"][1] = "cut.jpg";
         return Write(d);
       },
       {"slides[1].image (" + dir.File("cut.jpg") + "): the picture does not decode: Premature end of JPEG file"}},
      {"cut JPEGs in a folder, each named",
       [&] {
         fs::create_directory(dir.File("album"));
         WriteFile(dir.File("album/a.jpg"), good);
         WriteFile(dir.File("album/b.jpg"), Cut(good, good.size() / 2));
         WriteFile(dir.File("album/c.jpg"), good);
         WriteFile(dir.File("album/d.jpg"), Cut(good, good.size() * 8 / 10));
         return dir.File("album");
       },
       {"2 pictures cannot be shown: ",
        dir.File("album/b.jpg") + ": the picture does not decode: Premature end of JPEG file; ",
        dir.File("album/d.jpg") + ": the picture does not decode: Premature end of JPEG file"}},
      {"a cut WebP",
       [&] {
         const Bytes w = WebP(40, 20, 0x00FF00);
         WriteFile(dir.File("cut.webp"), Cut(w, w.size() / 2));
         Json d = Description();
         d["slides"][0]["image"] = "cut.webp";
         return Write(d);
       },
       {"cut.webp): the WebP picture does not decode: "}},
      {"a cut TIFF",
       [&] {
         const Bytes tif = Tiff(dir, Halves(40, 20, 0xFF0000, 0x0000FF), 1);
         WriteFile(dir.File("cut.tif"), Cut(tif, tif.size() / 2));
         Json d = Description();
         d["slides"][0]["image"] = "cut.tif";
         return Write(d);
       },
       {"cut.tif): the TIFF picture does not decode: "}},
      {"an Ogg sound",
       [&] {
         WriteFile(dir.File("tune.ogg"), std::string("OggS not really music"));
         Json d = Description();
         d["sound"] = "tune.ogg";
         return Write(d);
       },
       {"sound (" + dir.File("tune.ogg") + "): the saver plays .mp3, .wav, .mid and .rmi files, not \".ogg\""}},
      {"a Cyrillic title",
       [&] {
         Json d = Description();
         d["name"] = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва
         d["file"] = "Moscow";
         return Write(d);
       },
       {"show.json: name: \"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\" has letters the show's code page "
        "(Windows-1252) cannot hold (the first is \xD0\x9C, U+041C)"}},
      {"a Japanese caption",
       [&] {
         Json d = Description();
         d["slides"][0]["caption"]["text"] = "\xE6\x9D\xB1\xE4\xBA\xAC";  // 東京
         return Write(d);
       },
       {"show.json: slides[0].caption.text: \"\xE6\x9D\xB1\xE4\xBA\xAC\" has letters the show's code page "
        "(Windows-1252) cannot hold (the first is \xE6\x9D\xB1, U+6771)"}},
      {"interval 120",
       [&] {
         Json d = Description();
         d["interval"] = 120;
         return Write(d);
       },
       {"show.json: interval: 120 is above 60 seconds, the most the settings dialog keeps"}},
  };
  // An older show in the output folder, which a refusal leaves as it was.
  const std::string out = dir.File("out");
  fs::create_directory(out);
  WriteFile(out + "/Checks.epc", std::string("old settings"));
  const auto before = Listing(out);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    const TRun r = Build(c.Make(), out);
    EXPECT_EQ(r.Code, 1);
    for (const std::string& m : c.Messages) EXPECT_NE(r.Err.find(m), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << "one line: " << r.Err;
    EXPECT_EQ(Listing(out), before);
    EXPECT_FALSE(fs::exists(dir.File("new"))) << "a folder made for the build is removed again";
    EXPECT_EQ(Build(c.Make(), dir.File("new")).Code, 1);
    EXPECT_FALSE(fs::exists(dir.File("new")));
  }
  // The description itself, unspoilt, builds.
  EXPECT_EQ(Build(Write(Description()), out).Code, 0);
}

// ---- Conversions -----------------------------------------------------------------

// What the saver decodes of picture `index`: its size and its colour at the
// centre of the left and the right half.
struct TSeen {
  std::string Ext;
  int32_t Width = 0, Height = 0;
  uint32_t Left = 0, Right = 0;
};

TSeen SaverSees(const std::string& folder, const std::string& name, int32_t index) {
  TSeen s;
  const Bytes epi = ReadFile(folder + "/" + name + ".epi");
  s.Ext = pack::ReadContainerIndex(epi, name).Entries.at(static_cast<size_t>(index)).Ext;
  TCaUnpackImages u;
  EXPECT_TRUE(u.Open(folder + "/" + name + ".epi"));
  TGraphic& g = u.GetImage(index);
  s.Width = g.Width();
  s.Height = g.Height();
  const TPixelView v = g.PixelsFor(g.Width(), g.Height());
  if (!v.Bits) return s;
  s.Left = v.At(v.Width / 4, v.Height / 2);
  s.Right = v.At(v.Width * 3 / 4, v.Height / 2);
  return s;
}

TEST_F(ShowChecks, FolderPicturesInOtherFormatsAreStoredAsJpeg) {
  const std::string photos = dir.File("Trip");
  fs::create_directory(photos);
  WriteFile(photos + "/1 gif.gif", Gif(dir, 40, 20, 0x00C000));
  // Stored lying on its side (top half red, bottom blue); its tag says turn
  // a quarter clockwise: upright, blue is on the left, red on the right.
  WriteFile(photos + "/2 tiff.TIF", Tiff(dir, Halves(40, 20, 0xFF0000, 0x0000FF), ORIENTATION_RIGHTTOP));
  WriteFile(photos + "/3 webp.webp", WebP(40, 20, 0xFF8000));
  const Bytes heic = Heic(dir, 64, 32, 0x20A0E0);
  if (!heic.empty()) WriteFile(photos + "/4 heic.heic", heic);
  WriteFile(photos + "/notes.txt", std::string("not a picture"));
  WriteFile(photos + "/clip.mp4", std::string("not a picture either"));

  const TRun r = Build(photos, dir.File("out"));
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err,
            "showpack: " + photos +
                ": left out 2 files that are not pictures (JPEG, PNG, BMP, GIF, TIFF, WebP or HEIC): clip.mp4 and "
                "notes.txt\n");

  struct TExpect {
    int32_t Width, Height;
    uint32_t Left, Right;
  };
  // Transparent parts over the show's background, black.
  std::vector<TExpect> expect = {{40, 20, 0x00C000, 0x000000}, {20, 40, 0x0000FF, 0xFF0000}, {40, 20, 0x000000, 0xFF8000}};
  if (!heic.empty()) expect.push_back({64, 32, 0x20A0E0, 0x20A0E0});
  for (size_t i = 0; i < expect.size(); ++i) {
    SCOPED_TRACE(i);
    const TSeen s = SaverSees(dir.File("out"), "Trip", static_cast<int32_t>(i));
    EXPECT_EQ(s.Ext, ".jpg");
    EXPECT_EQ(s.Width, expect[i].Width);
    EXPECT_EQ(s.Height, expect[i].Height);
    EXPECT_TRUE(Near(s.Left, expect[i].Left, 12)) << std::hex << s.Left;
    EXPECT_TRUE(Near(s.Right, expect[i].Right, 12)) << std::hex << s.Right;
  }
  TSaverSettings settings = ZeroSettings();
  LoadSettingsFile(dir.File("out/Trip.epc"), settings);
  EXPECT_EQ(settings.ImageCount, expect.size());
  if (heic.empty()) SHOW_SKIP_OR_FAIL("libheif has no HEVC encoder here: the HEIC picture was left out");
}

// Lossless: a converted picture becomes a BMP, pixel for pixel.
TEST_F(ShowChecks, LosslessConversionKeepsEveryPixel) {
  WriteFile(dir.File("two.gif"), Gif(dir, 6, 3, 0x123456));
  Json d = Description();
  d["background"] = "#FFFFFF";
  d["slides"] = Json::array({Json{{"image", "two.gif"}, {"lossless", true}}});
  ASSERT_EQ(Build(Write(d), dir.File("out")).Code, 0);
  TCaUnpackImages u;
  ASSERT_TRUE(u.Open(dir.File("out/Checks.epi")));
  TGraphic& g = u.GetImage(0);
  ASSERT_EQ(g.Width(), 6);
  ASSERT_EQ(g.Height(), 3);
  const TPixelView v = g.PixelsFor(6, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(v.At(x, y) & 0xFFFFFF, x < 3 ? 0x123456u : 0xFFFFFFu) << x << "," << y;
}

// ---- Captions made from file names -----------------------------------------------

TEST_F(ShowChecks, FileNameCaptionsAreWrittenInLatinLetters) {
  const std::string photos = dir.File("Names");
  fs::create_directory(photos);
  const Bytes jpeg = ReadFile(dir.File("good.jpg"));
  const std::vector<std::pair<std::string, std::string>> names = {
      {"1 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "1 Moskva"},  // Москва
      {"2 \xE6\x9D\xB1\xE4\xBA\xAC", "2 ??"},                              // 東京
      {"3 Caf\xC3\xA9", "3 Caf\xC3\xA9"},                                  // café: Windows-1252 holds é
  };
  for (const auto& [name, caption] : names) WriteFile(photos + "/" + name + ".jpg", jpeg);
  const TRun r = Build(photos, dir.File("out"), {"--captions", "file-name"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "showpack: " + photos +
                       ": 2 captions made from file names had letters the show's code page (Windows-1252) cannot "
                       "hold, written in Latin letters (\"?\" where none fits)\n");
  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(dir.File("out/Names.epc"), s);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(pack::RecordText(s.Captions[i].Text), names[i].second);
}

TEST(PlainLetters, WritesWhatTheCodePageLacksInLatinLetters) {
  struct TCase {
    const char* In;
    const char* Out;
    bool Changed;
  };
  const TCase cases[] = {
      {"Caf\xC3\xA9 Stra\xC3\x9F" "e", "Caf\xC3\xA9 Stra\xC3\x9F" "e", false},  // in Windows-1252 already
      {"Caf\xE9", "Caf\xC3\xA9", false},                                         // not UTF-8: a Windows-1252 byte
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "Moskva", true},      // Москва
      {"\xD0\x96\xD1\x83\xD0\xBA", "Zhuk", true},                                // Жук
      {"\xD0\x96\xD0\xA3\xD0\x9A", "ZHUK", true},                                // ЖУК
      {"\xD0\xA9\xD1\x83\xD0\xBA\xD0\xB0", "Shchuka", true},                     // Щука
      {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "Yolka", true},                       // Ёлка
      {"\xD0\xBE\xD0\xB1\xD1\x8A\xD0\xB5\xD0\xBA\xD1\x82", "obekt", true},       // объект: the hard sign goes
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "L\xC3\xB3" "dz", true},                  // Łódź: ó stays, ź loses its accent
      {"\xC5\x90rs\xC3\xA9g", "Ors\xC3\xA9g", true},                             // Őrség
      {"\xC4\x8C" "e\xC5\xA1tina", "Ce\xC5\xA1tina", true},                      // Čeština: š is in Windows-1252
      {"\xEF\xAC\x81le", "file", true},                                          // the ligature ﬁ
      {"\xE6\x9D\xB1\xE4\xBA\xAC 2024", "?? 2024", true},                        // 東京: no plain form
      {"\xF0\x9F\x8C\x9E", "?", true},                                           // an emoji
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.In);
    bool changed = !c.Changed;
    EXPECT_EQ(pack::PlainLetters(c.In, &changed), c.Out);
    EXPECT_EQ(changed, c.Changed);
  }
}

TEST(FirstUnwritable, NamesTheLetterAndItsCodePoint) {
  const std::pair<const char*, const char*> cases[] = {
      {"Sea\xC5\x82 view", "\xC5\x82, U+0142"},                       // Seał: the letter after what the code page holds
      {"Caf\xC3\xA9 \xD0\x9C\xD0\xBE", "\xD0\x9C, U+041C"},           // é is held; М is not
      {"sun \xF0\x9F\x8C\x9E", "\xF0\x9F\x8C\x9E, U+1F31E"},          // four bytes
      {"e\xCC\x81", "U+0301"},                                        // an accent alone shows as no letter
      {"a\xC2\x9B" "b", "U+009B"},                                    // a control character
      {"zero\xE2\x80\x8Bwidth", "U+200B"},                            // a space that shows nothing
      {"Caf\xE9", "the byte 0xE9, which is no UTF-8"},                // a Windows-1252 byte
      {"Caf\xC3\xA9 Stra\xC3\x9F" "e", ""},                          // all in the code page
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(pack::FirstUnwritable(in), want) << in;
}

// ---- The strict JPEG decode -----------------------------------------------------

// The saver shows what it can of a cut picture; showpack's strict decode of
// the same bytes fails with the library's warning.
TEST(StrictJpeg, ACutPictureFailsOnlyWhenStrict) {
  const Bytes whole = pack::EncodeJpeg(Busy(64, 48), 90);
  const Bytes cut = Cut(whole, whole.size() * 6 / 10);
  TJPEGImage lenient;
  lenient.LoadFromMemory(cut.data(), cut.size());
  EXPECT_NE(lenient.PixelsFor(64, 48).Bits, nullptr);

  TJPEGImage strict;
  strict.SetStrict(true);
  strict.LoadFromMemory(cut.data(), cut.size());
  try {
    strict.PixelsFor(64, 48);
    ADD_FAILURE() << "a cut picture decoded strictly";
  } catch (const EJpegLibrary& e) {
    EXPECT_EQ(e.Code(), JWRN_JPEG_EOF);
  }
  strict.LoadFromMemory(whole.data(), whole.size());
  EXPECT_NE(strict.PixelsFor(1, 1).Bits, nullptr);
}

}  // namespace
}  // namespace show
