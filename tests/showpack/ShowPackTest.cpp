// showpack: shows built from descriptions and read back through the saver's
// own readers (LoadSettingsFile, TCaUnpackImages), the inspect round trip,
// refusals that leave the output folder as it was, the uninstall entry, the
// progress line and the tune.
#include <cairo.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/Jpeg.h"
#include "platform/Registry.h"
#include "showsaver/showfiles/CaUnpackImages.h"
#include "showsaver/showfiles/EffectNames.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "tests/showpack/ShowpackRun.h"
#include "tests/support/Skips.h"
#include "tests/support/TestSupport.h"
#include "tools/showpack/MidiTune.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showsetup/SetupPayload.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using pack::Bytes;
using pack::Json;
using test::ReadFile;
using test::Showpack;
using test::TRun;
using test::TempDir;
using test::WriteFile;

// Copies the file's bytes into a string unchanged, with no change of encoding, so it serves both
// for JSON text and for comparing binary contents in Snapshot.
std::string ReadText(const std::string& path) {
  const auto b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// Every name in a folder (hidden ones too) with its content, or the link's
// target for a symbolic link.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> m;
  // A folder that does not exist gives an empty map. This lets the interrupted-build test treat
  // "empty" as "nothing left behind". The listing is not recursive: a subfolder is recorded only
  // as "<folder>", and its contents are never compared.
  if (!fs::exists(folder)) return m;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // The link test must come first, because directory_entry::is_regular_file follows links.
    // Otherwise the linked saver would be recorded as its target's script text instead of as a
    // link.
    if (e.is_symlink()) m[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) m[name] = ReadText(e.path().string());
    else m[name] = "<folder>";
  }
  return m;
}

// ---- Pictures ------------------------------------------------------------------

pack::TRgbImage Gradient(int w, int h) {
  // Each pixel is packed as 0x00RRGGBB. Red rises with x and green with y, but neither reaches
  // 255: for w = 32 the last column gives 31 * 255 / 32 = 247. Blue stays at 0x40, so no picture
  // is all black.
  pack::TRgbImage img;
  img.Width = w;
  img.Height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.Pixels.push_back(static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40));
  return img;
}

// A PNG with alpha: the left `clear` columns fully transparent, the rest
// opaque with pixel (x, y) = rgb(x * 20, y * 30, 100).
void WritePng(const std::string& path, int w, int h, int clear) {
  // Every pixel is either all zero or fully opaque, so cairo's premultiplied ARGB32 holds the same
  // words as plain ARGB. The channels fit in a byte only for small sizes: at w = 10 the largest
  // red is 9 * 20 = 180, and at h = 6 the largest green is 5 * 30 = 150.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo requires a flush before its pixel memory is written directly, and mark_dirty afterwards.
  // Without them the PNG writer could use stale surface contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  // Rows are reached through the stride, which may be wider than w * 4 bytes, rather than by
  // assuming tightly packed rows.
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x)
      row[x] = x < clear ? 0 : 0xFF000000u | static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 30) << 8 | 100;
  }
  cairo_surface_mark_dirty(s);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// An opaque PNG of one colour (0x00RRGGBB).
void WriteFlatPng(const std::string& path, int w, int h, uint32_t rgb) {
  // RGB24 ignores alpha, so the PNG comes out fully opaque. For 0x3080C0 the source channels
  // become 0x30/255, 0x80/255 and 0xC0/255.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// A packed field's value; gtest binds references, which a packed field must
// not meet.
template <class T>
T V(T v) {
  // The value is taken as a copy, so EXPECT_EQ binds its const reference to this temporary and
  // never to a member of a packed record.
  return v;
}

// Reads four bytes at `at` as a little-endian number, and the caller must keep at + 4 within the
// buffer. For example, the bytes 4F 00 00 00 give 79, which is the index length expected for six
// slides.
uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// ---- Fixture -------------------------------------------------------------------

class ShowPack : public ::testing::Test {
 protected:
  // Runs before every test and fills the temporary folder. It writes two JPEGs (one with a .jpeg
  // extension), a 24-bit BMP, a PNG with transparent columns, an opaque one-colour PNG, a sound
  // file, and two executable scripts that Build passes as --saver and --uninstaller.
  void SetUp() override {
    WriteFile(dir.File("photo.jpg"), pack::EncodeJpeg(Gradient(32, 24), 90));
    WriteFile(dir.File("second.jpeg"), pack::EncodeJpeg(Gradient(20, 30), 80));
    WriteFile(dir.File("plain.bmp"), pack::EncodeBmp24(Gradient(17, 9)));
    WritePng(dir.File("alpha.png"), 10, 6, 4);
    WriteFlatPng(dir.File("flat.png"), 24, 16, 0x3080C0);
    // The literal holds NUL bytes, so the length must be given explicitly. Subtracting 1 drops
    // only the terminator that the array adds.
    static const char kMusic[] = "ID3\x03\0\0\0\0\0\0 not really music";
    WriteFile(dir.File("music.mp3"), std::string(kMusic, sizeof kMusic - 1));
    for (const char* p : {"saver", "uninst"}) {
      // The scripts must be executable: a build refuses a saver that is not, as the command-line
      // refusal test checks with photo.jpg.
      WriteFile(dir.File(p), std::string("#!/bin/sh\nexit 0\n"));
      ::chmod(dir.File(p).c_str(), 0755);
    }
  }

  // A description that uses every field of the settings record.
  Json FullDescription() {
    // The description mixes every caption form. There are fixed placements, free x/y, an explicit
    // position of -1, a caption that leaves font, size and colour unset, slides without a caption,
    // and a last slide given as a bare file name. The colour 2147483663 is the 0x8000000F that the
    // test expects back.
    return Json::parse(R"({
      "name": "Garden Show",
      "file": "Garden",
      "description": "First line\r\nSecond line",
      "url": "http://example.org/",
      "company": "Caf\u00e9 Pictures",
      "copyright": "(c) 2024 \u00c9mile",
      "background": "#102030",
      "fit": "original",
      "interval": 7,
      "order": "random",
      "effects": ["Slide Up", "Zoom Out", "Blind Verti"],
      "title_screen": true,
      "sound": "music.mp3",
      "sound_on": false,
      "slides": [
        {"image": "photo.jpg",
         "caption": {"text": "Top left", "font": "Arial", "size": 12, "style": ["bold"],
                     "color": "#FF8000", "placement": "top-left"}},
        {"image": "second.jpeg",
         "caption": {"text": "Two\nlines", "font": "Times New Roman", "size": 30,
                     "style": ["italic", "underline", "strikeout"], "color": "#00FF00",
                     "placement": "bottom-right"}},
        {"image": "plain.bmp",
         "caption": {"text": "Free", "font": "Courier New", "size": 9, "style": [],
                     "color": 2147483663, "x": 300, "y": 65535}},
        {"image": "alpha.png", "lossless": true,
         "caption": {"text": "Odd position", "position": -1, "x": 5, "y": 6}},
        {"image": "flat.png"},
        "photo.jpg"
      ]
    })");
  }

  // Writes the JSON indented and returns its path. The name parameter lets a test keep a second
  // description beside show.json.
  std::string WriteDescription(const Json& d, const std::string& name = "show.json") {
    WriteFile(dir.File(name), d.dump(2));
    return dir.File(name);
  }

  // Always passes the fixture's saver and uninstaller. Extra flags such as --register or --setup
  // go after them, and the run's exit code, standard output and standard error come back in the
  // TRun.
  TRun Build(const std::string& description, const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"build", description, "-o", out, "--saver", dir.File("saver"),
                                     "--uninstaller", dir.File("uninst")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Showpack(args);
  }

  // The per-test temporary folder. The descriptions are written here and name their pictures
  // relative to it, and every build output also lands inside it.
  TempDir dir;
};

