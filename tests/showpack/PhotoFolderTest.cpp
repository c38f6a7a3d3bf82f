// showpack with real photo folders: pictures turned upright by their EXIF
// orientation, folders and patterns in place of a slide list (order and
// captions), --max-size, and the container's size limit.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/Jpeg.h"
#include "showsaver/showfiles/CaUnpackImages.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/showpack/PictureFiles.h"
#include "tests/showpack/ShowpackRun.h"
#include "tests/support/TestSupport.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowExif.h"
#include "tools/showpack/ShowFolder.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowPhotos.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using pack::Bytes;
using pack::Json;
using pack::TRgbImage;
using test::AsCameraStores;
using test::Near;
using test::PngPixel;
using test::Quarters;
using test::ReadFile;
using test::Showpack;
using test::TRun;
using test::TempDir;
using test::WithExif;
using test::WriteFile;

// The values of a JPEG file's quantisation tables (its DQT segments),
// sorted: a lossless turn keeps them (transposed for a quarter turn), an
// encode at another quality makes other ones.
Bytes Tables(const Bytes& j) {
  Bytes out;
  for (size_t p = 2; p + 4 <= j.size() && j[p] == 0xFF && j[p + 1] != 0xDA;) {
    const size_t len = size_t{j[p + 2]} << 8 | j[p + 3];
    if (j[p + 1] == 0xDB) out.insert(out.end(), j.begin() + static_cast<ptrdiff_t>(p), j.begin() + static_cast<ptrdiff_t>(p + 2 + len));
    p += 2 + len;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The saver's view of a built show's pictures.
struct TBuilt {
  TSaverSettings Settings = ZeroSettings();
  std::vector<Bytes> Pictures;  // as stored
};

TBuilt ReadShow(const std::string& folder, const std::string& name) {
  TBuilt b;
  LoadSettingsFile(folder + "/" + name + ".epc", b.Settings);
  const Bytes epi = ReadFile(folder + "/" + name + ".epi");
  const pack::TContainerIndex idx = pack::ReadContainerIndex(epi, name);
  for (const auto& e : idx.Entries)
    b.Pictures.emplace_back(epi.begin() + e.Offset, epi.begin() + e.Offset + e.Length);
  return b;
}

// Width, height and the colour at the centre of each quarter, as the saver
// decodes picture `index` of the container.
struct TSeen {
  int32_t Width = 0, Height = 0;
  uint32_t Quarter[4] = {};  // top-left, top-right, bottom-left, bottom-right
};

TSeen SaverSees(const std::string& epi, int32_t index) {
  TCaUnpackImages u;
  EXPECT_TRUE(u.Open(epi));
  TGraphic& g = u.GetImage(index);
  TSeen s;
  s.Width = g.Width();
  s.Height = g.Height();
  const TPixelView v = g.PixelsFor(g.Width(), g.Height());
  if (!v.Bits) return s;
  const int32_t qx[2] = {v.Width / 4, v.Width * 3 / 4}, qy[2] = {v.Height / 4, v.Height * 3 / 4};
  for (int k = 0; k < 4; ++k) s.Quarter[k] = v.At(qx[k % 2], qy[k / 2]);
  return s;
}

class PhotoFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : {"saver", "uninst"}) {
      WriteFile(dir.File(p), std::string("#!/bin/sh\nexit 0\n"));
      ::chmod(dir.File(p).c_str(), 0755);
    }
    fs::create_directory(dir.File("photos"));
  }
  TRun Build(const std::string& from, const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"build", from, "-o", out, "--saver", dir.File("saver"),
                                     "--uninstaller", dir.File("uninst")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Showpack(args);
  }
  std::string Photo(const std::string& name) const { return dir.File("photos/" + name); }
  TempDir dir;
};

// ---- Orientation ---------------------------------------------------------------

