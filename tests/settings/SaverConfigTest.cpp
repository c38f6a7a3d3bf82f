// The settings dialog's logic: the record <-> control values, the interval
// box, and the load and save decisions. The form is built but never shown,
// with no display at all, and its message boxes are recorded.
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/settings/CaSaverConfigs.h"
#include "platform/fltk/Controls.h"
#include "showsaver/settings/ErrorReport.h"
#include "tests/settings/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using Bytes = std::vector<unsigned char>;

using test::TRecordedBoxes;

// A record whose every byte carries something (so that a byte the dialog
// must not touch shows when it changes), with the flags the dialog owns set
// to values other than 0 and 1 where they are true.
TSaverSettings PatternRecord(int32_t interval) {
  TSaverSettings s;
  auto* p = reinterpret_cast<unsigned char*>(&s);
  for (size_t i = 0; i < sizeof s; ++i) p[i] = static_cast<unsigned char>(i * 7 + 3);
  s.FitToScreen = 2;
  s.Interval = interval;
  s.Sequential = 0;
  s.HasSound = 1;
  s.SoundOn = 0x80;
  for (int k = 0; k < kEffectCount; ++k) s.Effects[k] = k % 3 == 0 ? static_cast<uint8_t>(k + 2) : 0;
  return s;
}

Bytes ToBytes(const TSaverSettings& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(&s);
  return Bytes(p, p + sizeof s);
}

TSaverSettings FromBytes(const Bytes& b) {
  TSaverSettings s = ZeroSettings();
  std::memcpy(&s, b.data(), std::min(b.size(), sizeof s));
  return s;
}

// Interval of a saved file (copied out: the packed field is misaligned).
int32_t IntervalOf(const Bytes& b) {
  const int32_t v = FromBytes(b).Interval;
  return v;
}

class SaverConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("DISPLAY");  // the form must not need a display until it is shown
    SetExeName(dir.File("Show.scr").c_str());
    SettingsParent = 0;
  }
  std::string Epc() const { return dir.File("Show.epc"); }
  void Write(const TSaverSettings& s) { test::WriteFile(Epc(), ToBytes(s)); }
  std::unique_ptr<TCaSaverConfig> Open() { return std::make_unique<TCaSaverConfig>(boxes); }
  static void Check(Fl_Widget* w, bool on) { static_cast<Fl_Check_Button*>(w)->value(on); }

  test::TempDir dir;
  TRecordedBoxes boxes;
};

TEST_F(SaverConfigTest, FileNameIsTheProgramsDisplayPathWithEpc) {
  test::WriteFile(dir.File("Show.epc"), "x");
  auto form = Open();
  EXPECT_EQ(form->FileName(), dir.File("Show.epc"));
}

TEST_F(SaverConfigTest, ControlsShowTheRecord) {
  TSaverSettings s = PatternRecord(7);
  std::memset(s.Url, 'u', sizeof s.Url);  // no NUL: all 256 characters
  std::memset(s.Company, 0, sizeof s.Company);
  std::strcpy(s.Company, "Caf\xE9 & Co");  // Windows-1252 e acute
  std::memset(s.Copyright, 0, sizeof s.Copyright);
  Write(s);
  auto form = Open();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(form->cboImageSize->value(), 1);
  EXPECT_STREQ(form->edtInterval->value(), "7");
  EXPECT_EQ(form->udInterval->Position(), 7);
  EXPECT_FALSE(form->rdoSeqNor->value());
  EXPECT_TRUE(form->rdoSeqRnd->value());
  EXPECT_TRUE(form->pnlSound->active());
  EXPECT_TRUE(form->rdoSoundOn->value());
  EXPECT_FALSE(form->rdoSoundOff->value());
  for (int k = 1; k <= kEffectCount; ++k)
    EXPECT_EQ(static_cast<Fl_Check_Button*>(form->FindComponent("CheckBox" + std::to_string(k)))->value(),
              (k - 1) % 3 == 0)
        << k;
  EXPECT_EQ(std::string(form->edtA->value()), std::string(256, 'u'));
  EXPECT_STREQ(form->edtB->value(), "Caf\xC3\xA9 & Co");
  EXPECT_STREQ(form->edtC->value(), "");
  EXPECT_TRUE(form->edtA->readonly());
}