TEST_F(ShowPack, BuildsEverySettingsFieldAsTheSaverReadsIt) {
  const TRun r = Build(WriteDescription(FullDescription()), dir.File("out"));
  ASSERT_EQ(r.Code, 0) << r.Err;

  // The record is zeroed first, so any field the loader leaves untouched reads as zero and not as
  // stack garbage.
  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(dir.File("out/Garden.epc"), s);
  // The exact size pins the written record's byte layout. A changed field width or packing would
  // change this number.
  EXPECT_EQ(fs::file_size(dir.File("out/Garden.epc")), 77965u);
  EXPECT_EQ(SettingsName(s), "Garden Show");
  EXPECT_EQ(s.ImageCount, 6);
  EXPECT_EQ(FixedText(s.Description), "First line\r\nSecond line");
  EXPECT_EQ(FixedText(s.Url), "http://example.org/");
  // The UTF-8 é in the JSON is stored as the single byte 0xE9, and É as 0xC9.
  EXPECT_EQ(FixedText(s.Company), "Caf\xE9 Pictures");  // Windows-1252
  EXPECT_EQ(FixedText(s.Copyright), "(c) 2024 \xC9mile");
  // "#102030" is stored with its bytes reversed: red 0x10 ends up in the lowest byte, giving
  // 0x302010.
  EXPECT_EQ(V(s.BackColor), 0x302010);  // TColor keeps red lowest
  // "original" clears FitToScreen, and "random" clears Sequential.
  EXPECT_EQ(s.FitToScreen, 0);
  EXPECT_EQ(V(s.Interval), 7);
  EXPECT_EQ(s.Sequential, 0);
  // The flags follow the effect list order: Slide Up is index 2, Zoom Out is 13 and Blind Verti is
  // the last, 19, of the 20.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(s.Effects[k], k == 2 || k == 13 || k == 19 ? 1 : 0) << EffectNames[k];
  EXPECT_EQ(s.ShowTitle, 1);
  // HasSound records that a sound file was given, while sound_on: false only clears SoundOn.
  EXPECT_EQ(s.HasSound, 1);
  EXPECT_EQ(s.SoundOn, 0);
  // The extension is taken from the sound file's name, "music.mp3".
  EXPECT_EQ(FixedText(s.SoundExt), ".mp3");

  struct TExpected {
    const char* Text;
    const char* Font;
    int32_t Size;
    uint8_t Style;
    TColor Color;
    int32_t Position;
    uint16_t X, Y;
  };
  // The placement words map to positions: top-left becomes 0, bottom-right 5, and free x/y 6,
  // while an explicit -1 is kept. "#FF8000" becomes 0x0080FF. The caption without a font, size or
  // colour gets Arial, 20 and white. A y of 65535 is the largest value a uint16_t holds.
  const TExpected expected[] = {
      {"Top left", "Arial", 12, fsBold, 0x0080FF, 0, 0, 0},
      {"Two\nlines", "Times New Roman", 30, fsItalic | fsUnderline | fsStrikeOut, 0x00FF00, 5, 0, 0},
      {"Free", "Courier New", 9, 0, static_cast<TColor>(0x8000000F), 6, 300, 65535},
      {"Odd position", "Arial", 20, 0, clWhite, -1, 5, 6},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TSlideCaption& c = s.Captions[i];
    EXPECT_EQ(FixedText(c.Text), expected[i].Text);
    EXPECT_EQ(FixedText(c.Font.Name), expected[i].Font);
    EXPECT_EQ(V(c.Font.Size), expected[i].Size);
    EXPECT_EQ(c.Font.Style, expected[i].Style);
    EXPECT_EQ(V(c.Font.Color), expected[i].Color);
    EXPECT_EQ(V(c.Position), expected[i].Position);
    EXPECT_EQ(V(c.X), expected[i].X);
    EXPECT_EQ(V(c.Y), expected[i].Y);
  }
  // Slides without a caption, and the captions after the last slide, stay zero.
  const TSaverSettings zero = ZeroSettings();
  // Slides 5 and 6 carry no caption, and entries past ImageCount belong to no slide. All of these
  // must match the zeroed record byte for byte.
  for (int i = 4; i < 256; ++i) EXPECT_EQ(std::memcmp(&s.Captions[i], &zero.Captions[i], sizeof(TSlideCaption)), 0) << i;
  // A name may have at most 100 characters, so byte 100 is always the terminator.
  EXPECT_EQ(s.Name[100], 0);

  // The other files: the sound copied, the program and uninstaller linked.
  EXPECT_EQ(ReadFile(dir.File("out/Garden.mp3")), ReadFile(dir.File("music.mp3")));
  // The program files are symbolic links to the given paths, not copies.
  EXPECT_EQ(fs::read_symlink(dir.File("out/Garden.scr")), dir.File("saver"));
  EXPECT_EQ(fs::read_symlink(dir.File("out/showuninst")), dir.File("uninst"));
  std::vector<std::string> names;
  for (const auto& [name, content] : Snapshot(dir.File("out"))) names.push_back(name);
  // The map keeps its keys sorted, so this is the whole folder in name order. No temporary file
  // may remain.
  EXPECT_EQ(names, (std::vector<std::string>{"Garden.epc", "Garden.epi", "Garden.mp3", "Garden.scr", "showuninst"}));
}

