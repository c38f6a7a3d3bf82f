// What a user downloads: each Windows program of the win64 build is a
// 64-bit PE file that imports only the system's own DLLs, carries its
// manifest (per-monitor DPI awareness, common controls 6, its execution
// level), its icon and version information, and no symbols or debug
// sections. The file is read here as the PE/COFF specification lays it out:
// the DOS header's pointer to the PE signature, the COFF header, the PE32+
// optional header with its data directories, the section table, then the
// import and resource directories found through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ByteReader.h"
#include "platform/Files.h"

namespace show {
namespace {

const std::string kWinBin = SHOW_WIN64_BIN;

struct TSection {
  std::string Name;
  uint32_t VirtualAddress = 0, VirtualSize = 0, RawOffset = 0, RawSize = 0;
};

// The parts of a PE file these checks read. Every offset comes from the
// file and is checked through the reader before use.
class TPeFile {
 public:
  explicit TPeFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { Parse(); }

  std::string Error;  // empty when the headers read
  uint16_t Machine = 0;
  uint16_t Subsystem = 0;
  uint32_t SymbolTable = 0;  // file offset of the COFF symbols; 0 when stripped
  std::vector<TSection> Sections;
  std::vector<std::string> Imports;  // DLL names, lower case
  std::set<uint32_t> ResourceTypes;  // numeric ids of the top level
  uint32_t DebugDirectorySize = 0;

  // The data of the first resource of type (first name, first language).
  std::optional<std::string> Resource(uint32_t type) const {
    if (!resources_) return std::nullopt;
    uint32_t at = 0;
    if (!Entry(*resources_, type, &at) || !(at & 0x80000000u)) return std::nullopt;
    // Name level, then language level: the first entry of each.
    for (int level = 0; level < 2; ++level) {
      if (!(at & 0x80000000u) || !Entry(*resources_ + (at & 0x7fffffffu), std::nullopt, &at)) return std::nullopt;
    }
    TByteReader r(bytes_);
    if (at & 0x80000000u || !r.Seek(*resources_ + at)) return std::nullopt;
    const uint32_t rva = r.U32(), size = r.U32();
    const auto offset = OffsetOf(rva);
    if (r.Failed() || !offset || !r.Seek(*offset) || !r.Has(size)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(r.Here()), size);
  }

 private:
  void Parse() {
    TByteReader r(bytes_);
    if (!r.Match("MZ", 2) || !r.Seek(0x3c)) return Fail("no DOS header");
    const uint32_t pe = r.U32();
    if (!r.Seek(pe) || !r.Match("PE\0\0", 4)) return Fail("no PE signature");
    Machine = r.U16();
    const uint16_t sections = r.U16();
    r.Skip(4);
    SymbolTable = r.U32();
    r.Skip(4);
    const uint16_t optionalSize = r.U16();
    r.Skip(2);
    const size_t optional = r.Pos();
    if (r.U16() != 0x20b) return Fail("not PE32+");
    r.Seek(optional + 68);
    Subsystem = r.U16();
    r.Seek(optional + 108);
    const uint32_t directories = r.U32();
    auto directory = [&](uint32_t index) -> std::pair<uint32_t, uint32_t> {
      if (index >= directories) return {0, 0};
      TByteReader d(bytes_);
      d.Seek(optional + 112 + 8 * index);
      const uint32_t rva = d.U32(), size = d.U32();
      return d.Failed() ? std::pair<uint32_t, uint32_t>{0, 0} : std::pair{rva, size};
    };
    r.Seek(optional + optionalSize);
    for (uint16_t i = 0; i < sections && !r.Failed(); ++i) {
      TSection s;
      const size_t start = r.Pos();
      if (!r.Has(40)) break;
      s.Name.assign(reinterpret_cast<const char*>(r.Here()), 8);
      s.Name.resize(s.Name.find('\0') == std::string::npos ? 8 : s.Name.find('\0'));
      r.Seek(start + 8);
      s.VirtualSize = r.U32();
      s.VirtualAddress = r.U32();
      s.RawSize = r.U32();
      s.RawOffset = r.U32();
      r.Seek(start + 40);
      Sections.push_back(s);
    }
    if (r.Failed()) return Fail("section table cut");

    const auto [importRva, importSize] = directory(1);
    if (const auto at = OffsetOf(importRva); at && importSize) {
      TByteReader d(bytes_);
      d.Seek(*at);
      // IMAGE_IMPORT_DESCRIPTOR: five 32-bit fields, the fourth the name;
      // an all-zero one ends the list.
      while (!d.Failed()) {
        d.Skip(12);
        const uint32_t name = d.U32();
        d.Skip(4);
        if (name == 0) break;
        const auto nameAt = OffsetOf(name);
        if (!nameAt) return Fail("import name outside the file");
        std::string dll;
        for (size_t p = *nameAt; p < bytes_.size() && bytes_[p]; ++p) dll += static_cast<char>(std::tolower(bytes_[p]));
        Imports.push_back(dll);
      }
    }
    const auto [resourceRva, resourceSize] = directory(2);
    if (const auto at = OffsetOf(resourceRva); at && resourceSize) {
      resources_ = *at;
      TByteReader d(bytes_);
      d.Seek(*at + 12);
      const uint16_t named = d.U16(), ids = d.U16();
      d.Skip(8u * named);
      for (uint16_t i = 0; i < ids && !d.Failed(); ++i) {
        ResourceTypes.insert(d.U32());
        d.Skip(4);
      }
    }
    DebugDirectorySize = directory(6).second;
  }

