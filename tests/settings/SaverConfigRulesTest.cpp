// The settings dialog's rules apart from any toolkit, as both forms follow
// them: what a stored interval shows and what typed text makes of it, what
// OK stores (and nothing else), the load and save rules of the file, and the
// handlers of OK and Cancel.
// Built for Linux and for Windows (run under Wine).
#include "showsaver/settings/SaverConfigRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;

TEST(SaverConfigRules, IntervalShowsItsLow16BitsAsASignedNumberHeldToTheRange) {
  const struct {
    int32_t stored;
    int shown;
  } cases[] = {{7, 7},          {1, 1},      {60, 60},    {0, 1},     {61, 60},  {-5, 1},
               {70000, 60},  // low 16 bits 4464
               {0x10005, 5},    {0xFFFF, 1},  // -1
               {0x7FFF, 60},    {static_cast<int32_t>(0x80000020), 32}};
  for (const auto& c : cases) EXPECT_EQ(IntervalPosition(c.stored), c.shown) << c.stored;
}

TEST(SaverConfigRules, TypedTextCountsOnlyAsAWholeNumberInRange) {
  const struct {
    const char* text;
    int position;
  } cases[] = {{"12", 12}, {" 7 ", 7}, {"60", 60}, {"1", 1},   {"0", 9},    {"61", 9},
               {"", 9},    {"abc", 9}, {"+5", 9},  {"-5", 9},  {"5x", 9},   {"4 5", 9},
               {"0000000005", 9}};  // ten digits: more than a number can have here
  for (const auto& c : cases) EXPECT_EQ(TypedInterval(c.text, 9), c.position) << '"' << c.text << '"';
}