TEST_F(ShowPack, ContainerHoldsEveryPictureAsTheSaverDecodesIt) {
  Json d = FullDescription();
  const TRun r = Build(WriteDescription(d), dir.File("out"));
  ASSERT_EQ(r.Code, 0) << r.Err;
  const Bytes epi = ReadFile(dir.File("out/Garden.epi"));

  // Layout: signature, index with its leading byte, index length last.
  ASSERT_GT(epi.size(), 19u);
  // The signature takes the first 15 bytes, so the first picture starts at offset 15.
  EXPECT_EQ(std::string(epi.begin(), epi.begin() + 15), "ora light cabin");
  const uint32_t L = Get32(epi, epi.size() - 4);
  // The index is one leading byte plus six 13-byte entries: 1 + 78 = 79.
  EXPECT_EQ(L, 1u + 13u * 6u);
  // The index sits directly before the trailing four-byte length.
  const size_t indexStart = epi.size() - 4 - L;
  // The leading byte holds the slide count.
  EXPECT_EQ(epi[indexStart], 6);

  TCaUnpackImages c;
  ASSERT_TRUE(c.Open(dir.File("out/Garden.epi")));
  // The alpha PNG is stored as .bmp because it is lossless, and the flat PNG as .jpg. The sixth
  // slide repeats photo.jpg and gets its own stored copy, since the offsets keep growing.
  const char* exts[] = {".jpg", ".jpeg", ".bmp", ".bmp", ".jpg", ".jpg"};
  const char* sources[] = {"photo.jpg", "second.jpeg", "plain.bmp", nullptr, nullptr, "photo.jpg"};
  const int sizes[][2] = {{32, 24}, {20, 30}, {17, 9}, {10, 6}, {24, 16}, {32, 24}};
  uint32_t expectedOffset = 15;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    TImageEntry e;
    // Entry i begins 1 + 13 * i bytes into the index. The copy with memcpy avoids reading a packed
    // entry in place, and strnlen allows an extension that fills all five bytes without a
    // terminator.
    std::memcpy(&e, c.Index() + 1 + 13 * i, 13);
    EXPECT_EQ(std::string(e.Ext, strnlen(e.Ext, 5)), exts[i]);
    // Each offset is the previous offset plus the previous length. For example, the second picture
    // starts at 15 plus photo.jpg's size.
    EXPECT_EQ(V(e.Offset), expectedOffset);  // pictures follow one another in slide order
    uint32_t length;
    // The picture's byte length is kept in the first four bytes of Unused.
    std::memcpy(&length, e.Unused, 4);
    expectedOffset += length;
    if (sources[i]) {
      // JPEG and BMP files are stored byte for byte.
      const Bytes src = ReadFile(dir.File(sources[i]));
      ASSERT_EQ(length, src.size());
      EXPECT_TRUE(std::equal(src.begin(), src.end(), epi.begin() + e.Offset));
    }
    TGraphic& g = c.GetImage(i);
    const bool bmp = std::string(exts[i]) == ".bmp";
    // GetImage hands back one of two shared decoder objects, chosen by the stored extension, so
    // each call refills that object.
    EXPECT_EQ(&g, bmp ? static_cast<TGraphic*>(&c.BmpImage()) : static_cast<TGraphic*>(&c.JpegImage()));
    EXPECT_EQ(g.Width(), sizes[i][0]);
    EXPECT_EQ(g.Height(), sizes[i][1]);
  }
  // The last picture ends exactly where the index begins, so there are no gaps or extra bytes.
  EXPECT_EQ(expectedOffset, indexStart);

  // The lossless PNG: exact pixels, transparent ones in the background colour.
  c.GetImage(3);
  // Slide 3 was decoded again just above, so BmpImage holds the alpha picture whatever was decoded
  // before.
  const TBitmap& alpha = c.BmpImage();
  // Transparent columns take the background 0x102030, written here as RRGGBB rather than TColor.
  // As an example, pixel (5, 2) expects 100 << 16 | 60 << 8 | 100 = 0x643C64.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(alpha.Pixel(x, y), x < 4 ? 0x102030u : static_cast<uint32_t>(x * 20 << 16 | y * 30 << 8 | 100))
          << x << "," << y;
  // The PNG made JPEG (quality 92): one flat colour, within a small tolerance.
  TGraphic& flat = c.GetImage(4);
  // The picture is read at its own size, 24 x 16, and each channel may drift by 3 through JPEG
  // loss.
  const TPixelView v = flat.PixelsFor(24, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const uint32_t p = v.At(x, y);
      EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 0x30, 3);
      EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), 0x80, 3);
      EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 3);
    }
}

TEST_F(ShowPack, InspectJsonExtractBuildsTheSameShowAgain) {
  ASSERT_EQ(Build(WriteDescription(FullDescription()), dir.File("first")).Code, 0);
  // --json prints a description on standard output, and --extract writes the pictures and the
  // sound into x for that description to name.
  const TRun inspect = Showpack({"inspect", dir.File("first/Garden.epc"), "--json", "--extract", dir.File("x")});
  ASSERT_EQ(inspect.Code, 0) << inspect.Err;
  // The printed description is built again as is, with no edits.
  WriteFile(dir.File("again.json"), inspect.Out);
  const TRun again = Build(dir.File("again.json"), dir.File("second"));
  ASSERT_EQ(again.Code, 0) << again.Err << inspect.Out;

  // The settings must match byte for byte. The containers are compared picture by picture through
  // their indexes: extension, length and stored bytes, but not offsets.
  EXPECT_EQ(ReadFile(dir.File("first/Garden.epc")), ReadFile(dir.File("second/Garden.epc")));
  EXPECT_EQ(ReadFile(dir.File("first/Garden.mp3")), ReadFile(dir.File("second/Garden.mp3")));
  const Bytes a = ReadFile(dir.File("first/Garden.epi"));
  const Bytes b = ReadFile(dir.File("second/Garden.epi"));
  const pack::TContainerIndex ia = pack::ReadContainerIndex(a, "first");
  const pack::TContainerIndex ib = pack::ReadContainerIndex(b, "second");
  ASSERT_EQ(ia.Entries.size(), ib.Entries.size());
  for (size_t i = 0; i < ia.Entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ia.Entries[i].Ext, ib.Entries[i].Ext);
    ASSERT_EQ(ia.Entries[i].Length, ib.Entries[i].Length);
    EXPECT_TRUE(std::equal(a.begin() + ia.Entries[i].Offset, a.begin() + ia.Entries[i].Offset + ia.Entries[i].Length,
                           b.begin() + ib.Entries[i].Offset));
  }
  // The extracted files carry the slide number and the stored kind.
  EXPECT_TRUE(fs::exists(dir.File("x/slide002.jpeg")));
  EXPECT_TRUE(fs::exists(dir.File("x/slide003.bmp")));
  EXPECT_TRUE(fs::exists(dir.File("x/Garden.mp3")));
}

