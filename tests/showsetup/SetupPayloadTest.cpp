// The setup program's payload: what the writer puts after the stub, read
// back; a setup made by hand field by field to pin the layout; and damaged
// setups, each refused with the one message for users and the check that
// caught it.
#include "tools/showsetup/SetupPayload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/Pictures.h"
#include "tests/support/TestSupport.h"

namespace show::setup {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Put32;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

void Put64(Bytes& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v));
  Put32(b, static_cast<uint32_t>(v >> 32));
}
void PutText(Bytes& b, const std::string& text) {
  Put32(b, static_cast<uint32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
}
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A stand-in for showsetup.exe: the letters of a program's DOS header.
const Bytes kStub = Of("MZ stub of the installer\x00\x01\x02");

// A payload put together by hand, in the order of SetupPayload.h.
struct TPayloadLayout {
  // Name, DisplayName, Publisher, Url, Version.
  std::vector<std::string> Texts = {"Demo", "Demo Show \xC3\xA9t\xC3\xA9", "Orvik", "http://example.org/", "1.0"};
  struct TFile {
    std::string Name;
    std::string Content;
  };
  std::vector<TFile> Files = {
      {"Demo.scr", "MZ saver"}, {"Demo.epc", "settings"}, {"Demo.epi", ""}, {"showuninst.exe", "MZ uninst"}};
  uint32_t CountDelta = 0;  // added to the true file count
  uint64_t LastSizeDelta = 0;  // added to the last file's size

  Bytes Make() const {
    Bytes p;
    for (const std::string& t : Texts) PutText(p, t);
    Put32(p, static_cast<uint32_t>(Files.size()) + CountDelta);
    for (size_t i = 0; i < Files.size(); ++i) {
      PutText(p, Files[i].Name);
      Put64(p, Files[i].Content.size() + (i + 1 == Files.size() ? LastSizeDelta : 0));
      p.insert(p.end(), Files[i].Content.begin(), Files[i].Content.end());
    }
    return p;
  }
};

// The stub, the payload and a trailer that describes them truly, unless a
// field is given otherwise.
struct TTrailer {
  uint32_t Version = kSetupFormatVersion;
  int64_t OffsetDelta = 0, SizeDelta = 0;
  uint32_t CrcXor = 0;
};
Bytes Program(const Bytes& payload, const TTrailer& t = {}) {
  Bytes b = kStub;
  b.insert(b.end(), payload.begin(), payload.end());
  b.insert(b.end(), kTrailerMagic, kTrailerMagic + 8);
  Put32(b, t.Version);
  Put32(b, Crc32(payload) ^ t.CrcXor);
  Put64(b, kStub.size() + t.OffsetDelta);
  Put64(b, payload.size() + t.SizeDelta);
  return b;
}

// "" when the setup is refused with the users' message and a reason that
// holds reason; otherwise what happened.
std::string Refusal(const Bytes& program, const std::string& reason) {
  try {
    ReadSetupPayload(program);
    return "accepted";
  } catch (const ESetupDamaged& e) {
    if (std::string(e.what()) != kSetupDamaged) return std::string("message: ") + e.what();
    if (e.Reason().find(reason) == std::string::npos) return "reason: " + e.Reason();
    return "";
  }
}

TEST(SetupPayloadTest, Crc32IsZlibs) {
  EXPECT_EQ(Crc32(Of("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32({}), 0u);
  const Bytes all = Of("The quick brown fox");
  EXPECT_EQ(Crc32(std::span(all).subspan(9), Crc32(std::span(all).first(9))), Crc32(all));
  // An empty piece (an empty file of a show) leaves the CRC so far.
  EXPECT_EQ(Crc32({}, Crc32(all)), Crc32(all));
}

// The writer puts exactly the documented layout after the stub; the reader
// gives back every text and file, in order, pointing into the bytes.
TEST(SetupPayloadTest, WriterMakesTheLayoutAndTheReaderGivesItBack) {
  TempDir tmp;
  const TPayloadLayout layout;
  WriteFile(tmp.File("stub.exe"), kStub);
  std::vector<TSetupSource> sources;
  for (const auto& f : layout.Files) {
    WriteFile(tmp.File("in-" + f.Name), f.Content);
    sources.push_back({f.Name, tmp.File("in-" + f.Name)});
  }
  const TSetupInfo info{layout.Texts[0], layout.Texts[1], layout.Texts[2], layout.Texts[3], layout.Texts[4]};
  WriteSetupProgram(tmp.File("stub.exe"), info, sources, tmp.File("Demo-setup.exe"));

  const Bytes written = ReadFile(tmp.File("Demo-setup.exe"));
  ASSERT_EQ(written, Program(layout.Make()));
  const TSetupPayload setup = ReadSetupPayload(written);
  EXPECT_EQ(setup.Info.Name, "Demo");
  EXPECT_EQ(setup.Info.DisplayName, layout.Texts[1]);
  EXPECT_EQ(setup.Info.Publisher, "Orvik");
  EXPECT_EQ(setup.Info.Url, "http://example.org/");
  EXPECT_EQ(setup.Info.Version, "1.0");
  ASSERT_EQ(setup.Files.size(), layout.Files.size());
  for (size_t i = 0; i < layout.Files.size(); ++i) {
    EXPECT_EQ(setup.Files[i].Name, layout.Files[i].Name);
    EXPECT_EQ(std::string(setup.Files[i].Bytes.begin(), setup.Files[i].Bytes.end()), layout.Files[i].Content);
    EXPECT_TRUE(setup.Files[i].Bytes.empty() || (setup.Files[i].Bytes.data() >= written.data() &&
                                                  setup.Files[i].Bytes.data() < written.data() + written.size()));
  }
  // Nothing but the program beside the inputs.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(tmp.Path())) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0) << "a temporary file stayed";
}

// Whatever the writer refuses, it refuses before the output appears; an
// older file there stays byte for byte.
TEST(SetupPayloadTest, WriterRefusalsWriteNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // files of the setup; "missing" has no source
    std::string show = "Demo";
    std::string stub = "MZ stub";
    const char* said;
  };
  const Case cases[] = {
      {"no saver", {"Demo.epc", "showuninst.exe"}, "Demo", "MZ stub", "no Demo.scr"},
      {"no uninstaller", {"Demo.scr", "Demo.epc"}, "Demo", "MZ stub", "no showuninst.exe"},
      {"a separator", {"Demo.scr", "showuninst.exe", "sub/Demo.epi"}, "Demo", "MZ stub", "\"sub/Demo.epi\" is not"},
      {"twice in other case", {"Demo.scr", "showuninst.exe", "DEMO.scr"}, "Demo", "MZ stub", "\"DEMO.scr\" is there twice"},
      {"a name with a wildcard", {"De[mo.scr", "showuninst.exe"}, "De[mo", "MZ stub", "show's name \"De[mo\""},
      {"a stub that is no program", {"Demo.scr", "showuninst.exe"}, "Demo", "#!/bin/sh", "not a Windows program"},
      {"a file that is missing", {"Demo.scr", "showuninst.exe", "missing"}, "Demo", "MZ stub", "missing: cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    WriteFile(tmp.File("stub.exe"), c.stub);
    WriteFile(tmp.File("Demo-setup.exe"), "older");
    std::vector<TSetupSource> sources;
    for (const std::string& name : c.names) {
      if (name != "missing") WriteFile(tmp.File("in" + std::to_string(sources.size())), name);
      sources.push_back({name, tmp.File("in" + std::to_string(sources.size()))});
    }
    if (c.names.back() == "missing") sources.back().Path = tmp.File("missing");
    try {
      WriteSetupProgram(tmp.File("stub.exe"), {c.show, "Demo", "", "", ""}, sources, tmp.File("Demo-setup.exe"));
      ADD_FAILURE() << "written";
    } catch (const ESetupWrite& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(tmp.File("Demo-setup.exe")), Of("older"));
    for (const auto& e : fs::directory_iterator(tmp.Path()))
      EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file stayed";
  }
}

// Each case damages one field and keeps everything else true (the CRC
// included, so that the checks behind it are reached).
TEST(SetupPayloadTest, DamagedSetupsAreRefusedByTheirCheck) {
  struct Case {
    const char* what;
    Bytes program;
    const char* reason;
  };
  auto payload = [](auto change) {
    TPayloadLayout l;
    change(l);
    return l.Make();
  };
  auto named = [&](std::vector<std::string> names) {
    return payload([&](TPayloadLayout& l) {
      l.Files.clear();
      for (const std::string& n : names) l.Files.push_back({n, "x"});
    });
  };
  const Bytes good = TPayloadLayout().Make();
  Bytes badMagic = Program(good);
  badMagic[badMagic.size() - kTrailerSize + 7] = 0;
  Bytes flipped = Program(good);
  flipped[kStub.size() + 20] ^= 0x40;
  Bytes longText;
  PutText(longText, std::string(4097, 'a'));
  Bytes textPastEnd;
  Put32(textPastEnd, 10);
  textPastEnd.push_back('D');

  const Case cases[] = {
      {"no magic", badMagic, "no trailer"},
      {"a later format", Program(good, {.Version = 2}), "format version 2"},
      {"a changed byte", flipped, "CRC-32"},
      {"the CRC of other bytes", Program(good, {.CrcXor = 1}), "CRC-32"},
      {"an offset past the trailer", Program(good, {.OffsetDelta = int64_t(good.size()) + 1}), "offset and size"},
      {"an offset beyond the file", Program(good, {.OffsetDelta = 1ll << 40}), "offset and size"},
      {"a size one more than there", Program(good, {.SizeDelta = 1}), "offset and size"},
      {"a size that wraps round", Program(good, {.SizeDelta = -int64_t(good.size()) - 1}), "offset and size"},
      {"a gap before the trailer", Program(good, {.OffsetDelta = -1}), "offset and size"},
      {"a file larger than the payload", Program(payload([](TPayloadLayout& l) { l.LastSizeDelta = 1; })),
       "beyond the payload"},
      {"a file of 2^63 bytes", Program(payload([](TPayloadLayout& l) { l.LastSizeDelta = 1ull << 63; })),
       "beyond the payload"},
      {"a text above the cap", Program(longText), "above the cap"},
      {"a text past the end", Program(textPastEnd), "longer than the payload"},
      {"a file count past the end", Program(payload([](TPayloadLayout& l) { l.CountDelta = 1; })), "ends in"},
      {"four billion files", Program(payload([](TPayloadLayout& l) { l.CountDelta = 0xFFFFFFF0u; })),
       "more than the payload holds"},
      {"bytes after the last file", Program(payload([](TPayloadLayout& l) { l.CountDelta = -1u; })),
       "after the last file"},
      {"a slash", Program(named({"Demo.scr", "showuninst.exe", "a/b"})), "\"a/b\" is not one plain name"},
      {"a backslash", Program(named({"Demo.scr", "showuninst.exe", "..\\b"})), "is not one plain name"},
      {"dot dot", Program(named({"Demo.scr", "showuninst.exe", ".."})), "\"..\" is not one plain name"},
      {"dot dot inside", Program(named({"Demo.scr", "showuninst.exe", "a..b"})), "is not one plain name"},
      {"a drive", Program(named({"Demo.scr", "showuninst.exe", "C:x"})), "\"C:x\" is not one plain name"},
      {"a hidden name", Program(named({"Demo.scr", "showuninst.exe", ".profile"})), "is not one plain name"},
      {"an empty name", Program(named({"Demo.scr", "showuninst.exe", ""})), "\"\" is not one plain name"},
      {"a NUL", Program(named({"Demo.scr", "showuninst.exe", std::string("a\0b", 3)})), "is not one plain name"},
      {"no UTF-8", Program(named({"Demo.scr", "showuninst.exe", "caf\xE9"})), "is not one plain name"},
      {"a name twice", Program(named({"Demo.scr", "showuninst.exe", "SHOWUNINST.EXE"})), "is there twice"},
      {"no saver", Program(named({"Demo.epc", "showuninst.exe"})), "no Demo.scr"},
      {"no uninstaller", Program(named({"Demo.scr"})), "no showuninst.exe"},
      {"a show name with a separator",
       Program(payload([](TPayloadLayout& l) { l.Texts[0] = "..\\Demo"; })), "the show's name"},
      {"a display name with a NUL",
       Program(payload([](TPayloadLayout& l) { l.Texts[1] = std::string("De\0mo", 5); })), "not UTF-8 without NUL"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.program, c.reason), "") << c.what;
}

// Cut anywhere, the setup is refused: the file (the trailer goes with the
// end), and the payload alone under a trailer that describes the cut truly.
TEST(SetupPayloadTest, EveryCutIsRefused) {
  const Bytes good = TPayloadLayout().Make();
  const Bytes program = Program(good);
  ASSERT_NO_THROW(ReadSetupPayload(program));
  for (size_t n = 0; n < program.size(); ++n)
    EXPECT_EQ(Refusal(Bytes(program.begin(), program.begin() + n), ""), "") << "file cut at " << n;
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(Refusal(Program(Bytes(good.begin(), good.begin() + n)), ""), "") << "payload cut at " << n;
}

TEST(SetupPayloadTest, PlainNamesOnly) {
  for (const char* ok : {"Demo.scr", "My Show.epi", "Fr\xC3\xBChling.mp3", "showuninst.exe", "a.b.c"})
    EXPECT_TRUE(IsSetupFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:", "a..b", ".x", "x.", "x ", "a<b", "a|b", "a*", "a?",
                          "a\"b", "\x01x", "\xC0\xAF", "\xED\xA0\x80"})
    EXPECT_FALSE(IsSetupFileName(bad)) << bad;
  EXPECT_FALSE(IsSetupFileName(std::string(252, 'a') + ".scr"));
  EXPECT_TRUE(IsSetupShowName("Demo"));
  EXPECT_FALSE(IsSetupShowName("De[mo"));
  EXPECT_FALSE(IsSetupShowName("Demo."));
}

}  // namespace
}  // namespace show::setup