// A record whose every byte is set, so that a byte changed by mistake shows.
TSaverSettings PatternedRecord() {
  TSaverSettings s;
  auto* bytes = reinterpret_cast<unsigned char*>(&s);
  for (size_t i = 0; i < sizeof s; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  return s;
}

TEST(SaverConfigRules, OkStoresTheFiveChoicesAsZeroOrOneAndNoOtherByte) {
  const TSaverSettings before = PatternedRecord();
  TSaverSettings after = before;
  TConfigChoices c;
  c.ImageSize = 1;
  c.Interval = 42;
  c.Sequential = false;
  c.SoundOn = true;
  c.Effects[0] = c.Effects[19] = true;
  c.SoundEnabled = false;  // shown only, never stored
  c.Url = "ignored";
  StoreChoices(c, after);

  EXPECT_EQ(after.FitToScreen, 1);
  EXPECT_EQ(int32_t(after.Interval), 42);  // a copy: the packed field is not aligned
  EXPECT_EQ(after.Sequential, 0);
  EXPECT_EQ(after.SoundOn, 1);
  for (int k = 0; k < kEffectCount; ++k) EXPECT_EQ(after.Effects[k], (k == 0 || k == 19) ? 1 : 0) << k;
  // Every other byte as it was.
  const auto* a = reinterpret_cast<const unsigned char*>(&after);
  const auto* b = reinterpret_cast<const unsigned char*>(&before);
  const size_t stored[][2] = {{offsetof(TSaverSettings, FitToScreen), 1},
                              {offsetof(TSaverSettings, Interval), 4},
                              {offsetof(TSaverSettings, Sequential), 1},
                              {offsetof(TSaverSettings, Effects), kEffectCount},
                              {offsetof(TSaverSettings, SoundOn), 1}};
  for (size_t i = 0; i < sizeof after; ++i) {
    bool inField = false;
    for (const auto& f : stored) inField |= i >= f[0] && i < f[0] + f[1];
    if (!inField) {
      ASSERT_EQ(a[i], b[i]) << "byte " << i;
    }
  }

  // No image size chosen (the dialog's design value) stores "Original".
  c.ImageSize = -1;
  StoreChoices(c, after);
  EXPECT_EQ(after.FitToScreen, 0);
}

TEST(SaverConfigRules, ChoicesShowTheRecordAndStoreBackNormalised) {
  TSaverSettings s = ZeroSettings();
  s.FitToScreen = 5;
  s.Interval = 70000;
  s.Sequential = 0;
  s.HasSound = 0;
  s.SoundOn = 2;
  s.Effects[4] = 200;
  std::memcpy(s.Url, "http://example.org/caf\xE9", 23);
  std::memset(s.Company, 'C', sizeof s.Company);  // no NUL: the whole field
  const TConfigChoices c = ChoicesOf(s);
  EXPECT_EQ(c.ImageSize, 1);
  EXPECT_EQ(c.Interval, 60);
  EXPECT_FALSE(c.Sequential);
  EXPECT_FALSE(c.SoundEnabled);
  EXPECT_TRUE(c.SoundOn);
  for (int k = 0; k < kEffectCount; ++k) EXPECT_EQ(c.Effects[k], k == 4) << k;
  EXPECT_EQ(c.Url, "http://example.org/caf\xE9");
  EXPECT_EQ(c.Company, std::string(256, 'C'));
  EXPECT_EQ(c.Copyright, "");

  StoreChoices(c, s);
  EXPECT_EQ(s.FitToScreen, 1);
  EXPECT_EQ(int32_t(s.Interval), 60);  // all four bytes
  EXPECT_EQ(s.SoundOn, 1);
  EXPECT_EQ(s.Effects[4], 1);
  EXPECT_EQ(s.HasSound, 0);
}

TEST(SaverConfigRules, NoEffectCheckedOnlyWhenAllTwentyAreClear) {
  std::array<bool, kEffectCount> effects{};
  EXPECT_TRUE(NoEffectChecked(effects));
  for (int k = 0; k < kEffectCount; ++k) {
    effects = {};
    effects[k] = true;
    EXPECT_FALSE(NoEffectChecked(effects)) << k;
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetExeName(dir.File("Show.scr").c_str()); }
  std::string Epc() const { return dir.File("Show.epc"); }
  test::TempDir dir;
};

TEST_F(SettingsFileTest, IsTheProgramsPathWithEpcAndSavesTheWholeRecord) {
  TSettingsFile file;
  EXPECT_EQ(file.FileName(), ExpandFileName(Epc()));
  // Short: the bytes present, the rest zero; saved at the record's size.
  test::WriteFile(Epc(), std::string("Demo"));
  file.Load();
  EXPECT_EQ(SettingsName(file.Settings()), "Demo");
  EXPECT_EQ(int32_t(file.Settings().Interval), 0);
  file.Save();
  EXPECT_EQ(fs::file_size(Epc()), sizeof(TSaverSettings));
  // Long: cut to the record.
  test::WriteFile(Epc(), std::string(sizeof(TSaverSettings) + 100, '\x01'));
  TSettingsFile longer;
  longer.Load();
  longer.Save();
  EXPECT_EQ(fs::file_size(Epc()), sizeof(TSaverSettings));
}

TEST_F(SettingsFileTest, AMissingFileFailsToLoadAndIsThenWrittenNew) {
  TSettingsFile file;
  EXPECT_THROW(file.Load(), EFOpenError);
  file.Settings().Interval = 9;
  file.Save();
  TSettingsFile again;
  again.Load();
  EXPECT_EQ(int32_t(again.Settings().Interval), 9);
}

// A folder where the file should be: it exists, cannot be read, and must
// not be replaced by a record of zeros.
TEST_F(SettingsFileTest, AnExistingUnreadableFileIsNeverReplaced) {
  fs::create_directory(Epc());
  TSettingsFile file;
  EXPECT_THROW(file.Load(), EFOpenError);
  try {
    file.Save();
    ADD_FAILURE() << "saved over a file that could not be read";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("could not be read when this dialog opened"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(fs::is_directory(Epc()));
}

// A form that records what the handlers ask of it.
struct TRecordingView : TConfigView {
  std::vector<std::string> calls;
  TConfigChoices controls;  // what the controls hold
  void ShowChoices(const TConfigChoices& c) override {
    calls.push_back("show");
    controls = c;
  }
  std::array<bool, kEffectCount> CheckedEffects() const override { return controls.Effects; }
  TConfigChoices ReadChoices() override {
    calls.push_back("read");
    return controls;
  }
  void FormClose() override { calls.push_back("FormClose"); }
  void EndForm() override { calls.push_back("end"); }
};

struct TCountedBoxes : TMessageBoxes {
  std::vector<std::string> texts;
  void MessageBox(const std::string& text, const std::string&, TMessageIcon) override { texts.push_back(text); }
};

// OK reads nothing from the controls until an effect is checked (reading
// takes typed text as the interval's position), and the dialog closes once,
// however often it is asked to.
TEST_F(SettingsFileTest, TheControllerReadsTheControlsOnlyForASaveAndClosesOnce) {
  TSaverSettings s = ZeroSettings();
  s.Interval = 7;
  SaveSettingsFile(Epc(), s);
  TRecordingView view;
  TCountedBoxes boxes;
  TConfigController controller(view, boxes);
  controller.LoadAndShow();
  EXPECT_EQ(view.calls, std::vector<std::string>{"show"});
  EXPECT_EQ(view.controls.Interval, 7);

  controller.btnOKClick();  // no effect checked
  EXPECT_EQ(boxes.texts, std::vector<std::string>{NoEffectMessage});
  EXPECT_EQ(view.calls, std::vector<std::string>{"show"});
  EXPECT_FALSE(controller.Closed());

  view.controls.Effects[4] = true;
  view.controls.Interval = 33;
  controller.btnOKClick();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"show", "read", "FormClose", "end"}));
  EXPECT_TRUE(controller.Closed());
  controller.Close();
  EXPECT_EQ(view.calls.size(), 4u);
  TSettingsFile saved;
  saved.Load();
  EXPECT_EQ(int32_t(saved.Settings().Interval), 33);
  EXPECT_EQ(saved.Settings().Effects[4], 1);

  // A file that cannot be read: the report, and the controls keep what they
  // hold.
  fs::remove(Epc());
  TRecordingView missing;
  TConfigController second(missing, boxes);
  second.LoadAndShow();
  EXPECT_TRUE(missing.calls.empty());
  EXPECT_EQ(boxes.texts.size(), 2u);
}

}  // namespace
}  // namespace show
