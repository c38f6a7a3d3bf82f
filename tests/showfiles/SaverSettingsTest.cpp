/*
 * Tests the fixed-size settings record that is loaded from and saved to a settings file. It checks
 * that each field sits at its byte offset, that text fields are read up to their first NUL, and
 * that colours convert to pixels. It also covers how much of a short or long file a load copies,
 * that a save writes exactly the record, and that a failed save leaves the old file and no stray
 * files. A record is always loaded over a `TSaverSettings` the caller made, so any byte the file
 * does not reach keeps its old value.
 */
#include "showsaver/showfiles/SaverSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Pattern(size_t n) {
  Bytes b(n);
  // Each byte differs from its neighbours, so a shift or a partial copy shows up. For example
  // b[0]=1, b[1]=8, and b[37]=260 wraps to 4.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + 1);
  return b;
}

TEST(SettingsRecord, FieldsSitAtTheirFileOffsets) {
  // A file whose bytes are set at known offsets reads back through the fields.
  Bytes b(kSettingsSize, 0);
  // Multi-byte fields are little-endian. Captions start at 102 and are 293 bytes apart, so
  // Captions[2] starts at 688 and its Font.Size is at 688+276=964.
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF; };
  std::memcpy(&b[0], "Sunset", 6);
  b[101] = 3;
  std::memcpy(&b[102 + 293 * 2], "third", 5);             // Captions[2].Text
  std::memcpy(&b[102 + 293 * 2 + 256], "Arial", 5);       // Captions[2].Font.Name
  put32(102 + 293 * 2 + 276, 14);                          // Font.Size
  b[102 + 293 * 2 + 280] = 3;                              // Font.Style
  put32(102 + 293 * 2 + 281, 0x0000FF);                    // Font.Color
  put32(102 + 293 * 2 + 285, static_cast<uint32_t>(-1));  // Position
  b[102 + 293 * 2 + 289] = 0x34; b[102 + 293 * 2 + 290] = 0x12;  // X
  b[102 + 293 * 2 + 291] = 0x78; b[102 + 293 * 2 + 292] = 0x56;  // Y
  // The fields from 75110 on are contiguous: BackColor takes 4 bytes, FitToScreen 1 and Interval
  // 4, then Sequential at 75119 and Effects from 75120. Effects[19] is therefore at 75139.
  put32(75110, 0x80000005);
  b[75114] = 2;
  put32(75115, 70000);
  b[75119] = 1;
  b[75120 + 19] = 1;
  b[75140] = 1; b[75141] = 1;
  std::memcpy(&b[75142], ".midi", 5);
  b[75147] = 1;
  std::memcpy(&b[75148], "desc", 4);
  std::memcpy(&b[77197], "url", 3);
  std::memcpy(&b[77453], "company", 7);
  std::memcpy(&b[77709], "copy", 4);
  test::TempDir dir;
  test::WriteFile(dir.File("s.epc"), b);

  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(dir.File("s.epc"), s);
  EXPECT_EQ(SettingsName(s), "Sunset");
  EXPECT_EQ(s.ImageCount, 3);
  const TSlideCaption& c = s.Captions[2];
  EXPECT_EQ(FixedText(c.Text), "third");
  EXPECT_EQ(FixedText(c.Font.Name), "Arial");
  EXPECT_EQ(int64_t{c.Font.Size}, 14);
  EXPECT_EQ(c.Font.Style, fsBold | fsItalic);
  EXPECT_EQ(int64_t{c.Font.Color}, 0xFF);
  EXPECT_EQ(int64_t{c.Position}, -1);
  EXPECT_EQ(int64_t{c.X}, 0x1234);
  EXPECT_EQ(int64_t{c.Y}, 0x5678);
  EXPECT_EQ(static_cast<uint32_t>(s.BackColor), 0x80000005u);
  EXPECT_EQ(ColorToPixel(s.BackColor), 0xFFFFFFu);  // system colour 5, the window colour
  EXPECT_TRUE(s.FitToScreen);
  EXPECT_EQ(int64_t{s.Interval}, 70000);
  EXPECT_TRUE(s.Sequential);
  EXPECT_TRUE(s.Effects[19]);
  EXPECT_FALSE(s.Effects[0]);
  EXPECT_EQ(FixedText(s.SoundExt), ".midi");
  EXPECT_TRUE(s.ShowTitle);
  EXPECT_EQ(FixedText(s.Description), "desc");
  EXPECT_EQ(FixedText(s.Url), "url");
  EXPECT_EQ(FixedText(s.Company), "company");
  EXPECT_EQ(FixedText(s.Copyright), "copy");
}