TEST_F(ShowPack, InspectReportsTheShowReadably) {
  ASSERT_EQ(Build(WriteDescription(FullDescription()), dir.File("out")).Code, 0);
  const TRun r = Showpack({"inspect", dir.File("out/Garden.epc")});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // Text is printed back in UTF-8 (é as C3 A9), and the colour 0x8000000F is shown as "system
  // colour 15".
  for (const char* part : {"\"Garden Show\"", "Slides:         6", "#102030", "original", "random",
                           "Slide Up, Zoom Out, Blind Verti", "Caf\xC3\xA9 Pictures", "bottom-right",
                           "at (300, 65535)", "[position -1]", "leading byte 6, 6 entries", "\".jpeg\", 20 x 30",
                           "system colour 15"})
    EXPECT_NE(r.Out.find(part), std::string::npos) << part << "\n" << r.Out;
}

// A file that is no settings file (the program, a picture, a short file) is
// refused, not printed as if it were one.
TEST_F(ShowPack, InspectRefusesWhatIsNoShow) {
  // photo.jpg is rewritten with the same bytes SetUp gave it.
  WriteFile(dir.File("photo.jpg"), pack::EncodeJpeg(Gradient(32, 24), 90));
  WriteFile(dir.File("short.epc"), std::string(100, '\0'));
  // The cases are the showpack program itself, a JPEG, and 100 zero bytes, far fewer than the
  // 77965-byte record built above.
  for (const std::string& file : {std::string(SHOWPACK_EXE), dir.File("photo.jpg"), dir.File("short.epc")}) {
    const TRun r = Showpack({"inspect", file});
    EXPECT_EQ(r.Code, 1) << file;
    // The refusal comes before anything is printed, so standard output stays empty.
    EXPECT_EQ(r.Out, "") << file;
    EXPECT_NE(r.Err.find("not a show's settings file"), std::string::npos) << r.Err;
  }
}

// A damaged container does not hide the settings: they are printed, then
// the container's error names it, and the exit code says that it failed.
TEST_F(ShowPack, InspectOfACutContainerPrintsTheSettingsThenItsError) {
  ASSERT_EQ(Build(WriteDescription(FullDescription()), dir.File("out")).Code, 0);
  const std::string epi = dir.File("out/Garden.epi");
  const Bytes whole = ReadFile(epi);
  // The cuts are: one byte short, which breaks the trailing length; half the file; 10 bytes, which
  // is inside the signature; and empty.
  for (const size_t size : {whole.size() - 1, whole.size() / 2, size_t{10}, size_t{0}}) {
    SCOPED_TRACE(size);
    // Each round overwrites the container with a shorter prefix of the intact bytes. The cast
    // gives iterator arithmetic a signed offset.
    WriteFile(epi, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size)));
    const TRun r = Showpack({"inspect", dir.File("out/Garden.epc")});
    EXPECT_EQ(r.Code, 1);
    // The settings part is printed in full down to the last slide. The pictures are marked
    // "(cannot be read)" instead of the whole report being dropped.
    for (const char* part : {"Name:           \"Garden Show\"", "Slides:         6", "Slide Up, Zoom Out, Blind Verti",
                             "Slide 6:", "(cannot be read)"})
      EXPECT_NE(r.Out.find(part), std::string::npos) << part << "\n" << r.Out;
    // rfind at position 0 tests for a prefix: the error must start with the program name and the
    // container's path.
    EXPECT_EQ(r.Err.rfind("showpack: " + epi + ": ", 0), 0u) << r.Err;
    // There must be one error line, not one per unreadable slide.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    // A description of it is refused whole: its pictures cannot be had.
    const TRun json = Showpack({"inspect", dir.File("out/Garden.epc"), "--json", "--extract", dir.File("x")});
    EXPECT_EQ(json.Code, 1);
    EXPECT_EQ(json.Out, "");
    EXPECT_EQ(json.Err.rfind("showpack: " + epi + ": ", 0), 0u) << json.Err;
  }
}