TEST_F(PhotoFolder, PortraitPhotosAreStoredUpright) {
  struct TCase {
    const char* Name;
    int Orientation;
    int32_t W, H;  // upright size; multiples of 16 turn without loss
  };
  const std::vector<TCase> cases = {
      {"o6_lossless", 6, 48, 64}, {"o8_lossless", 8, 48, 64}, {"o3_lossless", 3, 48, 64},
      {"o6_reencoded", 6, 45, 61}, {"o8_reencoded", 8, 45, 61}, {"o2_lossless", 2, 48, 64},
      {"o1_lossless", 1, 48, 64},  // untouched
  };
  for (const auto& c : cases) {
    const Bytes file = WithExif(pack::EncodeJpeg(AsCameraStores(Quarters(c.W, c.H), c.Orientation), 95),
                                c.Orientation, "", "2024:05:01 10:00:00");
    WriteFile(Photo(std::string(c.Name) + ".jpg"), file);
  }
  const TRun r = Build(dir.File("photos"), dir.File("out"), {"--name", "Trip"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const TBuilt built = ReadShow(dir.File("out"), "Trip");
  ASSERT_EQ(built.Settings.ImageCount, cases.size());

  // Name order: o1, o2, o3, o6_l, o6_r, o8_l, o8_r.
  std::vector<TCase> sorted = cases;
  std::sort(sorted.begin(), sorted.end(), [](const TCase& a, const TCase& b) { return pack::NaturalLess(a.Name, b.Name); });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const TCase& c = sorted[i];
    SCOPED_TRACE(c.Name);
    const TSeen s = SaverSees(dir.File("out/Trip.epi"), static_cast<int32_t>(i));
    EXPECT_EQ(s.Width, c.W);
    EXPECT_EQ(s.Height, c.H);
    const uint32_t want[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(s.Quarter[k], want[k], 40)) << k << ": " << std::hex << s.Quarter[k];
    // The stored file no longer claims a turn, and keeps its other EXIF data.
    const pack::TExifInfo exif = pack::ReadExif(built.Pictures[i]);
    EXPECT_EQ(exif.Orientation, 1);
    EXPECT_EQ(exif.DateTaken, "2024:05:01 10:00:00");
    const Bytes original = ReadFile(Photo(std::string(c.Name) + ".jpg"));
    ASSERT_FALSE(Tables(original).empty());
    EXPECT_EQ(Tables(built.Pictures[i]) == Tables(original), std::string(c.Name).ends_with("lossless"));
    if (c.Orientation == 1) {
      EXPECT_EQ(built.Pictures[i], ReadFile(Photo(std::string(c.Name) + ".jpg")));
    }
  }
}

// What the show puts on the screen: each portrait photo upright, fitted
// into a square screen (120 x 160 in the middle of 160 x 160).
TEST_F(PhotoFolder, PortraitPhotosAreUprightOnScreen) {
  for (int o : {6, 8})
    WriteFile(Photo("o" + std::to_string(o) + ".jpg"),
              WithExif(pack::EncodeJpeg(AsCameraStores(Quarters(48, 64), o), 95), o));
  ASSERT_EQ(Build(dir.File("photos"), dir.File("out"), {"--name", "Turned"}).Code, 0);
  const std::string frames = dir.File("frames");
  const std::string cmd = std::string("'") + SHOWRENDER_EXE + "' '" + dir.File("out/Turned.scr") +
                          "' --size 160x160 --ticks 2 -o '" + frames + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* frame : {"/tick-001.png", "/tick-002.png"}) {
    SCOPED_TRACE(frame);
    const uint32_t want[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const int xs[2] = {50, 110}, ys[2] = {40, 120};
    for (int k = 0; k < 4; ++k) {
      const uint32_t p = PngPixel(frames + frame, xs[k % 2], ys[k / 2]);
      EXPECT_TRUE(Near(p, want[k], 40)) << k << ": " << std::hex << p;
    }
    EXPECT_EQ(PngPixel(frames + frame, 5, 80), 0u);  // black beside the upright picture
  }
}

// ---- Folders and patterns --------------------------------------------------------

TEST_F(PhotoFolder, FolderOrderAndCaptions) {
  // Each picture a flat colour, to find it in the container again.
  struct TPic {
    const char* File;
    uint32_t Colour;
    const char* Taken;        // EXIF time; null: none (a BMP, or a JPEG without)
    const char* Description;  // EXIF description
    time_t Modified;
  };
  const std::vector<TPic> pics = {
      {"IMG_10.jpg", 0xFF0000, "2024:01:03 08:00:00", "Third day", 100},
      {"IMG_2.JPG", 0x00FF00, "2024:01:01 08:00:00", "Caf\xC3\xA9 \xE2\x98\x83", 100},
      {"beach.bmp", 0x0000FF, nullptr, nullptr, 1704182400},  // 2024-01-02 08:00 UTC, mtime
      {"Alps.jpeg", 0xFFFF00, "2024:01:04 08:00:00", "", 100},
  };
  for (const auto& p : pics) {
    TRgbImage img;
    img.Width = 16;
    img.Height = 16;
    img.Pixels.assign(256, p.Colour);
    WriteFile(Photo(p.File), std::string(p.File).ends_with(".bmp")
                                 ? pack::EncodeBmp24(img)
                                 : WithExif(pack::EncodeJpeg(img, 95), 1, p.Description ? p.Description : "",
                                            p.Taken ? p.Taken : ""));
    const struct utimbuf t{p.Modified, p.Modified};
    ::utime(Photo(p.File).c_str(), &t);
  }
  WriteFile(Photo(".hidden.jpg"), ReadFile(Photo("IMG_2.JPG")));
  WriteFile(Photo("notes.txt"), std::string("not a picture"));

  struct TCase {
    const char* Name;
    std::string From;
    std::vector<std::string> Options;
    std::vector<uint32_t> Colours;
    std::vector<std::string> Captions;  // Windows-1252 bytes
  };
  ::setenv("TZ", "UTC", 1);
  const std::vector<TCase> cases = {
      {"ByName", dir.File("photos"), {}, {0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000}, {"", "", "", ""}},
      {"ByTimeWithFileNames",
       dir.File("photos"),
       {"--sort", "time", "--captions", "file-name"},
       {0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00},
       {"IMG_2", "beach", "IMG_10", "Alps"}},
      {"Descriptions",
       dir.File("photos"),
       {"--captions", "description"},
       {0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000},
       {"", "", "Caf\xE9 ?", "Third day"}},
      {"Pattern", dir.File("photos/IMG_*"), {"--captions", "file-name"}, {0x00FF00, 0xFF0000}, {"IMG_2", "IMG_10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> options = c.Options;
    options.insert(options.end(), {"--name", c.Name});
    const TRun r = Build(c.From, dir.File(std::string("out_") + c.Name), options);
    ASSERT_EQ(r.Code, 0) << r.Err;
    const TBuilt built = ReadShow(dir.File(std::string("out_") + c.Name), c.Name);
    ASSERT_EQ(built.Settings.ImageCount, c.Colours.size());
    for (size_t i = 0; i < c.Colours.size(); ++i) {
      const TSeen s = SaverSees(dir.File(std::string("out_") + c.Name + "/" + c.Name + ".epi"), static_cast<int32_t>(i));
      EXPECT_TRUE(Near(s.Quarter[0], c.Colours[i], 8)) << i << ": " << std::hex << s.Quarter[0];
      EXPECT_EQ(FixedText(built.Settings.Captions[i].Text), c.Captions[i]) << i;
    }
  }
  ::unsetenv("TZ");
}

TEST_F(PhotoFolder, DescriptionNamesAFolder) {
  TRgbImage img;
  img.Width = img.Height = 8;
  img.Pixels.assign(64, 0x808080);
  for (const char* f : {"b 1.jpg", "a 1.jpg"}) WriteFile(Photo(f), pack::EncodeJpeg(img, 90));
  // Relative to the description, with a caption style for every slide.
  WriteFile(dir.File("show.json"), std::string(R"({"name": "Walk", "effects": ["Slide Up"],
      "slides": {"from": "photos", "captions": "file-name",
                 "caption": {"size": 31, "placement": "top-right"}}})"));
  const TRun r = Build(dir.File("show.json"), dir.File("out"));
  ASSERT_EQ(r.Code, 0) << r.Err;
  const TBuilt built = ReadShow(dir.File("out"), "Walk");
  ASSERT_EQ(built.Settings.ImageCount, 2);
  EXPECT_EQ(FixedText(built.Settings.Captions[0].Text), "a 1");
  EXPECT_EQ(FixedText(built.Settings.Captions[1].Text), "b 1");
  EXPECT_EQ(static_cast<int32_t>(built.Settings.Captions[1].Font.Size), 31);
  EXPECT_EQ(static_cast<int32_t>(built.Settings.Captions[1].Position), 2);

  struct TBad {
    const char* Json;
    const char* Error;
  };
  const std::vector<TBad> bad = {
      {R"({"name": "W", "effects": "all", "slides": {"from": "nowhere"}})", "slides.from: "},
      {R"({"name": "W", "effects": "all", "slides": {"from": "photos/*.png"}})", "no file matches"},
      {R"({"name": "W", "effects": "all", "slides": {"from": "photos", "sort": "size"}})", "slides.sort"},
      {R"({"name": "W", "effects": "all", "slides": {"from": "photos", "caption": {"text": "x"}}})",
       "slides.caption.text"},
  };
  for (const auto& b : bad) {
    WriteFile(dir.File("bad.json"), std::string(b.Json));
    const TRun rb = Build(dir.File("bad.json"), dir.File("bad"));
    EXPECT_EQ(rb.Code, 1) << b.Json;
    EXPECT_NE(rb.Err.find(b.Error), std::string::npos) << rb.Err;
    EXPECT_FALSE(fs::exists(dir.File("bad")));
  }
}

TEST_F(PhotoFolder, FolderRefusals) {
  TRgbImage img;
  img.Width = img.Height = 8;
  img.Pixels.assign(64, 0x808080);
  fs::create_directory(dir.File("many"));
  WriteFile(dir.File("many/p1.jpg"), pack::EncodeJpeg(img, 90));
  for (int i = 2; i <= 256; ++i)
    fs::create_hard_link(dir.File("many/p1.jpg"), dir.File("many/p" + std::to_string(i) + ".jpg"));
  fs::create_directory(dir.File("Sn\xC3\xB8 \xE2\x98\x83"));  // a name Windows-1252 cannot hold
  WriteFile(dir.File("Sn\xC3\xB8 \xE2\x98\x83/a.jpg"), pack::EncodeJpeg(img, 90));
  // A copy that never got its bytes, beside a good picture.
  fs::create_directory(dir.File("cut"));
  WriteFile(dir.File("cut/a.jpg"), pack::EncodeJpeg(img, 90));
  WriteFile(dir.File("cut/b.jpg"), std::string());
  struct TCase {
    std::string From;
    std::vector<std::string> Options;
    std::string Error;
  };
  const std::vector<TCase> cases = {
      {dir.File("Sn\xC3\xB8 \xE2\x98\x83"), {}, "(Windows-1252) cannot hold (the first is \xE2\x98\x83, U+2603); give --name NAME"},
      {dir.File("many"), {"--name", "Sn\xC3\xB8 \xE2\x98\x83"}, "--name: \"Sn\xC3\xB8 \xE2\x98\x83\" has letters"},
      {dir.File("photos"), {}, "holds no picture (JPEG, PNG, BMP, GIF, TIFF, WebP or HEIC)"},
      {dir.File("many/*.gif"), {}, "no file matches"},
      // As a shell leaves a quoted pattern: the "~" is no folder.
      {"~/Pictures/2024/*.jpg", {}, "showpack: no file matches \"~/Pictures/2024/*.jpg\"; the shell reads \"~\" as "
                                    "your home folder only outside quotes: ~/'Pictures/2024/*.jpg'\n"},
      {dir.File("cut"), {}, "showpack: " + dir.File("cut/b.jpg") + " is empty (0 bytes)\n"},
      {dir.File("show.json"), {"--sort", "time"}, "go with a folder of pictures"},
  };
  WriteFile(dir.File("show.json"), std::string("{}"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From);
    const TRun r = Build(c.From, dir.File("out"), c.Options);
    EXPECT_EQ(r.Code, 1) << c.From;
    EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    // What the user gave is named, not the fields of the description made
    // for it.
    for (const char* field : {"slides", "\"file\"", "name (used"}) EXPECT_EQ(r.Err.find(field), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir.File("out")));
  }
  // A description that names more than 255 pictures is refused as before:
  // it can say which it means.
  WriteFile(dir.File("many.json"), std::string(R"({"name": "Many", "effects": "all", "slides": {"from": "many"}})"));
  const TRun r = Build(dir.File("many.json"), dir.File("out"));
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("slides.from: \"many\" holds 256 pictures; a show holds at most 255 (the 256th in order is " +
                       dir.File("many/p256.jpg")),
            std::string::npos)
      << r.Err;
  EXPECT_FALSE(fs::exists(dir.File("out")));
  // The same folder builds with a name of its own.
  EXPECT_EQ(Build(dir.File("Sn\xC3\xB8 \xE2\x98\x83"), dir.File("out"), {"--name", "Snow"}).Code, 0);
}

// A folder of more photographs than a show holds gives its first 255 in the
// order asked for, and one line says how many were left out and how to
// choose.
TEST_F(PhotoFolder, AFolderOfMoreThan255PicturesGivesItsFirst255) {
  TRgbImage img;
  img.Width = img.Height = 8;
  img.Pixels.assign(64, 0x808080);
  fs::create_directory(dir.File("many"));
  WriteFile(dir.File("many/p1.jpg"), pack::EncodeJpeg(img, 90));
  for (int i = 2; i <= 300; ++i)
    fs::create_hard_link(dir.File("many/p1.jpg"), dir.File("many/p" + std::to_string(i) + ".jpg"));
  struct TCase {
    std::string From;
    std::string Left;  // the note's end
  };
  const std::vector<TCase> cases = {
      {dir.File("many"), "left out 45, from " + dir.File("many/p256.jpg") + " on"},
      {dir.File("many/p*.jpg"), "left out 45, from " + dir.File("many/p256.jpg") + " on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From);
    const TRun r = Build(c.From, dir.File("out"), {"--captions", "file-name", "--name", "Many"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "showpack: " + c.From + ": 300 pictures, more than the 255 a show holds: took the first 255 by "
                     "name and " + c.Left + "; choose others with --sort, a pattern such as 'photos/2024*.jpg', "
                     "or a description that lists the slides\n");
    const TBuilt built = ReadShow(dir.File("out"), "Many");
    ASSERT_EQ(built.Settings.ImageCount, 255);
    EXPECT_EQ(built.Pictures.size(), 255u);
    EXPECT_EQ(FixedText(built.Settings.Captions[0].Text), "p1");
    EXPECT_EQ(FixedText(built.Settings.Captions[254].Text), "p255");
    fs::remove_all(dir.File("out"));
  }
}

// A folder whose name has letters the show's code page lacks names the show
// in Latin letters, as captions made from file names are, with one line
// saying so; --name chooses another, without that line.
TEST_F(PhotoFolder, AFolderNameInOtherLettersNamesTheShowInLatinLetters) {
  TRgbImage img;
  img.Width = img.Height = 8;
  img.Pixels.assign(64, 0x808080);
  struct TCase {
    std::string Folder, Name;
  };
  const std::vector<TCase> cases = {
      {"\xD0\x9B\xD0\xB5\xD1\x82\xD0\xBE 2024", "Leto 2024"},        // Лето 2024
      {"\xD0\x96\xD0\xA3\xD0\x9A", "ZHUK"},                          // ЖУК
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xC3\xB3" "dz"},                 // Łódź: ó stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = dir.File(c.Folder);
    fs::create_directory(folder);
    WriteFile(folder + "/a.jpg", pack::EncodeJpeg(img, 90));
    const std::string out = dir.File("out " + c.Name);
    const TRun r = Build(folder, out);
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "showpack: " + folder + ": the show's name made from the folder's name had letters the show's "
                     "code page (Windows-1252) cannot hold, written in Latin letters: \"" + c.Name +
                     "\" (give --name NAME for another)\n");
    const TBuilt built = ReadShow(out, c.Name);
    std::string name;
    ASSERT_TRUE(Utf8ToCp1252(c.Name, name));
    EXPECT_EQ(FixedText(built.Settings.Name), name);
    EXPECT_EQ(built.Settings.ImageCount, 1);
  }
  const TRun named = Build(dir.File(cases[0].Folder), dir.File("named"), {"--name", "Summer"});
  ASSERT_EQ(named.Code, 0) << named.Err;
  EXPECT_EQ(named.Err, "");
  EXPECT_TRUE(fs::exists(dir.File("named/Summer.epc")));
}

// ---- --max-size ----------------------------------------------------------------

TEST_F(PhotoFolder, MaxSizeShrinksLargerPicturesOnly) {
  WriteFile(Photo("1_large.jpg"), pack::EncodeJpeg(Quarters(400, 300), 95));
  const Bytes small = pack::EncodeJpeg(Quarters(80, 60), 95);
  WriteFile(Photo("2_small.jpg"), small);
  // Portrait once turned: 300 x 400 fits 120 x 160 within 200 x 160.
  WriteFile(Photo("3_turned.jpg"), WithExif(pack::EncodeJpeg(AsCameraStores(Quarters(300, 400), 6), 95), 6));
  WriteFile(Photo("4_large.bmp"), pack::EncodeBmp24(Quarters(402, 100)));
  const Bytes smallBmp = pack::EncodeBmp24(Quarters(40, 30));
  WriteFile(Photo("5_small.bmp"), smallBmp);
  const TRun r = Build(dir.File("photos"), dir.File("out"), {"--name", "Small", "--max-size", "200x160", "--quality", "70"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const TBuilt built = ReadShow(dir.File("out"), "Small");
  struct TWant {
    int32_t W, H;
  };
  const TWant want[] = {{200, 150}, {80, 60}, {120, 160}, {200, 50}, {40, 30}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TSeen s = SaverSees(dir.File("out/Small.epi"), i);
    EXPECT_EQ(s.Width, want[i].W);
    EXPECT_EQ(s.Height, want[i].H);
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(s.Quarter[k], colours[k], 48)) << k << ": " << std::hex << s.Quarter[k];
  }
  EXPECT_EQ(built.Pictures[1], small);  // small enough: byte for byte
  // A BMP stays a BMP, shrunk without loss beyond the averaging.
  EXPECT_EQ(built.Pictures[3], pack::EncodeBmp24(pack::Shrink(Quarters(402, 100), 200, 50)));
  EXPECT_EQ(built.Pictures[4], smallBmp);

  for (const char* badSize : {"200", "0x10", "10x", "axb", "10x10x"}) {
    const TRun rb = Build(dir.File("photos"), dir.File("bad"), {"--max-size", badSize});
    EXPECT_EQ(rb.Code, 1) << badSize;
    EXPECT_NE(rb.Err.find("--max-size"), std::string::npos) << rb.Err;
  }
}

// ---- Limits --------------------------------------------------------------------

TEST(ContainerLimit, PicturesPastTheLastPositionAreRefused) {
  // The largest container the saver reads ends with its index length at
  // position 2^31 - 1: 2^31 + 3 bytes. The writer keeps room for a full
  // index; pictures come from an untouched mapping, so nothing is copied.
  const uint64_t room = pack::kMaxContainerSize - 15 - (1 + 13 * 255 + 4);
  const size_t mapped = static_cast<size_t>(room) + 1;
  void* p = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  const auto* bytes = static_cast<const uint8_t*>(p);
  struct TCase {
    uint64_t First, Second;
    bool Fits;
  };
  const std::vector<TCase> cases = {{room - 1, 1, true}, {room, 1, false}, {room, 0, true}, {1, room, false}};
  for (const auto& c : cases) {
    uint64_t written = 0;
    pack::TContainerWriter w([&](const void*, size_t n) { written += n; });
    w.Add(bytes, static_cast<size_t>(c.First), ".jpg");
    if (c.Fits) {
      w.Add(bytes, static_cast<size_t>(c.Second), ".jpg");
      w.Finish();
      EXPECT_LE(written, pack::kMaxContainerSize);
    } else {
      try {
        w.Add(bytes, static_cast<size_t>(c.Second), ".jpg");
        ADD_FAILURE() << "accepted " << c.First << " + " << c.Second;
      } catch (const pack::EShowPack& e) {
        EXPECT_NE(std::string(e.what()).find("the most the saver can address"), std::string::npos) << e.what();
      }
    }
  }
  ::munmap(p, mapped);
  EXPECT_EQ(pack::kMaxContainerSize, (uint64_t{1} << 31) + 3);
}

}  // namespace
}  // namespace show