TEST_F(SaverConfigTest, ZeroFlagsShowTheOtherChoicesAndHasSoundFalseDisablesTheSoundPanel) {
  TSaverSettings s = PatternRecord(30);
  s.FitToScreen = 0;
  s.Sequential = 1;
  s.HasSound = 0;
  s.SoundOn = 1;
  Write(s);
  auto form = Open();
  EXPECT_EQ(form->cboImageSize->value(), 0);
  EXPECT_TRUE(form->rdoSeqNor->value());
  EXPECT_FALSE(form->rdoSeqRnd->value());
  EXPECT_FALSE(form->pnlSound->active());
  EXPECT_FALSE(form->rdoSoundOn->active_r());
  EXPECT_TRUE(form->rdoSoundOn->visible());
  EXPECT_TRUE(form->rdoSoundOn->value());
  // OK stores SoundOn unchanged.
  form->btnOK->do_callback();
  EXPECT_EQ(FromBytes(test::ReadFile(Epc())).SoundOn, 1);
  EXPECT_EQ(FromBytes(test::ReadFile(Epc())).HasSound, 0);
}

TEST_F(SaverConfigTest, OkWithoutChangesRewritesTheSameBytesWithNormalisedFlags) {
  const TSaverSettings s = PatternRecord(7);
  Write(s);
  auto form = Open();
  form->btnOK->do_callback();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(boxes.boxes.empty());

  TSaverSettings expected = s;
  expected.FitToScreen = 1;
  expected.SoundOn = 1;
  for (auto& e : expected.Effects) e = e ? 1 : 0;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

TEST_F(SaverConfigTest, OkStoresTheChangedControlsAndNothingElse) {
  const TSaverSettings s = PatternRecord(7);
  Write(s);
  auto form = Open();
  form->cboImageSize->value(0);
  form->edtInterval->value("33");
  form->rdoSeqNor->setonly();
  form->rdoSoundOff->setonly();
  Check(form->FindComponent("CheckBox1"), false);
  Check(form->FindComponent("CheckBox2"), true);
  Check(form->FindComponent("CheckBox20"), true);
  form->btnOK->do_callback();

  TSaverSettings expected = s;
  expected.FitToScreen = 0;
  expected.Interval = 33;
  expected.Sequential = 1;
  expected.SoundOn = 0;
  for (int k = 0; k < kEffectCount; ++k) expected.Effects[k] = k % 3 == 0 ? 1 : 0;
  expected.Effects[0] = 0;
  expected.Effects[1] = 1;
  expected.Effects[19] = 1;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

// What the interval box shows for a stored Interval, and what OK stores after
// text was typed into it.
TEST_F(SaverConfigTest, IntervalShowsTheLow16BitsClampedAndStoresTheLastValidPosition) {
  struct Case {
    int32_t stored;
    const char* shown;
    const char* typed;  // nullptr: nothing typed
    int32_t saved;
  } cases[] = {
      {7, "7", nullptr, 7},
      {5, "5", "0", 5},
      {5, "5", "61", 5},
      {5, "5", "seven", 5},
      {5, "5", "", 5},
      {5, "5", "-3", 5},
      {5, "5", "4.5", 5},
      {5, "5", "99999999999", 5},
      {5, "5", " 12 ", 12},
      {5, "5", "60", 60},
      {5, "5", "01", 1},
      {70000, "60", nullptr, 60},   // low 16 bits 4,464
      {0x10007, "7", nullptr, 7},   // the high bits are not read
      {0, "1", nullptr, 1},
      {-3, "1", nullptr, 1},
      {0x8000, "1", nullptr, 1},    // -32,768 as a signed 16-bit number
      {0xFFFF, "1", nullptr, 1},    // -1
      {0x7FFF, "60", nullptr, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " typed " + (c.typed ? c.typed : "(nothing)"));
    Write(PatternRecord(c.stored));
    auto form = Open();
    EXPECT_STREQ(form->edtInterval->value(), c.shown);
    if (c.typed) form->edtInterval->value(c.typed);
    form->btnOK->do_callback();
    ASSERT_TRUE(form->Closed());
    const Bytes saved = test::ReadFile(Epc());
    EXPECT_EQ(IntervalOf(saved), c.saved);  // all four bytes
  }
}

TEST_F(SaverConfigTest, ArrowsStepWithinOneToSixtyFromTheTypedOrLastValidValue) {
  Write(PatternRecord(59));
  auto form = Open();
  TUpDown& ud = *form->udInterval;
  ud.Step(1);
  EXPECT_STREQ(form->edtInterval->value(), "60");
  ud.Step(1);  // no wrap
  EXPECT_STREQ(form->edtInterval->value(), "60");
  form->edtInterval->value("20");
  ud.Step(1);
  EXPECT_STREQ(form->edtInterval->value(), "21");
  form->edtInterval->value("abc");
  ud.Step(-1);
  EXPECT_STREQ(form->edtInterval->value(), "20");
  form->edtInterval->value("2");
  ud.Step(-1);
  ud.Step(-1);  // stops at 1
  EXPECT_STREQ(form->edtInterval->value(), "1");
  EXPECT_EQ(ud.Position(), 1);
}

TEST_F(SaverConfigTest, NoEffectCheckedShowsTheMessageAndLeavesTheFileThenOneCheckedSaves) {
  const TSaverSettings s = PatternRecord(7);
  Write(s);
  auto form = Open();
  for (int k = 1; k <= kEffectCount; ++k) Check(form->FindComponent("CheckBox" + std::to_string(k)), false);
  form->edtInterval->value("9");
  form->btnOK->do_callback();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "You didn't check any transition effect!");
  EXPECT_EQ(boxes.boxes[0].caption, "Oops!");
  EXPECT_EQ(boxes.boxes[0].icon, TMessageIcon::miNone);
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(s));

  Check(form->FindComponent("CheckBox17"), true);
  form->btnOK->do_callback();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(boxes.boxes.size(), 1u);
  const TSaverSettings saved = FromBytes(test::ReadFile(Epc()));
  EXPECT_EQ(IntervalOf(test::ReadFile(Epc())), 9);
  for (int k = 0; k < kEffectCount; ++k) EXPECT_EQ(saved.Effects[k], k == 16 ? 1 : 0) << k;
}