  // The entry of a resource directory with the id (the first entry without
  // one); its OffsetToData in *to.
  bool Entry(size_t directory, std::optional<uint32_t> id, uint32_t* to) const {
    TByteReader d(bytes_);
    if (!d.Seek(directory + 12)) return false;
    const uint16_t named = d.U16(), ids = d.U16();
    for (uint32_t i = 0; i < uint32_t{named} + ids && !d.Failed(); ++i) {
      const uint32_t name = d.U32(), data = d.U32();
      if (!id || (i >= named && name == *id)) {
        *to = data;
        return !d.Failed();
      }
    }
    return false;
  }

  std::optional<size_t> OffsetOf(uint32_t rva) const {
    for (const TSection& s : Sections)
      if (rva >= s.VirtualAddress && rva - s.VirtualAddress < std::max(s.VirtualSize, s.RawSize) &&
          rva - s.VirtualAddress < s.RawSize)
        return size_t{s.RawOffset} + (rva - s.VirtualAddress);
    return std::nullopt;
  }

  void Fail(const std::string& why) { Error = why; }

  std::vector<uint8_t> bytes_;
  std::optional<size_t> resources_;
};

constexpr uint32_t kRtIcon = 3, kRtString = 6, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

// The DLLs every Windows system has; a program importing another one would
// not start from a show's folder.
const std::set<std::string> kSystemDlls = {
    "kernel32.dll", "user32.dll",   "gdi32.dll",    "comctl32.dll", "comdlg32.dll", "advapi32.dll",
    "shell32.dll",  "ole32.dll",    "oleaut32.dll", "winmm.dll",    "msvcrt.dll",   "shlwapi.dll",
    "windowscodecs.dll", "normaliz.dll", "version.dll", "shcore.dll"};

struct TProgram {
  const char* File;
  uint16_t Subsystem;  // 2 a window program, 3 a console program
  bool DpiAware = true;  // per monitor; else the system scales its windows
};

class PeFiles : public ::testing::TestWithParam<TProgram> {};

TEST_P(PeFiles, SystemImportsManifestIconVersionNoDebug) {
  const TProgram& p = GetParam();
  const std::string path = kWinBin + "/" + p.File;
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(path, bytes, TReadLimits{64u << 20}), 0) << path;
  const TPeFile pe(std::move(bytes));
  ASSERT_EQ(pe.Error, "") << path;
  EXPECT_EQ(pe.Machine, 0x8664) << "x86-64";
  EXPECT_EQ(pe.Subsystem, p.Subsystem);

  ASSERT_FALSE(pe.Imports.empty());
  for (const std::string& dll : pe.Imports) EXPECT_TRUE(kSystemDlls.count(dll)) << p.File << " imports " << dll;

  // Stripped: no COFF symbols, no debug directory, no .debug_* sections
  // (whose long names would appear as "/NN" string-table references).
  EXPECT_EQ(pe.SymbolTable, 0u);
  EXPECT_EQ(pe.DebugDirectorySize, 0u);
  for (const TSection& s : pe.Sections) {
    EXPECT_NE(s.Name.rfind(".debug", 0), 0u) << s.Name;
    EXPECT_NE(s.Name.rfind("/", 0), 0u) << s.Name;
  }

  for (uint32_t type : {kRtIcon, kRtGroupIcon, kRtVersion, kRtManifest})
    EXPECT_TRUE(pe.ResourceTypes.count(type)) << p.File << " lacks resource type " << type;
  // No string table: a screen saver's string 1 would replace each show's
  // own name in the system's list.
  EXPECT_FALSE(pe.ResourceTypes.count(kRtString)) << p.File;

  const auto manifest = pe.Resource(kRtManifest);
  ASSERT_TRUE(manifest) << p.File;
  EXPECT_EQ(manifest->find("PerMonitorV2") != std::string::npos, p.DpiAware) << p.File;
  EXPECT_EQ(manifest->find(">unaware</dpiAwareness>") != std::string::npos, !p.DpiAware) << p.File;
  EXPECT_NE(manifest->find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest->find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos);

  const auto version = pe.Resource(kRtVersion);
  ASSERT_TRUE(version) << p.File;
  // VS_FIXEDFILEINFO's signature, then the file name among the UTF-16
  // strings.
  EXPECT_NE(version->find(std::string("\xbd\x04\xef\xfe", 4)), std::string::npos);
  std::string wideName;
  for (const char c : std::string(p.File)) wideName += std::string{c, '\0'};
  EXPECT_NE(version->find(wideName), std::string::npos) << "OriginalFilename " << p.File;
}

INSTANTIATE_TEST_SUITE_P(Programs, PeFiles,
                         ::testing::Values(TProgram{"showsaver.scr", 2}, TProgram{"showuninst.exe", 2},
                                           TProgram{"showpack.exe", 3}, TProgram{"showsetup.exe", 2},
                                           TProgram{"showmaker.exe", 2, false}),
                         [](const auto& info) {
                           std::string name = info.param.File;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace show