// --json names each slide's picture as a file: without --extract those
// files would not exist, so it is refused, naming the option, and nothing
// is written anywhere.
TEST_F(ShowPack, InspectJsonWithoutExtractIsRefused) {
  ASSERT_EQ(Build(WriteDescription(FullDescription()), dir.File("out")).Code, 0);
  // Lists every path under the temporary folder, sorted, so equal lists before and after mean
  // nothing was created, removed or renamed.
  auto files = [&] {
    std::vector<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path())) all.push_back(e.path().string());
    std::sort(all.begin(), all.end());
    return all;
  };
  const auto before = files();
  const TRun r = Showpack({"inspect", dir.File("out/Garden.epc"), "--json"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("showpack: " + dir.File("out/Garden.epc") + ": --json names each slide's picture as a file"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("give --extract DIR"), std::string::npos) << r.Err;
  EXPECT_EQ(files(), before);
  // This also checks the working directory, where an extracted first slide would otherwise land.
  EXPECT_FALSE(fs::exists("slide001.jpg"));
}

// ---- Refusals --------------------------------------------------------------------

struct TBadCase {
  const char* Title;
  // Changes the full description into a bad one. The TempDir lets a case create the files or
  // folders it names.
  std::function<void(Json&, const TempDir&)> Spoil;
  const char* Message;  // part of the error text
};

TEST_F(ShowPack, RefusesBadInputAndLeavesTheFolderAsItWas) {
  // Captured by reference in one lambda below, which is only called inside this test while the
  // string lives.
  const std::string big257(257, 'x');
  const std::vector<TBadCase> cases = {
      {"too many slides", [](Json& d, const TempDir&) { d["slides"] = Json(std::vector<std::string>(256, "photo.jpg")); },
       "slides: 256 slides; a show holds at most 255"},
      {"name too long", [](Json& d, const TempDir&) { d["name"] = std::string(101, 'n'); }, "name: is 101 characters"},
      {"caption too long",
       [&](Json& d, const TempDir&) { d["slides"][0]["caption"]["text"] = big257; }, "slides[0].caption.text: is 257"},
      {"font name too long",
       [](Json& d, const TempDir&) { d["slides"][0]["caption"]["font"] = std::string(21, 'f'); },
       "slides[0].caption.font: is 21"},
      {"copyright too long", [](Json& d, const TempDir&) { d["copyright"] = std::string(257, 'c'); }, "copyright: is 257"},
      {"description too long", [](Json& d, const TempDir&) { d["description"] = std::string(2050, 'd'); },
       "description: is 2050"},
      {"not Windows-1252", [](Json& d, const TempDir&) { d["description"] = "\xE4\xB8\xAD"; },
       "description: \"\xE4\xB8\xAD\" has letters the show's code page (Windows-1252) cannot hold (the first is "
       "\xE4\xB8\xAD, U+4E2D)"},
      {"emoji in a caption", [](Json& d, const TempDir&) { d["slides"][1]["caption"]["text"] = "sun \xF0\x9F\x8C\x9E"; },
       "slides[1].caption.text: \"sun \xF0\x9F\x8C\x9E\" has letters the show's code page (Windows-1252) cannot "
       "hold (the first is \xF0\x9F\x8C\x9E, U+1F31E)"},
      {"unknown effect", [](Json& d, const TempDir&) { d["effects"][1] = "Zoom Sideways"; },
       "effects[1]: unknown effect \"Zoom Sideways\" (Slide Left, Slide Right, Slide Up, Slide Down, Bias Left Up, "
       "Bias Left Down, Bias Right Up, Bias Right Down, Wipe Left, Wipe Right, Wipe Up, Wipe Down, Zoom In, Zoom Out, "
       "Window Open, Window Close, Random Horiz, Random Verti, Blind Horiz or Blind Verti)"},
      {"unknown fit", [](Json& d, const TempDir&) { d["fit"] = "stretch"; },
       "fit: must be \"screen\" or \"original\", not \"stretch\""},
      {"no effect", [](Json& d, const TempDir&) { d["effects"] = Json::array(); }, "effects: no effect enabled"},
      {"unknown placement", [](Json& d, const TempDir&) { d["slides"][0]["caption"]["placement"] = "middle"; },
       "slides[0].caption.placement: unknown placement \"middle\""},
      {"unknown style", [](Json& d, const TempDir&) { d["slides"][0]["caption"]["style"] = {"bold", "shadow"}; },
       "slides[0].caption.style[1]: unknown style"},
      {"bad colour", [](Json& d, const TempDir&) { d["background"] = "#12345"; }, "background: must be a colour"},
      {"unknown field", [](Json& d, const TempDir&) { d["colour"] = "#123456"; },
       "colour: unknown field; a description may hold name, file, description, url, company, copyright, "
       "background, fit, interval, order, effects, title_screen, sound, sound_ext, sound_on, lossless or slides"},
      {"unknown caption field", [](Json& d, const TempDir&) { d["slides"][0]["caption"]["colour"] = "#123456"; },
       "slides[0].caption.colour: unknown field; slides[0].caption may hold text, font, size, style, color, "
       "placement, x, y or position"},
      {"x out of range", [](Json& d, const TempDir&) { d["slides"][2]["caption"]["x"] = 65536; },
       "slides[2].caption.x: must be from 0 to 65535"},
      {"file name with a folder", [](Json& d, const TempDir&) { d["file"] = "../Garden"; }, "file: must not begin"},
      {"file name with a wildcard", [](Json& d, const TempDir&) { d["file"] = "Gar*den"; }, "file: must be a plain"},
      {"missing image", [](Json& d, const TempDir&) { d["slides"][5] = "nowhere.jpg"; },
       "slides[5].image: cannot read"},
      {"missing sound", [](Json& d, const TempDir&) { d["sound"] = "nowhere.mp3"; }, "sound: cannot read"},
      {"folder as a slide",
       [](Json& d, const TempDir& t) {
         // Two cases create "album". The second create_directory finds it already there, returns
         // false and does not throw.
         fs::create_directory(t.File("album"));
         d["slides"][5] = "album";
       },
       "slides[5].image: \"album\" is a folder, not a picture; for every picture in a folder give \"slides\": "
       "{\"from\": FOLDER}"},
      {"folder as a captioned slide",
       [](Json& d, const TempDir& t) {
         fs::create_directory(t.File("album"));
         d["slides"][0]["image"] = "album/";
       },
       "slides[0].image: \"album/\" is a folder"},
      {"folder as the sound",
       [](Json& d, const TempDir& t) {
         // The folder has a sound extension, so the name alone cannot tell it from a sound file.
         fs::create_directory(t.File("tunes.mp3"));
         d["sound"] = "tunes.mp3";
       },
       "sound: \"tunes.mp3\" is a folder, not a sound file"},
      {"sound named like a show file", [](Json& d, const TempDir&) { d["sound_ext"] = ".epc"; },
       "sound: the extension \".epc\""},
      {"text file as a picture",
       [](Json& d, const TempDir& t) {
         // A .jpg name over plain text. Only the field and the opening bracket before the path are
         // checked.
         WriteFile(t.File("text.jpg"), std::string("just some text"));
         d["slides"][5] = "text.jpg";
       },
       "slides[5].image (" /* path */},
      {"damaged JPEG",
       [](Json& d, const TempDir& t) {
         // A few bytes under a .jpg name that the JPEG reader cannot decode. The BMP, PNG and GIF
         // cases below follow the same pattern.
         WriteFile(t.File("bad.jpg"), std::vector<unsigned char>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'});
         d["slides"][5] = "bad.jpg";
       },
       "not a readable JPEG image"},
      {"damaged BMP",
       [](Json& d, const TempDir& t) {
         WriteFile(t.File("bad.bmp"), std::string("BM\x10\0\0\0\0\0\0\0\x36\0\0\0\x05\0\0\0", 18));
         d["slides"][5] = "bad.bmp";
       },
       "not a readable BMP image"},
      {"damaged PNG",
       [](Json& d, const TempDir& t) {
         WriteFile(t.File("bad.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
         d["slides"][5] = "bad.png";
       },
       "not a readable PNG image"},
      {"a cut GIF", [](Json& d, const TempDir& t) {
         WriteFile(t.File("anim.gif"), std::string("GIF89a\x01\0\x01\0", 10));
         d["slides"][5] = "anim.gif";
       },
       "anim.gif): the GIF picture does not decode"},
  };

  // An older show in the folder, which a failed build must leave alone.
  const std::string out = dir.File("out");
  // A folder holding an older show and an unrelated file. Every failed build must leave both
  // exactly as they were.
  fs::create_directory(out);
  WriteFile(out + "/Garden.epc", std::string("old settings"));
  WriteFile(out + "/Other.txt", std::string("unrelated"));
  const auto before = Snapshot(out);

  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Title);
    Json d = FullDescription();
    c.Spoil(d, dir);
    const TRun r = Build(WriteDescription(d), out);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    // The first newline must be the last character, so the error is a single line ending in a
    // newline.
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << "one line: " << r.Err;
    // Comparing snapshots catches a rewritten Garden.epc as well as any temporary file left
    // behind.
    EXPECT_EQ(Snapshot(out), before);
  }

  // A folder that did not exist is not left behind either.
  Json d = FullDescription();
  // The build fails on slide 6, after its output path was given two levels deep.
  d["slides"][5] = "nowhere.jpg";
  // Neither "deeper" nor its parent "new" may survive the failure.
  EXPECT_EQ(Build(WriteDescription(d), dir.File("new/deeper")).Code, 1);
  EXPECT_FALSE(fs::exists(dir.File("new")));
}

// Keywords are taken whatever their letters' case: the same record as the
// description written in the documented case.
TEST_F(ShowPack, TakesKeywordsWithoutRegardToCase) {
  const Json exact = FullDescription();
  Json mixed = exact;
  mixed["effects"] = {"slide up", "ZOOM OUT", "Blind verti"};
  mixed["fit"] = "Original";
  mixed["order"] = "RANDOM";
  mixed["slides"][0]["caption"]["placement"] = "Top-Left";
  mixed["slides"][0]["caption"]["style"] = {"Bold"};
  mixed["slides"][1]["caption"]["style"] = {"ITALIC", "Underline", "strikeOut"};
  // The parser runs inside the test process, with the temporary folder as the base for relative
  // file names.
  const pack::TShowPlan a = pack::ParseDescription(exact, dir.Path() + "/");
  const pack::TShowPlan b = pack::ParseDescription(mixed, dir.Path() + "/");
  // Comparing the whole settings record shows that mixed case yields identical bytes in every
  // field.
  EXPECT_EQ(std::memcmp(&a.Settings, &b.Settings, sizeof a.Settings), 0);

  Json all = exact;
  // The string "All", given in place of a list, turns every effect on.
  all["effects"] = "All";
  const pack::TShowPlan every = pack::ParseDescription(all, dir.Path() + "/");
  for (int k = 0; k < kEffectCount; ++k) EXPECT_EQ(every.Settings.Effects[k], 1) << EffectNames[k];
}

TEST_F(ShowPack, RefusesUnreadableDescriptionsAndBadCommandLines) {
  // The second comma is the fourteenth character, which gives the error's column 14.
  WriteFile(dir.File("broken.json"), std::string("{\"name\": \"x\",,}"));
  // Zeros of exactly the record's size are accepted as settings, so that case fails on the second
  // argument instead, the container photo.jpg.
  WriteFile(dir.File("zero.epc"), std::string(sizeof(TSaverSettings), '\0'));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"build", dir.File("broken.json"), "-o", dir.File("o")},
       "broken.json: not valid JSON: parse error at line 1, column 14: syntax error while parsing object key"},
      {{"build", dir.File("absent.json"), "-o", dir.File("o")}, "absent.json: there is no such file or folder"},
      {{"build", dir.File("Holidy"), "-o", dir.File("o")}, "Holidy: there is no such file or folder"},
      {{"build", dir.File("broken.json")}, "no output folder given"},
      {{"build", WriteDescription(FullDescription()), "-o", dir.File("o"), "--saver", dir.File("none")},
       "--saver: \"" + dir.File("none") + "\" is not a file"},
      {{"build", WriteDescription(FullDescription()), "-o", dir.File("o"), "--saver", dir.File("photo.jpg"),
        "--uninstaller", dir.File("uninst")},
       "is not executable"},
      {{"inspect", dir.File("absent.epc")}, "Cannot open file"},
      {{"inspect", dir.File("zero.epc"), dir.File("photo.jpg")}, "not an image container"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"build", "--shiny"}, "unknown option --shiny"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const TRun r = Showpack(args);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
  }
  // No case leaves the output folder "o" behind, not even those refused after the description was
  // read.
  EXPECT_FALSE(fs::exists(dir.File("o")));
}