TEST_F(SaverConfigTest, CancelAndTheCloseBoxLeaveTheFileByteForByte) {
  for (const bool closeBox : {false, true}) {
    TSaverSettings s = PatternRecord(7);
    Write(s);
    auto form = Open();
    form->cboImageSize->value(0);
    form->edtInterval->value("44");
    form->rdoSeqNor->setonly();
    Check(form->FindComponent("CheckBox5"), true);
    if (closeBox)
      form->do_callback();  // the window's close request
    else
      form->btnCancel->do_callback();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(test::ReadFile(Epc()), ToBytes(s)) << (closeBox ? "close box" : "Cancel");
  }
}

TEST_F(SaverConfigTest, ShortAndLongFilesAreSavedAtTheRecordSize) {
  Bytes longFile = ToBytes(PatternRecord(7));
  longFile.resize(longFile.size() + 1000, 0xAB);
  test::WriteFile(Epc(), longFile);
  {
    auto form = Open();
    form->btnOK->do_callback();
  }
  Bytes saved = test::ReadFile(Epc());
  ASSERT_EQ(saved.size(), kSettingsSize);
  EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 75114, longFile.begin()));

  // 200 bytes: the rest of the record stays zero; the dialog's fields take
  // the design values' zero-record meanings.
  Bytes shortFile(longFile.begin(), longFile.begin() + 200);
  test::WriteFile(Epc(), shortFile);
  {
    auto form = Open();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_STREQ(form->edtInterval->value(), "1");
    Check(form->FindComponent("CheckBox3"), true);
    form->btnOK->do_callback();
  }
  saved = test::ReadFile(Epc());
  ASSERT_EQ(saved.size(), kSettingsSize);
  TSaverSettings expected = ZeroSettings();
  std::memcpy(&expected, shortFile.data(), shortFile.size());
  expected.Interval = 1;
  expected.Effects[2] = 1;
  EXPECT_EQ(saved, ToBytes(expected));
}

