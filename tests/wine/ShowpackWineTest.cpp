// showpack.exe, the Windows build of the tool, under Wine beside the Linux
// showpack as its reference: the same folder makes the same show byte for
// byte (photos turned upright, GIF, TIFF and PNG converted by the system's
// decoders, --max-size), inspect prints the same, file names become the
// same captions. And what is Windows' own: the show's copies of the saver
// and the uninstaller, refusals naming the file (a codec the system lacks
// among them), patterns and folders in any script, the console.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>
#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "showsaver/showfiles/CaUnpackImages.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/showpack/PictureFiles.h"
#include "tests/showpack/ShowpackRun.h"
#include "tests/support/TestSupport.h"
#include "tests/wine/WineKit.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowImages.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using pack::Bytes;
using pack::TRgbImage;
using test::ReadFile;
using test::TempDir;
using test::TRun;
using test::WriteFile;
using test::wine::WinPath;

const std::string kShowpackExe = test::wine::kWinBin + "/showpack.exe";

std::string Text(const std::vector<unsigned char>& b) { return std::string(b.begin(), b.end()); }

// The text with every occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What a Windows program writes, with its line ends as Linux writes them.
std::string Unix(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// showpack.exe under Wine with the arguments (paths as Windows paths), no
// standard input, standard output and error caught in files: no console.
TRun WindowsShowpack(const std::vector<std::string>& args) {
  TempDir io;
  std::string cmd;
  for (const auto& [name, value] : test::wine::WineEnv()) cmd += name + "=" + test::ShellQuote(value) + " ";
  cmd += "wine " + test::ShellQuote(kShowpackExe);
  for (const auto& a : args) cmd += " " + test::ShellQuote(a);
  cmd += " >" + test::ShellQuote(io.File("out")) + " 2>" + test::ShellQuote(io.File("err")) + " </dev/null";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(ReadFile(io.File("out"))),
          Text(ReadFile(io.File("err")))};
}

// A PNG whose left half is the opaque colour and whose right half is fully
// transparent: both systems' decoders give these pixels exactly.
Bytes HalfTransparentPng(const TempDir& dir, int w, int h, uint32_t rgb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_rectangle(cr, 0, 0, w / 2, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  const std::string path = dir.File("tmp.png");
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  const Bytes b = ReadFile(path);
  fs::remove(path);
  return b;
}

// Picture `index` of a container as the saver decodes it: its size and the
// colours at the centres of its quarters (top-left, top-right, bottom-left,
// bottom-right).
struct TSeen {
  int32_t Width = 0, Height = 0;
  uint32_t Quarter[4] = {};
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
  for (int k = 0; k < 4; ++k) s.Quarter[k] = v.At(qx[k % 2], qy[k / 2]) & 0xFFFFFF;
  return s;
}

class ShowpackWine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::wine::EnsurePrefix(); }

  void SetUp() override {
    for (const char* p : {"saver", "uninst"}) {
      WriteFile(dir.File(p), std::string("#!/bin/sh\nexit 0\n"));
      fs::permissions(dir.File(p), fs::perms::owner_all);
    }
  }
  std::string Photo(const std::string& name, const std::string& folder = "photos") {
    fs::create_directories(dir.File(folder));
    return dir.File(folder + "/" + name);
  }
  // Both tools build from `from` into linux/ and windows/ with the same
  // options; the Windows one takes the saver and the uninstaller from its
  // own folder.
  void BuildBoth(const std::string& from, const std::vector<std::string>& options, TRun& onLinux, TRun& onWindows) {
    std::vector<std::string> args = {"build", from, "-o", dir.File("linux"), "--saver", dir.File("saver"),
                                     "--uninstaller", dir.File("uninst")};
    args.insert(args.end(), options.begin(), options.end());
    onLinux = test::Showpack(args);
    args = {"build", WinPath(from), "-o", WinPath(dir.File("windows"))};
    args.insert(args.end(), options.begin(), options.end());
    onWindows = WindowsShowpack(args);
  }
  TempDir dir;
};