// A build stopped while it waits for a picture (a named pipe nobody writes)
// removes its temporary files.
TEST_F(ShowPack, InterruptedBuildLeavesNothingBehind) {
  // Opening a FIFO for reading blocks until a writer appears. Since nothing ever writes, the build
  // hangs at slide 6 with its work under way.
  ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
  Json d = FullDescription();
  d["slides"][5] = "pipe.jpg";
  const std::string description = WriteDescription(d);
  const std::string out = dir.File("out");
  fs::create_directory(out);
  // The child runs showpack directly so the parent can signal that exact process. _exit(127) ends
  // the child without running the test framework if exec fails.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl(SHOWPACK_EXE, "showpack", "build", description.c_str(), "-o", out.c_str(), "--saver",
            dir.File("saver").c_str(), "--uninstaller", dir.File("uninst").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The container's temporary file shows that the build is under way.
  bool started = false;
  // The loop polls every 10 ms, up to 500 times or 5 seconds, for the first entry to appear in the
  // output folder.
  for (int i = 0; i < 500 && !started; ++i) {
    started = !Snapshot(out).empty();
    if (!started) ::usleep(10000);
  }
  EXPECT_TRUE(started);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child must end by the signal itself, not by a normal exit, after removing its files.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(Snapshot(out).empty());
}