TEST(SettingsRecord, TextsWithoutNulTakeTheirWholeArray) {
  TSaverSettings s = ZeroSettings();
  std::memset(s.Name, 'n', sizeof s.Name);
  std::memset(s.Url, 'u', sizeof s.Url);
  std::memset(s.Description, 'd', sizeof s.Description);
  std::memset(s.SoundExt, 'e', sizeof s.SoundExt);
  EXPECT_EQ(SettingsName(s), std::string(100, 'n'));  // byte 100 never belongs to the name
  EXPECT_EQ(FixedText(s.Url).size(), 256u);
  EXPECT_EQ(FixedText(s.Description).size(), 2049u);
  EXPECT_EQ(FixedText(s.SoundExt).size(), 5u);
  s.Url[3] = 0;
  s.Url[5] = 0;
  // Reading stops at the first NUL, so the NUL at index 5 has no effect.
  EXPECT_EQ(FixedText(s.Url), "uuu");
}

TEST(SettingsRecord, ColoursConvertToPixels) {
  EXPECT_EQ(ColorToPixel(0x0000FF), 0xFF0000u);  // red in the lowest byte
  EXPECT_EQ(ColorToPixel(clLime), 0x00FF00u);
  EXPECT_EQ(ColorToPixel(0x00C08040), 0x4080C0u);
  EXPECT_EQ(ColorToPixel(clBtnFace), 0xD4D0C8u);
  EXPECT_EQ(ColorToPixel(static_cast<TColor>(0x800000FF)), 0u);  // beyond the table
}

// Loading a file of each length over a record that holds other bytes.
TEST(SettingsFile, LoadCopiesMinOfRecordAndFileLength) {
  // The lengths cover an empty file, one byte, a cut inside the record, an exact fit, and files
  // longer than the record.
  for (size_t length : {size_t{0}, size_t{1}, size_t{75115}, kSettingsSize, kSettingsSize + 1, kSettingsSize + 500}) {
    test::TempDir dir;
    const Bytes file = Pattern(length);
    test::WriteFile(dir.File("s.epc"), file);
    TSaverSettings s;
    // The fill value marks every byte the load must leave untouched.
    std::memset(&s, 0xAB, sizeof s);
    LoadSettingsFile(dir.File("s.epc"), s);
    const auto* p = reinterpret_cast<const unsigned char*>(&s);
    const size_t taken = std::min(length, kSettingsSize);
    // Only min(file, record) bytes are copied: a 75115-byte file replaces bytes 0 to 75114 and
    // leaves the rest as 0xAB.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(taken), p)) << length;
    for (size_t i = taken; i < kSettingsSize; ++i)
      ASSERT_EQ(p[i], 0xAB) << "byte " << i << " of a " << length << "-byte file";
  }
}

TEST(SettingsFile, SaveWritesExactlyTheRecordAndReadsBack) {
  test::TempDir dir;
  const std::string path = dir.File("s.epc");
  // The file is longer than the record, so the save must truncate it as well as overwrite it.
  test::WriteFile(path, Pattern(kSettingsSize + 100));
  TSaverSettings s = ZeroSettings();
  LoadSettingsFile(path, s);
  s.Interval = 7;
  SaveSettingsFile(path, s);
  const Bytes saved = test::ReadFile(path);
  ASSERT_EQ(saved.size(), kSettingsSize);
  EXPECT_EQ(std::memcmp(saved.data(), &s, kSettingsSize), 0);
  // Nothing but the record is left in the folder.
  int files = 0;
  // Counting entries shows that no temporary or backup file remains beside the saved one.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(SettingsFile, MissingFileRaisesTheOpenError) {
  test::TempDir dir;
  TSaverSettings s = ZeroSettings();
  EXPECT_THROW(LoadSettingsFile(dir.File("none.epc"), s), EFOpenError);
}

TEST(SettingsFile, AFailedSaveLeavesTheOldFileByteForByte) {
  test::TempDir dir;
  const std::string path = dir.File("s.epc");
  const Bytes old = Pattern(1000);
  test::WriteFile(path, old);
  // A read-only target makes the save fail while leaving its old contents in place.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TSaverSettings s = ZeroSettings();
  try {
    SaveSettingsFile(path, s);
    FAIL() << "a read-only file was replaced";
  } catch (const EFCreateError& e) {
    // `rfind` with position 0 only matches at the start, so this checks the message prefix and
    // lets any system detail follow.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path + "\". ", 0), 0u) << e.what();
  }
  EXPECT_EQ(test::ReadFile(path), old);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1) << "a temporary file was left behind";

  // A missing parent folder also raises the create error, not some other exception.
  EXPECT_THROW(SaveSettingsFile(dir.File("no/folder/s.epc"), s), EFCreateError);
}

// Windows has no permission bits of this kind.
#ifndef _WIN32
TEST(SettingsFile, SaveKeepsTheFilesPermissions) {
  test::TempDir dir;
  const std::string path = dir.File("s.epc");
  test::WriteFile(path, "x");
  // The mode differs from the usual defaults, so a file recreated with default permissions would
  // fail the check.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  SaveSettingsFile(path, ZeroSettings());
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}
#endif

}  // namespace
}  // namespace show