TEST_F(SaverConfigTest, MissingFileReportsTheErrorOpensWithDesignValuesAndSavesANewFile) {
  auto form = Open();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Cannot open file \"" + Epc() + "\". No such file or directory.");
  EXPECT_EQ(boxes.boxes[0].caption, "Show");
  EXPECT_EQ(boxes.boxes[0].icon, TMessageIcon::miError);
  EXPECT_EQ(form->FileName(), Epc());

  EXPECT_EQ(form->cboImageSize->value(), -1);
  EXPECT_STREQ(form->edtInterval->value(), "5");
  EXPECT_TRUE(form->rdoSeqNor->value());
  EXPECT_TRUE(form->rdoSoundOn->value());
  EXPECT_TRUE(form->pnlSound->active());
  for (int k = 1; k <= kEffectCount; ++k)
    EXPECT_FALSE(static_cast<Fl_Check_Button*>(form->FindComponent("CheckBox" + std::to_string(k)))->value());
  EXPECT_STREQ(form->edtA->value(), "");

  Check(form->FindComponent("CheckBox4"), true);
  form->btnOK->do_callback();
  EXPECT_TRUE(form->Closed());
  TSaverSettings expected = ZeroSettings();
  expected.Interval = 5;
  expected.Sequential = 1;
  expected.SoundOn = 1;
  expected.Effects[3] = 1;
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(expected));
}

// A settings file that is there but cannot be read must not be replaced by a
// record of zeros. (A chmod 000 file is no test here: root reads it anyway.)
TEST_F(SaverConfigTest, UnreadableExistingFileIsNotReplaced) {
  // Held under an exclusive lock by another open file: the load is refused as
  // "in use"; the lock is gone when OK is pressed, so only the dialog's own
  // refusal keeps the file.
  {
    const TSaverSettings s = PatternRecord(7);
    Write(s);
    const int fd = ::open(Epc().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto form = Open();
    ::close(fd);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.rfind("Cannot open file \"" + Epc() + "\".", 0), 0u) << boxes.boxes[0].text;
    Check(form->FindComponent("CheckBox1"), true);
    form->btnOK->do_callback();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[1].text.find("could not be read"), std::string::npos) << boxes.boxes[1].text;
    EXPECT_EQ(boxes.boxes[1].icon, TMessageIcon::miError);
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(test::ReadFile(Epc()), ToBytes(s));
  }
  // A folder in place of the file.
  boxes.boxes.clear();
  ASSERT_EQ(::unlink(Epc().c_str()), 0);
  ASSERT_EQ(::mkdir(Epc().c_str(), 0755), 0);
  auto form = Open();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  Check(form->FindComponent("CheckBox1"), true);
  form->btnOK->do_callback();
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_FALSE(form->Closed());
  struct stat st;
  ASSERT_EQ(::stat(Epc().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(SaverConfigTest, FailedSaveKeepsTheDialogOpenAndTheOldFileAndALaterOkSaves) {
  const TSaverSettings s = PatternRecord(7);
  Write(s);
  ASSERT_EQ(::chmod(Epc().c_str(), 0444), 0);  // read-only: refused even for root
  auto form = Open();
  form->edtInterval->value("12");
  form->btnOK->do_callback();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.rfind("Cannot create file \"" + Epc() + "\". ", 0), 0u) << boxes.boxes[0].text;
  EXPECT_EQ(boxes.boxes[0].text.back(), '.');
  EXPECT_EQ(boxes.boxes[0].caption, "Show");
  EXPECT_EQ(boxes.boxes[0].icon, TMessageIcon::miError);
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(test::ReadFile(Epc()), ToBytes(s));
  EXPECT_STREQ(form->edtInterval->value(), "12");

  ASSERT_EQ(::chmod(Epc().c_str(), 0644), 0);
  form->btnOK->do_callback();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(IntervalOf(test::ReadFile(Epc())), 12);
}

// Positions within the parent, as the form lays them out.
TEST_F(SaverConfigTest, ControlsSitAtTheirPlacesInTheirParents) {
  test::WriteFile(Epc(), "x");
  auto form = Open();
  struct Place {
    const char* name;
    const char* parent;  // nullptr: the form
    int x, y, w, h;
  } places[] = {
      {"Panel3", nullptr, 8, 16, 621, 45},      {"Label4", "Panel3", 336, 16, 49, 15},
      {"Label10", "Panel3", 48, 16, 61, 15},    {"Label11", "Panel3", 440, 16, 50, 15},
      {"udInterval", "Panel3", 421, 12, 15, 23}, {"edtInterval", "Panel3", 392, 12, 29, 23},
      {"cboImageSize", "Panel3", 120, 13, 149, 23}, {"Panel11", nullptr, 20, 8, 161, 17},
      {"Panel4", nullptr, 8, 76, 301, 45},      {"rdoSeqNor", "Panel4", 48, 16, 113, 17},
      {"rdoSeqRnd", "Panel4", 168, 16, 113, 17}, {"Panel12", nullptr, 20, 68, 277, 17},
      {"Panel2", nullptr, 8, 128, 621, 105},    {"pnlSound", nullptr, 312, 76, 317, 45},
      {"rdoSoundOn", "pnlSound", 52, 16, 65, 17}, {"rdoSoundOff", "pnlSound", 168, 16, 73, 17},
      {"Panel6", nullptr, 324, 68, 293, 17},    {"Panel1", nullptr, 8, 240, 621, 97},
      {"Label2", "Panel1", 80, 12, 23, 15},     {"Label3", "Panel1", 16, 40, 88, 15},
      {"Label5", "Panel1", 52, 68, 54, 15},     {"edtA", "Panel1", 112, 8, 501, 23},
      {"edtB", "Panel1", 112, 36, 501, 23},     {"edtC", "Panel1", 112, 64, 501, 23},
      {"btnOK", nullptr, 472, 344, 75, 25},     {"btnCancel", nullptr, 552, 344, 75, 25},
      {"CheckBox1", "Panel2", 8, 8, 97, 17},    {"CheckBox6", "Panel2", 132, 32, 109, 17},
      {"CheckBox8", "Panel2", 132, 80, 117, 17}, {"CheckBox15", "Panel2", 380, 56, 105, 17},
      {"CheckBox16", "Panel2", 380, 80, 105, 17}, {"CheckBox20", "Panel2", 508, 80, 97, 17},
  };
  EXPECT_EQ(form->w(), 636);
  EXPECT_EQ(form->h(), 374);
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    Fl_Widget* w = form->FindComponent(p.name);
    ASSERT_NE(w, nullptr);
    Fl_Widget* parent = p.parent ? form->FindComponent(p.parent) : form.get();
    ASSERT_EQ(w->parent(), parent);
    const int px = p.parent ? parent->x() : 0, py = p.parent ? parent->y() : 0;
    EXPECT_EQ(w->x() - px, p.x);
    EXPECT_EQ(w->y() - py, p.y);
    EXPECT_EQ(w->w(), p.w);
    EXPECT_EQ(w->h(), p.h);
  }
  const char* const captions[kEffectCount] = {
      "Slide Left",   "Slide Right",   "Slide Up",      "Slide Down",     "Bias Left Up",
      "Bias Left Down", "Bias Right Up", "Bias Right Down", "Wipe Left",  "Wipe Right",
      "Wipe Up",      "Wipe Down",     "Zoom In",       "Zoom Out",       "Window Open",
      "Window Close", "Random Horiz",  "Random Verti",  "Blind Horiz",    "Blind Verti",
  };
  for (int k = 1; k <= kEffectCount; ++k) {
    Fl_Widget* box = form->FindComponent("CheckBox" + std::to_string(k));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->label(), captions[k - 1]);
    EXPECT_EQ(form->Panel2->find(box), k - 1);  // tab order k - 1
  }
}