TEST_F(ShowPack, HoldsAtMost255Slides) {
  Json d = FullDescription();
  // 255 slides is the largest count allowed, one below the 256 that is refused.
  d["slides"] = Json(std::vector<std::string>(255, "plain.bmp"));
  ASSERT_EQ(Build(WriteDescription(d), dir.File("out")).Code, 0);
  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(dir.File("out/Garden.epc"), s);
  EXPECT_EQ(s.ImageCount, 255);
  TCaUnpackImages c;
  ASSERT_TRUE(c.Open(dir.File("out/Garden.epi")));
  // Index 254, the last slide, still decodes to the BMP's width of 17.
  EXPECT_EQ(c.GetImage(254).Width(), 17);
}

TEST_F(ShowPack, RegistersTheUninstallEntry) {
  // Setting XDG_DATA_HOME inside the temporary folder keeps the registry store there. Each key
  // becomes a folder path under data/showsaver.
  const std::string data = dir.File("data");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string key = data + "/showsaver/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall/Garden";

  // A build that fails writes no entry.
  Json bad = FullDescription();
  bad["slides"][5] = "nowhere.jpg";
  // A failed build, even with --register, must create no key.
  EXPECT_EQ(Build(WriteDescription(bad), dir.File("out"), {"--register"}).Code, 1);
  EXPECT_FALSE(fs::exists(key));

  const TRun r = Build(WriteDescription(FullDescription()), dir.File("out"), {"--register"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Garden", false));
  EXPECT_EQ(reg.ReadString("DisplayName"), "Garden Show");
  // Both the uninstaller's path and the show's file name are quoted.
  EXPECT_EQ(reg.ReadString("UninstallString"), "\"" + dir.File("out") + "/showuninst\" \"Garden\"");
  // The files the build wrote, for the uninstaller: the names it printed.
  std::string written;
  std::istringstream lines(r.Out);
  // A successful build prints one written path per line. Their file names, each followed by a
  // newline, must equal the stored list.
  for (std::string line; std::getline(lines, line);) written += fs::path(line).filename().string() + "\n";
  EXPECT_EQ(reg.ReadString(InstalledFilesValue), written);
  EXPECT_NE(written.find("showuninst\n"), std::string::npos);
  ::unsetenv("XDG_DATA_HOME");
}

// --setup: NAME-setup.exe beside the show, the stub of the Windows programs'
// folder followed by the show's files and the Windows saver and uninstaller
// in place of the links, with the show's texts for the programs list. What
// it cannot make is refused before anything is written.
TEST_F(ShowPack, WritesTheWindowsSetupBesideTheShow) {
  const std::string win = dir.File("win");
  fs::create_directories(win);
  const std::string description = WriteDescription(FullDescription());
  struct Refusal {
    std::vector<std::string> extra;
    std::string message;
  };
  // Both are refused before any file is written: a --windows folder without showsetup.exe, and
  // --windows given without --setup.
  for (const Refusal& c : {
           Refusal{{"--setup", "--windows", win}, "--setup: no showsetup.exe in " + win + "/; give --windows FOLDER"},
           Refusal{{"--windows", win}, "--windows goes with --setup"},
       }) {
    const TRun r = Build(description, dir.File("out"), c.extra);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir.File("out")));
  }
  WriteFile(win + "/showsetup.exe", "#!/bin/sh");
  // With showsetup.exe present, the next missing piece, showsaver.scr, is reported.
  EXPECT_NE(Build(description, dir.File("out"), {"--setup", "--windows", win}).Err.find("no showsaver.scr in"),
            std::string::npos);
  WriteFile(win + "/showsaver.scr", "Windows saver");
  WriteFile(win + "/showuninst.exe", "Windows uninstaller");
  // A file starting with "#!/bin/sh" is refused as not a Windows program. The "MZ stub" written
  // below is accepted.
  EXPECT_NE(Build(description, dir.File("out"), {"--setup", "--windows", win})
                .Err.find("--setup: " + win + "/showsetup.exe: not a Windows program"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir.File("out")));
  WriteFile(win + "/showsetup.exe", "MZ stub");
  Json odd = FullDescription();
  // A colon is refused for a Windows name, and the check runs before the output folder is made.
  odd["file"] = "Garden: 2024";
  const TRun r = Build(WriteDescription(odd, "odd.json"), dir.File("out"), {"--setup", "--windows", win});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("\"Garden: 2024\" cannot name a show on Windows"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(dir.File("out")));

  const TRun built = Build(description, dir.File("out"), {"--setup", "--windows", win});
  ASSERT_EQ(built.Code, 0) << built.Err;
  const std::string path = dir.File("out/Garden-setup.exe");
  EXPECT_NE(built.Out.find(path + "\n"), std::string::npos) << built.Out;
  const std::vector<unsigned char> program = ReadFile(path);
  ASSERT_GT(program.size(), 7u);
  // The stub's bytes come first, unchanged, and the payload that follows is read back by
  // ReadSetupPayload.
  EXPECT_EQ(std::string(program.begin(), program.begin() + 7), "MZ stub");
  const setup::TSetupPayload payload = setup::ReadSetupPayload(program);
  EXPECT_EQ(payload.Info.Name, "Garden");
  EXPECT_EQ(payload.Info.DisplayName, "Garden Show");
  // The publisher stays UTF-8 here, unlike the Windows-1252 byte in the settings record.
  EXPECT_EQ(payload.Info.Publisher, "Caf\u00e9 Pictures");
  EXPECT_EQ(payload.Info.Url, FullDescription()["url"].get<std::string>());
  EXPECT_EQ(payload.Info.Version, "");
  // In payload order, the Windows saver is stored under the show's .scr name and the Windows
  // uninstaller as showuninst.exe, in place of the links.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Garden.epi", dir.File("out/Garden.epi")}, {"Garden.epc", dir.File("out/Garden.epc")},
      {"Garden.mp3", dir.File("out/Garden.mp3")}, {"Garden.scr", win + "/showsaver.scr"},
      {"showuninst.exe", win + "/showuninst.exe"}};
  ASSERT_EQ(payload.Files.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(payload.Files[i].Name, files[i].first);
    EXPECT_EQ(std::vector<unsigned char>(payload.Files[i].Bytes.begin(), payload.Files[i].Bytes.end()),
              ReadFile(files[i].second))
        << files[i].first;
  }
}

