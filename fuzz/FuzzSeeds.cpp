// Starting corpora of the fuzz targets: small inputs of every kind the
// readers know.
#include "fuzz/FuzzBodies.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/Files.h"

#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "tools/showpack/MidiTune.h"
#include "tools/showsetup/SetupPayload.h"

namespace show::fuzz {

using test::MakeBmp24;
using test::MakeContainer;
using test::MakeJpeg;
using test::Put32;
using test::TJpegKind;

namespace {

// 8-bit RLE and 4-bit BMP files, written out by hand.
Bytes Rle8() {
  return {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0,  // file header, pixels at 66
          40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0,  // 4 x 2, 8 bits, RLE8
          8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0,  // palette of 3
          4, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0, 1};       // runs, absolute, end
}
Bytes Bmp4() {
  return {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
          40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 4, 0, 0, 0, 0, 0,  // 3 x -2, top-down
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 255, 255, 255, 0,
          0x01, 0x10, 0, 0, 0x11, 0x00, 0, 0};
}

// Each entry is a name and the bytes of one picture. Seeds tells the kinds apart by the first
// byte: 'B' starts every BMP here, and 0xFF starts every JPEG.
std::vector<std::pair<std::string, Bytes>> Pictures() {
  // The multiply binds before the shift, so x * 16 is shifted as a whole. In the 16 x 16 pictures
  // x and y reach at most 15, giving 240, so each channel stays within its byte.
  auto gradient = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 16 << 16 | y * 16 << 8 | 0x80); };
  return {
      {"bmp24", MakeBmp24(3, 2, 0x123456)},
      {"jpeg", MakeJpeg(16, 16, gradient)},
      {"progressive", MakeJpeg(16, 16, gradient, TJpegKind::Progressive)},
      {"gray", MakeJpeg(16, 8, gradient, TJpegKind::Gray)},
      {"cmyk", MakeJpeg(8, 8, gradient, TJpegKind::CmykAdobe)},
      {"ycck", MakeJpeg(8, 8, gradient, TJpegKind::Ycck)},
      {"rle8", Rle8()},
      {"bmp4", Bmp4()},
  };
}

// Copies only the characters, with no terminating zero byte.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A setup program as showpack writes it, of a small stub and small files
// (given name and content), made in a folder of its own that goes again.
Bytes SetupProgram(const setup::TSetupInfo& info, const std::vector<std::pair<std::string, Bytes>>& files) {
  namespace fs = std::filesystem;
  // A random number in the folder name keeps two calls from writing into the same folder.
  const fs::path dir = fs::temp_directory_path() / ("fuzz-seeds-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  // The ofstream is a temporary, so it is closed at the end of the statement. Each file is
  // therefore complete before WriteSetupProgram reads it back by path.
  const auto put = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return (dir / name).string();
  };
  std::vector<setup::TSetupSource> sources;
  // Each source pairs the name the file gets inside the setup program with the path it was written
  // to.
  for (const auto& [name, bytes] : files) sources.push_back({name, put(name, bytes)});
  const std::string stub = put("stub.exe", Text("MZ stub program"));
  const std::string out = (dir / "setup.exe").string();
  Bytes program;
  std::error_code ec;
  // If writing fails, the folder is removed before the exception goes on. The error_code overload
  // keeps that cleanup from throwing in its turn.
  try {
    setup::WriteSetupProgram(stub, info, sources, out);
  } catch (...) {
    fs::remove_all(dir, ec);
    throw;
  }
  ReadWholeFile(out, program);
  fs::remove_all(dir, ec);
  return program;
}

}  // namespace

// An unknown target name gives an empty corpus.
std::vector<std::pair<std::string, Bytes>> Seeds(const std::string& target) {
  std::vector<std::pair<std::string, Bytes>> seeds;
  if (target == "container") {
    for (const auto& [name, picture] : Pictures())
      seeds.push_back({name, MakeContainer({{picture, picture[0] == 'B' ? ".bmp" : ".jpg"}})});
    seeds.push_back({"mixed", MakeContainer({{Bmp4(), ".bmp"}, {MakeJpeg(8, 8, 0xFF0000), ".jpg"}, {Rle8(), ".bmp"}})});
  } else if (target == "index") {
    // Pictures do not matter here: a few entries of every kind, and none.
    seeds.push_back({"empty", MakeContainer({})});
    // The extensions do not match the bytes, and one entry repeats, so the index carries several
    // kinds of names.
    seeds.push_back({"mixed", MakeContainer({{Bmp4(), ".bmp"}, {Rle8(), ".jpeg"}, {Bmp4(), ".png"}})});
  } else if (target == "bmp") {
    for (const auto& [name, picture] : Pictures())
      if (picture[0] == 'B') seeds.push_back({name, picture});
  } else if (target == "jpeg") {
    for (const auto& [name, picture] : Pictures())
      if (picture[0] == 0xFF) seeds.push_back({name, picture});
  } else if (target == "rmi") {
    // The RIFF size counts the "RMID" form (4), the "data" tag (4), the chunk's own size field (4)
    // and the tune. A 100-byte tune thus gives 112, in a file of 120 bytes.
    const Bytes midi = pack::MakeTune();
    Bytes rmi = Text("RIFF");
    Put32(rmi, static_cast<uint32_t>(12 + midi.size()));
    const Bytes form = Text("RMIDdata");
    rmi.insert(rmi.end(), form.begin(), form.end());
    Put32(rmi, static_cast<uint32_t>(midi.size()));
    rmi.insert(rmi.end(), midi.begin(), midi.end());
    seeds.push_back({"tune", rmi});
  } else if (target == "description") {
    // Covers every field the description reader takes, effects given both by name and by number,
    // and a slide given as an object with a caption.
    seeds.push_back({"full", Text(R"json({"name": "Garden", "file": "Garden", "background": "#102030", "fit": "screen",
        "interval": 4, "order": "random", "effects": ["Slide Left", "Wipe Down", 20], "sound": "tune.mid",
        "sound_on": true, "title_screen": true, "description": "Flowers", "url": "u", "company": "c",
        "copyright": "(c)", "slides": ["a.jpg", {"image": "b.png", "caption": {"text": "Rose", "font":
        {"name": "Arial", "size": 12, "color": "#FFFFFF", "style": ["bold"]}, "position": "bottom"}}]})json")});
    seeds.push_back({"small", Text(R"({"name": "A", "file": "A", "slides": []})")});
  } else if (target == "setup") {
    const Bytes saver = Text("MZ saver"), uninstaller = Text("MZ uninstaller");
    // The title holds multi-byte UTF-8 text, so name checks meet more than ASCII.
    seeds.push_back({"show", SetupProgram({"Garden", "Garden \xE2\x80\x93 Fr\xC3\xBChling", "Company", "http://u", "1.0"},
                                          {{"Garden.scr", saver},
                                           {"Garden.epc", Bytes(64, 0x41)},
                                           {"Garden.epi", MakeContainer({{Bmp4(), ".bmp"}})},
                                           {"Garden.mid", pack::MakeTune()},
                                           {setup::kSetupUninstaller, uninstaller}})});
    // The smallest case the writer accepts: empty strings and two empty files.
    seeds.push_back({"smallest", SetupProgram({"A", "", "", "", ""}, {{"A.scr", {}}, {setup::kSetupUninstaller, {}}})});
  }
  return seeds;
}

}  // namespace show::fuzz