TEST(ErrorReport, FullStopIsAppendedWhenTheLastCharacterSortsAfterIt) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Range check error", "Range check error."},
      {"JPEG error #42", "JPEG error #42."},
      {"Done.", "Done."},
      {"Really!", "Really!"},          // '!' sorts before '.'
      {"quoted \"x\"", "quoted \"x\""},
      {"(note)", "(note)"},
      {"a/", "a/."},                   // '/' sorts after '.'
      {"caf\xC3\xA9", "caf\xC3\xA9."},  // a byte above 127
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorReportText(c.message), c.shown) << c.message;
}

TEST(ErrorReport, CaptionIsTheProgramsDisplayNameWithoutItsExtension) {
  SetExeName("/shows/Sunset.scr");
  EXPECT_EQ(ApplicationTitle(), "Sunset");
  SetExeName("/shows/Sea.Sunset.scr");
  EXPECT_EQ(ApplicationTitle(), "Sea.Sunset");
  TRecordedBoxes boxes;
  ShowException(boxes, Exception("Bitmap image is not valid"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Bitmap image is not valid.");
  EXPECT_EQ(boxes.boxes[0].caption, "Sea.Sunset");
  EXPECT_EQ(boxes.boxes[0].icon, TMessageIcon::miError);
}

}  // namespace
}  // namespace show