// Standard error on a terminal gets a progress line; in a pipe it does not.
TEST_F(ShowPack, ShowsProgressOnlyOnATerminal) {
  const std::string description = WriteDescription(FullDescription());
  int master = -1;
  // forkpty gives the child a pseudo-terminal as its standard streams, so the program sees a
  // terminal on standard error.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl(SHOWPACK_EXE, "showpack", "build", description.c_str(), "-o", dir.File("tty").c_str(), "--saver",
            dir.File("saver").c_str(), "--uninstaller", dir.File("uninst").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  char buf[4096];
  for (;;) {
    // After the child exits, reading the master ends with 0 or an error, and the loop stops on
    // either.
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  // WEXITSTATUS is read without checking WIFEXITED, so a crash shows up as a failed comparison.
  EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
  EXPECT_NE(seen.find("packing image 1 of 6: photo.jpg"), std::string::npos) << seen;
  EXPECT_NE(seen.find("packing image 6 of 6"), std::string::npos) << seen;
  // The lines to paste into an idle daemon's settings, with the show's full path.
  const std::string scr = fs::absolute(dir.File("tty")).lexically_normal().string() + "/" +
                          "Garden.scr";
  // The terminal turns each \n into \r\n by default, hence the \r\n in the expected lines.
  EXPECT_NE(seen.find(scr + " -root\r\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find(scr + " /s\r\n"), std::string::npos) << seen;
  // A bar filled by the bytes read so far, of all the pictures' bytes.
  EXPECT_NE(seen.find("] 0.0/0.0 MB packing image 1 of 6"), std::string::npos) << seen;

  // Through a pipe, standard error must be wholly empty.
  const TRun piped = Build(description, dir.File("pipe"));
  ASSERT_EQ(piped.Code, 0);
  EXPECT_EQ(piped.Err, "");
}

// The demo show's description builds, and the saver reads every picture.
TEST_F(ShowPack, BuildsTheDemoShow) {
  const std::string demo = std::string(SHOW_SOURCE_DIR) + "/demo/demo.json";
  const Json d = Json::parse(ReadText(demo));
  for (const auto& slide : d["slides"]) {
    const std::string image = slide.is_string() ? slide.get<std::string>() : slide["image"].get<std::string>();
    // Each picture the demo names is checked as given. A missing one skips or fails the test
    // before any build.
    if (!fs::exists(image)) SHOW_SKIP_OR_FAIL(image + " missing (package mate-backgrounds)");
  }
  fs::copy_file(demo, dir.File("demo.json"));
  // The tune is written beside the copied description. The demo's sound must come out as Demo.mid
  // with exactly MakeTune's bytes.
  ASSERT_EQ(Showpack({"tune", dir.File("tune.mid")}).Code, 0);
  const TRun r = Build(dir.File("demo.json"), dir.File("demo"));
  ASSERT_EQ(r.Code, 0) << r.Err;

  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(dir.File("demo/Demo.epc"), s);
  EXPECT_GE(s.ImageCount, 5);
  EXPECT_LE(s.ImageCount, 7);
  EXPECT_EQ(s.ShowTitle, 1);
  EXPECT_EQ(s.HasSound, 1);
  EXPECT_EQ(FixedText(s.SoundExt), ".mid");
  EXPECT_EQ(ReadFile(dir.File("demo/Demo.mid")), pack::MakeTune());
  bool accent = false;
  // At least one caption must hold the Windows-1252 byte 0xE9.
  for (int i = 0; i < s.ImageCount; ++i) accent = accent || FixedText(s.Captions[i].Text).find('\xE9') != std::string::npos;
  EXPECT_TRUE(accent) << "a caption with the Windows-1252 \\xE9";
  TCaUnpackImages c;
  ASSERT_TRUE(c.Open(dir.File("demo/Demo.epi")));
  int widest = 0;
  for (int i = 0; i < s.ImageCount; ++i) {
    TGraphic& g = c.GetImage(i);
    EXPECT_GT(g.Height(), 0) << i;
    widest = std::max(widest, g.Width());
  }
  EXPECT_GE(widest, 3000) << "one big photograph";
}

TEST(ShowPackTune, IsAWellFormedMidiFileOfAboutFortySeconds) {
  // The expected layout is a 14-byte header chunk, then a single track chunk whose big-endian
  // length sits at bytes 18 to 21, with events from byte 22.
  const Bytes t = pack::MakeTune();
  ASSERT_GT(t.size(), 22u);
  EXPECT_EQ(std::string(t.begin(), t.begin() + 4), "MThd");
  EXPECT_EQ(std::string(t.begin() + 14, t.begin() + 18), "MTrk");
  const uint32_t length = uint32_t{t[18]} << 24 | uint32_t{t[19]} << 16 | uint32_t{t[20]} << 8 | t[21];
  // The file must be exactly the header plus this one track.
  ASSERT_EQ(22 + length, t.size());
  // Walk the events: every note-on has its note-off, and the track ends with
  // the end-of-track event.
  size_t i = 22;
  uint64_t ticks = 0;
  int open = 0;
  bool ended = false;
  while (i < t.size()) {
    uint32_t delta = 0;
    // A delta time takes 7 bits per byte while the top bit is set. For example, 0x81 0x40 gives 1
    // << 7 | 0x40 = 192.
    do delta = delta << 7 | (t[i] & 0x7F);
    while (t[i++] & 0x80);
    ticks += delta;
    const uint8_t status = t[i++];
    // Meta events are read as status, type, a one-byte length and data. Type 0x2F marks the
    // track's end.
    if (status == 0xFF) {
      const uint8_t type = t[i++];
      const uint8_t len = t[i++];
      i += len;
      if (type == 0x2F) ended = true;
    } else if ((status & 0xF0) == 0xC0) {
      i += 1;
    } else {
      // Every other event is taken as two data bytes. The walk expects each event to carry its own
      // status byte, and counts note-ons against note-offs.
      if ((status & 0xF0) == 0x90) ++open;
      if ((status & 0xF0) == 0x80) --open;
      i += 2;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(i, t.size());
  EXPECT_EQ(open, 0);
  // Ticks become seconds at 480 per beat and 0.625 s per beat. For example, 48000 ticks are 100
  // beats, or 62.5 s, which would be too long.
  const double seconds = static_cast<double>(ticks) / 480 * 0.625;
  EXPECT_GT(seconds, 30);
  EXPECT_LT(seconds, 60);
}

}  // namespace
}  // namespace show