// Nothing in what the program wrote looks like a terminal's escape or a
// progress line: its output went to files.
void ExpectPlainOutput(const TRun& r) {
  EXPECT_EQ(r.Out.find('\x1b'), std::string::npos) << r.Out;
  EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("packing image"), std::string::npos) << r.Err;
}

constexpr uint32_t kQuarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

TEST_F(ShowpackWine, AFolderOfPhotosMakesTheSameShowAsOnLinux) {
  // Portraits as cameras store them: one whose size turns without loss,
  // one that must be decoded and encoded again.
  WriteFile(Photo("1 portrait.jpg"), test::WithExif(pack::EncodeJpeg(test::AsCameraStores(test::Quarters(48, 64), 6), 95), 6,
                                                    "", "2024:05:01 10:00:00"));
  WriteFile(Photo("2 turned.jpg"), test::WithExif(pack::EncodeJpeg(test::AsCameraStores(test::Quarters(45, 61), 8), 95), 8));
  // Converted by the system's decoders: a GIF whose frame leaves a margin
  // of its screen free, a TIFF with an orientation tag, a PNG with a
  // transparent half.
  WriteFile(Photo("3 logo.gif"), test::Gif(dir, 24, 16, 0x3366CC, 2));
  WriteFile(Photo("4 page.tif"), test::Tiff(dir, test::AsCameraStores(test::Quarters(32, 48), 6), 6));
  WriteFile(Photo("5 flat.png"), HalfTransparentPng(dir, 20, 10, 0xCC9933));
  TRun onLinux, onWindows;
  BuildBoth(dir.File("photos"), {"--captions", "file-name"}, onLinux, onWindows);
  ASSERT_EQ(onLinux.Code, 0) << onLinux.Err;
  ASSERT_EQ(onWindows.Code, 0) << onWindows.Err;
  ExpectPlainOutput(onWindows);
  EXPECT_EQ(onWindows.Err, "");

  // The files written, named as Windows names them.
  const std::string out = WinPath(dir.File("windows")) + "\\";
  EXPECT_EQ(Unix(onWindows.Out),
            out + "photos.epi\n" + out + "photos.epc\n" + out + "showuninst.exe\n" + out + "photos.scr\n");
  // The same libjpeg-turbo 2.1.5 from Debian's sources on both systems:
  // the same bytes.
  EXPECT_EQ(ReadFile(dir.File("windows/photos.epi")), ReadFile(dir.File("linux/photos.epi")));
  EXPECT_EQ(ReadFile(dir.File("windows/photos.epc")), ReadFile(dir.File("linux/photos.epc")));
  // The saver and the uninstaller copied from beside showpack.exe.
  EXPECT_EQ(ReadFile(dir.File("windows/photos.scr")), ReadFile(test::wine::kWinBin + "/showsaver.scr"));
  EXPECT_EQ(ReadFile(dir.File("windows/showuninst.exe")), ReadFile(test::wine::kWinBin + "/showuninst.exe"));

  // What the saver shows.
  const std::string epi = dir.File("windows/photos.epi");
  struct TWant {
    int32_t Width, Height;
    uint32_t Quarter[4];
  };
  const TWant want[] = {
      {48, 64, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},  // upright
      {45, 61, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {24, 16, {0x3366CC, 0x000000, 0x3366CC, 0x000000}},  // transparent over the black background
      {32, 48, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {20, 10, {0xCC9933, 0x000000, 0xCC9933, 0x000000}},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TSeen s = SaverSees(epi, i);
    EXPECT_EQ(s.Width, want[i].Width);
    EXPECT_EQ(s.Height, want[i].Height);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(test::Near(s.Quarter[k], want[i].Quarter[k], 40)) << k << ": " << std::hex << s.Quarter[k];
  }
  // The GIF's free margin is background too.
  TCaUnpackImages u;
  ASSERT_TRUE(u.Open(epi));
  TGraphic& gif = u.GetImage(2);
  const TPixelView v = gif.PixelsFor(gif.Width(), gif.Height());
  ASSERT_NE(v.Bits, nullptr);
  EXPECT_TRUE(test::Near(v.At(0, 8) & 0xFFFFFF, 0x000000, 40)) << std::hex << v.At(0, 8);
  EXPECT_TRUE(test::Near(v.At(4, 8) & 0xFFFFFF, 0x3366CC, 40)) << std::hex << v.At(4, 8);
}

// --setup: showpack.exe takes the setup program from its own folder, as in
// the zip of the Windows programs, and the setup holds the show's copies of
// the saver and the uninstaller: byte for byte the setup the Linux showpack
// makes with the Windows build's programs.
TEST_F(ShowpackWine, TheSetupIsTheOneLinuxMakes) {
  WriteFile(Photo("a.jpg"), pack::EncodeJpeg(test::Quarters(32, 24), 90));
  const TRun onLinux = test::Showpack({"build", dir.File("photos"), "-o", dir.File("linux"), "--saver",
                                       dir.File("saver"), "--uninstaller", dir.File("uninst"), "--setup",
                                       "--windows", test::wine::kWinBin});
  ASSERT_EQ(onLinux.Code, 0) << onLinux.Err;
  const TRun onWindows =
      WindowsShowpack({"build", WinPath(dir.File("photos")), "-o", WinPath(dir.File("windows")), "--setup"});
  ASSERT_EQ(onWindows.Code, 0) << onWindows.Err;
  EXPECT_NE(Unix(onWindows.Out).find(WinPath(dir.File("windows")) + "\\photos-setup.exe\n"), std::string::npos)
      << onWindows.Out;
  const std::vector<unsigned char> setup = ReadFile(dir.File("windows/photos-setup.exe"));
  EXPECT_GT(setup.size(), fs::file_size(test::wine::kWinBin + "/showsetup.exe") +
                              fs::file_size(test::wine::kWinBin + "/showsaver.scr"));
  EXPECT_TRUE(setup == ReadFile(dir.File("linux/photos-setup.exe"))) << "the setups differ";
}

TEST_F(ShowpackWine, InspectPrintsWhatLinuxPrints) {
  WriteFile(Photo("a.jpg"), pack::EncodeJpeg(test::Quarters(40, 30), 90));
  WriteFile(Photo("b.bmp"), pack::EncodeBmp24(test::Quarters(8, 6)));
  TRun onLinux, onWindows;
  BuildBoth(dir.File("photos"), {"--name", "Inspected", "--captions", "file-name"}, onLinux, onWindows);
  ASSERT_EQ(onWindows.Code, 0) << onWindows.Err;
  const std::string epc = dir.File("windows/Inspected.epc");
  // The paths in the output are the ones each was given.
  const auto asOnLinux = [&](const std::string& text) {
    return Replaced(Unix(text), WinPath(dir.File("windows")) + "\\", dir.File("windows") + "/");
  };
  {
    const TRun l = test::Showpack({"inspect", epc}), w = WindowsShowpack({"inspect", WinPath(epc)});
    ASSERT_EQ(w.Code, 0) << w.Err;
    ASSERT_EQ(l.Code, 0) << l.Err;
    ExpectPlainOutput(w);
    EXPECT_EQ(asOnLinux(w.Out), l.Out);
  }
  // --json without --extract names no pictures that do not exist: both
  // refuse it in the same words.
  const TRun l = test::Showpack({"inspect", epc, "--json"}), w = WindowsShowpack({"inspect", WinPath(epc), "--json"});
  EXPECT_EQ(w.Code, 1);
  EXPECT_EQ(l.Code, 1);
  EXPECT_EQ(w.Out, "");
  EXPECT_NE(l.Err.find("give --extract DIR"), std::string::npos) << l.Err;
  EXPECT_EQ(asOnLinux(w.Err), l.Err);
}

TEST_F(ShowpackWine, MaxSizeShrinksAsOnLinux) {
  WriteFile(Photo("1_large.jpg"), pack::EncodeJpeg(test::Quarters(400, 300), 95));
  WriteFile(Photo("2_small.jpg"), pack::EncodeJpeg(test::Quarters(80, 60), 95));
  WriteFile(Photo("3_turned.jpg"), test::WithExif(pack::EncodeJpeg(test::AsCameraStores(test::Quarters(300, 400), 6), 95), 6));
  WriteFile(Photo("4_large.bmp"), pack::EncodeBmp24(test::Quarters(402, 100)));
  TRun onLinux, onWindows;
  BuildBoth(dir.File("photos"), {"--name", "Small", "--max-size", "200x160", "--quality", "70"}, onLinux, onWindows);
  ASSERT_EQ(onLinux.Code, 0) << onLinux.Err;
  ASSERT_EQ(onWindows.Code, 0) << onWindows.Err;
  EXPECT_EQ(ReadFile(dir.File("windows/Small.epi")), ReadFile(dir.File("linux/Small.epi")));
  const int32_t sizes[4][2] = {{200, 150}, {80, 60}, {120, 160}, {200, 50}};
  for (int i = 0; i < 4; ++i) {
    const TSeen s = SaverSees(dir.File("windows/Small.epi"), i);
    EXPECT_EQ(s.Width, sizes[i][0]) << i;
    EXPECT_EQ(s.Height, sizes[i][1]) << i;
  }
  const TRun bad = WindowsShowpack({"build", WinPath(dir.File("photos")), "-o", WinPath(dir.File("bad")), "--max-size", "0x10"});
  EXPECT_EQ(bad.Code, 1);
  EXPECT_NE(bad.Err.find("--max-size must be WIDTHxHEIGHT"), std::string::npos) << bad.Err;
}

// Each refusal names the file in one line and leaves nothing behind.
TEST_F(ShowpackWine, RefusalsNameTheFileAndWriteNothing) {
  const Bytes good = pack::EncodeJpeg(test::Busy(160, 120), 90);
  struct TCase {
    const char* Title;
    std::function<std::string()> Make;  // what to build from
    std::string Said;
  };
  const std::vector<TCase> cases = {
      {"a cut photo",
       [&] {
         WriteFile(Photo("a.jpg", "cut"), good);
         WriteFile(Photo("b.jpg", "cut"), test::Cut(good, good.size() / 2));
         return dir.File("cut");
       },
       WinPath(dir.File("cut/b.jpg")) + ": the picture does not decode: Premature end of JPEG file"},
      {"a cut GIF",
       [&] {
         const Bytes gif = test::Gif(dir, 24, 16, 0x3366CC);
         WriteFile(Photo("c.gif", "cutgif"), test::Cut(gif, 30));
         return dir.File("cutgif");
       },
       WinPath(dir.File("cutgif/c.gif")) + ": the GIF picture does not decode: "},
      // Wine, as a Windows without the Store's extension, has no WebP codec.
      {"a WebP without its codec",
       [&] {
         WriteFile(Photo("d.webp", "webp"), test::WebP(20, 10, 0x00FF00));
         return dir.File("webp");
       },
       WinPath(dir.File("webp/d.webp")) + ": this system has no WebP codec to read the picture"},
      {"a folder without pictures",
       [&] {
         WriteFile(Photo("notes.txt", "empty"), std::string("not a picture"));
         return dir.File("empty");
       },
       "holds no picture (JPEG, PNG, BMP, GIF, TIFF, WebP or HEIC)"},
      {"a pattern that matches nothing", [&] { return dir.File("cut") + "/*.png"; }, "no file matches"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    const std::string from = c.Make();
    const TRun r = WindowsShowpack({"build", WinPath(from), "-o", WinPath(dir.File("out"))});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_FALSE(fs::exists(dir.File("out")));
  }
  // The codec's refusal says what to do.
  const TRun r = WindowsShowpack({"build", WinPath(dir.File("webp")), "-o", WinPath(dir.File("out"))});
  EXPECT_NE(r.Err.find("convert it to JPEG first"), std::string::npos) << r.Err;
}

// The letters the show's code page lacks, written in Latin letters by the
// system's normalisation on Windows and by GLib on Linux, alike.
TEST_F(ShowpackWine, FileNameCaptionsGetTheSameLettersAsOnLinux) {
  const Bytes jpeg = pack::EncodeJpeg(test::Quarters(16, 16), 90);
  const std::vector<std::pair<std::string, std::string>> names = {
      {"01 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "01 Moskva"},    // Москва
      {"02 \xD0\x96\xD1\x83\xD0\xBA", "02 Zhuk"},                              // Жук
      {"03 \xD0\x96\xD0\xA3\xD0\x9A", "03 ZHUK"},                              // ЖУК
      {"04 \xD0\xA9\xD1\x83\xD0\xBA\xD0\xB0", "04 Shchuka"},                   // Щука
      {"05 \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "05 Yolka"},                     // Ёлка
      {"06 \xD0\xBE\xD0\xB1\xD1\x8A\xD0\xB5\xD0\xBA\xD1\x82", "06 obekt"},     // объект
      {"07 \xC5\x81\xC3\xB3\x64\xC5\xBA", "07 L\xC3\xB3" "dz"},                // Łódź
      {"08 \xC5\x90rs\xC3\xA9g", "08 Ors\xC3\xA9g"},                           // Őrség
      {"09 \xC4\x8C" "e\xC5\xA1tina", "09 Ce\xC5\xA1tina"},                    // Čeština
      {"10 \xEF\xAC\x81le", "10 file"},                                        // ﬁ
      {"11 \xE6\x9D\xB1\xE4\xBA\xAC", "11 ??"},                                // 東京
      {"12 \xF0\x9F\x8C\x9E", "12 ?"},                                         // 🌞
      {"13 Caf\xC3\xA9 Stra\xC3\x9F" "e", "13 Caf\xC3\xA9 Stra\xC3\x9F" "e"},  // held as they are
  };
  for (const auto& [name, caption] : names) WriteFile(Photo(name + ".jpg"), jpeg);
  TRun onLinux, onWindows;
  BuildBoth(dir.File("photos"), {"--name", "Names", "--captions", "file-name"}, onLinux, onWindows);
  ASSERT_EQ(onLinux.Code, 0) << onLinux.Err;
  ASSERT_EQ(onWindows.Code, 0) << onWindows.Err;
  EXPECT_EQ(ReadFile(dir.File("windows/Names.epc")), ReadFile(dir.File("linux/Names.epc")));
  EXPECT_EQ(Replaced(Unix(onWindows.Err), WinPath(dir.File("photos")), dir.File("photos")), onLinux.Err);
  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(dir.File("windows/Names.epc"), s);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(pack::RecordText(s.Captions[i].Text), names[i].second) << names[i].first;
}

// Folders and patterns in any script, and patterns as Windows users write
// them: \ between folders, letters in any case.
TEST_F(ShowpackWine, PatternsAndFoldersInAnyScript) {
  const std::string folder = "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xF0\x9F\x93\xB7";  // Фото 📷
  const Bytes jpeg = pack::EncodeJpeg(test::Quarters(16, 16), 90);
  for (const char* name : {"IMG_1.JPG", "img_2.jpg", "IMG_10.jpeg", "\xE5\x86\x99\xE7\x9C\x9F.jpg", "notes.txt"})
    WriteFile(Photo(name, folder), jpeg);
  const std::string out = dir.File("\xD0\xA8\xD0\xBE\xD1\x83");  // Шоу
  struct TCase {
    std::string Pattern;  // after the folder's Windows path and '\'
    int Slides;
  };
  for (const TCase& c : {TCase{"img_*.jpg", 2}, TCase{"IMG_*.JP*", 3}, TCase{"[i]mg_1*", 2}, TCase{"*.*g", 4},
                         TCase{"\xE5\x86\x99*", 1}}) {
    SCOPED_TRACE(c.Pattern);
    fs::remove_all(out);
    const TRun r = WindowsShowpack({"build", WinPath(dir.File(folder)) + "\\" + c.Pattern, "-o", WinPath(out), "--name", "Photos"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    TSaverSettings s = ZeroSettings();
    LoadSettingsFile(out + "/Photos.epc", s);
    EXPECT_EQ(s.ImageCount, c.Slides);
    EXPECT_NE(Unix(r.Out).find(WinPath(out) + "\\Photos.scr\n"), std::string::npos) << r.Out;
  }
  // A folder in any script names the show, where the show's code page holds the name.
  const std::string cafe = "Caf\xC3\xA9 \xE5\x86\x99";  // Café 写
  WriteFile(Photo("a.jpg", cafe), jpeg);
  const TRun r = WindowsShowpack({"build", WinPath(dir.File(cafe)), "-o", WinPath(out)});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("cannot hold (the first is \xE5\x86\x99, U+5199); give --name NAME"), std::string::npos) << r.Err;
}

// Runs the shell command in a terminal of 80 columns (script(1)), which
// Wine makes showpack.exe's console; `typescript` receives what the
// terminal showed. With `interruptWhen`, a shell test, the user types Ctrl+C
// once it holds. Returns the command's exit code.
int InConsole(const std::string& command, const std::string& typescript, const std::string& interruptWhen = "") {
  const std::string script = "LANG=C.UTF-8 TERM=xterm script -qfec " + test::ShellQuote("stty cols 80 rows 24; " + command) + " " +
                             test::ShellQuote(typescript) + " >/dev/null 2>&1";
  std::string shell = script + " </dev/null";
  if (!interruptWhen.empty()) {
    const std::string keys = test::ShellQuote(typescript + ".keys");
    shell = "mkfifo " + keys + " && { " + script + " <" + keys + " & } && exec 3>" + keys +
            " && for i in $(seq 600); do " + interruptWhen + " && break; sleep 0.1; done; printf '\\003' >&3; wait $!; "
            "status=$?; exec 3>&-; exit $status";
  }
  const int status = test::kit::Shell(shell);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WindowsCommand(const std::vector<std::string>& args) {
  std::string cmd;
  for (const auto& [name, value] : test::wine::WineEnv()) cmd += name + "=" + test::ShellQuote(value) + " ";
  cmd += "wine " + test::ShellQuote(kShowpackExe);
  for (const auto& a : args) cmd += " " + test::ShellQuote(a);
  return cmd;
}

// In a console the build shows its progress on one line that never wraps,
// then the files it wrote, in any script, and what the user does next.
TEST_F(ShowpackWine, TheConsoleShowsTheProgress) {
  for (const char* name : {"a.jpg", "b.jpg"})
    WriteFile(Photo(name), pack::EncodeJpeg(test::Busy(64, 48), 90));
  const std::string out = dir.File("\xD0\xA8\xD0\xBE\xD1\x83");  // Шоу
  const std::string typescript = dir.File("typescript");
  ASSERT_EQ(InConsole(WindowsCommand({"build", WinPath(dir.File("photos")), "-o", WinPath(out), "--name", "Console"}),
                      typescript),
            0);
  const std::string seen = Text(ReadFile(typescript));
  EXPECT_NE(seen.find("showpack: [------------------------] 0.0/0.0 MB packing image 1 of 2: a.jpg"), std::string::npos)
      << seen;
  // The second line, longer by the time left, is cut at the 79th column:
  // the picture's name after it never shows.
  EXPECT_NE(seen.find(" left packing image 2 of 2"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("b.jpg"), std::string::npos) << seen;
  EXPECT_NE(seen.find(WinPath(out) + "\\Console.epc"), std::string::npos) << seen;
  EXPECT_NE(seen.find("to make it your screen saver, right-click it and choose Install:"), std::string::npos) << seen;
  EXPECT_TRUE(fs::exists(out + "/Console.scr"));
}

// Ctrl+C in the console: the build ends before its next picture, and the
// folder it made is gone with its temporary files.
TEST_F(ShowpackWine, CtrlCLeavesNothingBehind) {
  // Enough large pictures for a few seconds' work.
  WriteFile(Photo("p00.jpg"), pack::EncodeJpeg(test::Busy(2400, 1600), 90));
  for (int i = 1; i < 30; ++i)
    fs::create_hard_link(Photo("p00.jpg"), Photo("p" + std::to_string(10 + i) + ".jpg"));
  const std::string out = dir.File("out");
  const std::string typescript = dir.File("typescript");
  const int code = InConsole(WindowsCommand({"build", WinPath(dir.File("photos")), "-o", WinPath(out), "--name", "Slow",
                                             "--max-size", "640x480"}),
                             typescript, "ls -a " + test::ShellQuote(out) + " 2>/dev/null | grep -q '^[.]Slow[.]epi[.]'");
  const std::string seen = Text(ReadFile(typescript));
  EXPECT_EQ(code, 1) << seen;
  EXPECT_NE(seen.find("the build was interrupted; nothing was written"), std::string::npos) << seen;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace show
