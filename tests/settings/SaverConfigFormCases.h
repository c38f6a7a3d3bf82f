// The settings dialog's behaviour, the same on both forms: every control
// where the form's table puts it, what the controls show of the settings
// file, the interval box, and what OK, Cancel and the close box do with the
// file. Each form's test program includes this once and instantiates the
// cases with its driver D, which opens the form on the given message boxes
// and works its controls through the toolkit:
//
//   explicit D(TMessageBoxes& boxes);        // builds the form, FormCreate runs
//   static void Prepare();                   // before each case
//   static void SetReadOnly(const std::string& path, bool readOnly);
//   static const char* const kMissingFileReason;  // the error text's reason, or nullptr
//   bool Closed(); std::string FileName();
//   int ImageSize(); void SelectImageSize(int index);
//   std::string IntervalText(); void TypeInterval(const std::string& text);
//   int Position();                          // the up-down's, after taking valid typed text
//   void Arrow(int delta);                   // one press on the up-down's arrow
//   bool Checked(const std::string& name); void SetChecked(const std::string& name, bool on);
//   bool TakesInput(const std::string& name); bool Visible(const std::string& name);
//   bool ReadOnly(const std::string& name);
//   std::string Text(const std::string& name);  // a text box's text, UTF-8
//   void OK(); void Cancel(); void CloseBox();
//   bool WindowGone();                       // the dialog's window is off the screen
//   int ClientWidth(); int ClientHeight();
//   bool Exists(const std::string& name);
//   std::string Parent(const std::string& name);  // "" for the form
//   TPlace Place(const std::string& name);        // within the parent
//   TPlace TextSize(const std::string& name);     // a label's text in the dialog font, or 0 x 0
//   bool SystemSetsHeight(const std::string& name);  // the toolkit's height, not the table's
//   std::string Caption(const std::string& name);
//   int ChildIndex(const std::string& name);      // among its parent's controls, in focus order
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/settings/SaverConfigForm.h"
#include "showsaver/settings/SaverConfigRules.h"
#include "tests/settings/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

namespace show::test {

struct TPlace {
  int x, y, w, h;
};

using Bytes = std::vector<unsigned char>;

// A record whose every byte carries something (so that a byte the dialog
// must not touch shows when it changes), with the flags the dialog owns set
// to values other than 0 and 1 where they are true.
inline TSaverSettings PatternRecord(int32_t interval) {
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

inline Bytes ToBytes(const TSaverSettings& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(&s);
  return Bytes(p, p + sizeof s);
}

inline TSaverSettings FromBytes(const Bytes& b) {
  TSaverSettings s = ZeroSettings();
  std::memcpy(&s, b.data(), std::min(b.size(), sizeof s));
  return s;
}

// Interval of a saved file (copied out: the packed field is misaligned).
inline int32_t IntervalOf(const Bytes& b) {
  const int32_t v = FromBytes(b).Interval;
  return v;
}

inline std::string EffectBox(int k) { return "CheckBox" + std::to_string(k); }

template <class D>
class SaverConfigFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D::Prepare();
    SetExeName(dir.File("Show.scr").c_str());
  }
  std::string Epc() const { return dir.File("Show.epc"); }
  void Write(const TSaverSettings& s) { WriteFile(Epc(), ToBytes(s)); }
  std::unique_ptr<D> Open() { return std::make_unique<D>(boxes); }

  TempDir dir;
  TRecordedBoxes boxes;
};

TYPED_TEST_SUITE_P(SaverConfigFormTest);

// Every control of the table, in its parent, at its place and with its
// caption; a label grows to its text where the system's font is wider. The
// controls that take the focus come in each parent in their tab order, the
// order in which the toolkit moves the focus.
TYPED_TEST_P(SaverConfigFormTest, EveryControlSitsWhereTheTablePutsIt) {
  WriteFile(this->Epc(), "x");
  auto form = this->Open();
  EXPECT_EQ(form->ClientWidth(), 636);
  EXPECT_EQ(form->ClientHeight(), 374);
  std::map<std::string, std::vector<const TControlDesign*>> focusable;  // by parent
  for (const TControlDesign& d : ConfigControls()) {
    SCOPED_TRACE(d.Name);
    ASSERT_TRUE(form->Exists(d.Name));
    EXPECT_EQ(form->Parent(d.Name), d.Parent ? d.Parent : "");
    const TPlace p = form->Place(d.Name), text = form->TextSize(d.Name);
    EXPECT_EQ(p.x, d.Left);
    EXPECT_EQ(p.y, d.Top);
    EXPECT_EQ(p.w, std::max(d.Width, text.w));
    if (!form->SystemSetsHeight(d.Name)) {
      EXPECT_EQ(p.h, std::max(d.Height, text.h));
    }
    if (d.Kind != TControlKind::ckEdit && d.Kind != TControlKind::ckDropDownList && d.Kind != TControlKind::ckUpDown) {
      EXPECT_EQ(form->Caption(d.Name), d.Caption);
    }
    if (d.TakesFocus()) focusable[d.Parent ? d.Parent : ""].push_back(&d);
  }
  for (auto& [parent, controls] : focusable) {
    std::sort(controls.begin(), controls.end(),
              [](const TControlDesign* a, const TControlDesign* b) { return a->TabOrder < b->TabOrder; });
    for (size_t i = 1; i < controls.size(); ++i)
      EXPECT_LT(form->ChildIndex(controls[i - 1]->Name), form->ChildIndex(controls[i]->Name))
          << controls[i - 1]->Name << " before " << controls[i]->Name;
  }
  EXPECT_TRUE(form->ReadOnly("edtA"));
  EXPECT_TRUE(form->ReadOnly("edtC"));
  EXPECT_FALSE(form->ReadOnly("edtInterval"));
}

TYPED_TEST_P(SaverConfigFormTest, ControlsShowTheRecord) {
  TSaverSettings s = PatternRecord(7);
  std::memset(s.Url, 'u', sizeof s.Url);  // no NUL: all 256 characters
  std::memset(s.Company, 0, sizeof s.Company);
  std::strcpy(s.Company, "Caf\xE9 & Co");  // Windows-1252 e acute
  std::memset(s.Copyright, 0, sizeof s.Copyright);
  this->Write(s);
  auto form = this->Open();
  EXPECT_TRUE(this->boxes.boxes.empty());
  EXPECT_EQ(form->FileName(), this->Epc());
  EXPECT_EQ(form->ImageSize(), 1);
  EXPECT_EQ(form->IntervalText(), "7");
  EXPECT_EQ(form->Position(), 7);
  EXPECT_FALSE(form->Checked("rdoSeqNor"));
  EXPECT_TRUE(form->Checked("rdoSeqRnd"));
  EXPECT_TRUE(form->TakesInput("pnlSound"));
  EXPECT_TRUE(form->TakesInput("rdoSoundOn"));
  EXPECT_TRUE(form->Checked("rdoSoundOn"));
  EXPECT_FALSE(form->Checked("rdoSoundOff"));
  for (int k = 1; k <= kEffectCount; ++k) EXPECT_EQ(form->Checked(EffectBox(k)), (k - 1) % 3 == 0) << k;
  EXPECT_EQ(form->Text("edtA"), std::string(256, 'u'));
  EXPECT_EQ(form->Text("edtB"), "Caf\xC3\xA9 & Co");
  EXPECT_EQ(form->Text("edtC"), "");
}

TYPED_TEST_P(SaverConfigFormTest, ZeroFlagsShowTheOtherChoicesAndHasSoundFalseDisablesTheSoundPanel) {
  TSaverSettings s = PatternRecord(30);
  s.FitToScreen = 0;
  s.Sequential = 1;
  s.HasSound = 0;
  s.SoundOn = 1;
  this->Write(s);
  auto form = this->Open();
  EXPECT_EQ(form->ImageSize(), 0);
  EXPECT_TRUE(form->Checked("rdoSeqNor"));
  EXPECT_FALSE(form->Checked("rdoSeqRnd"));
  for (const char* name : {"pnlSound", "rdoSoundOn", "rdoSoundOff"}) {
    EXPECT_FALSE(form->TakesInput(name)) << name;
    EXPECT_TRUE(form->Visible(name)) << name;
  }
  EXPECT_TRUE(form->Checked("rdoSoundOn"));
  // OK stores SoundOn unchanged.
  form->OK();
  EXPECT_EQ(FromBytes(ReadFile(this->Epc())).SoundOn, 1);
  EXPECT_EQ(FromBytes(ReadFile(this->Epc())).HasSound, 0);
}

TYPED_TEST_P(SaverConfigFormTest, OkWithoutChangesRewritesTheSameBytesWithNormalisedFlags) {
  const TSaverSettings s = PatternRecord(7);
  this->Write(s);
  auto form = this->Open();
  form->OK();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(this->boxes.boxes.empty());

  TSaverSettings expected = s;
  expected.FitToScreen = 1;
  expected.SoundOn = 1;
  for (auto& e : expected.Effects) e = e ? 1 : 0;
  EXPECT_EQ(ReadFile(this->Epc()), ToBytes(expected));
}

TYPED_TEST_P(SaverConfigFormTest, OkStoresTheChangedControlsAndNothingElse) {
  const TSaverSettings s = PatternRecord(7);
  this->Write(s);
  auto form = this->Open();
  form->SelectImageSize(0);
  form->TypeInterval("33");
  form->SetChecked("rdoSeqNor", true);
  form->SetChecked("rdoSoundOff", true);
  form->SetChecked("CheckBox1", false);
  form->SetChecked("CheckBox2", true);
  form->SetChecked("CheckBox20", true);
  form->OK();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(this->boxes.boxes.empty());

  TSaverSettings expected = s;
  expected.FitToScreen = 0;
  expected.Interval = 33;
  expected.Sequential = 1;
  expected.SoundOn = 0;
  for (int k = 0; k < kEffectCount; ++k) expected.Effects[k] = k % 3 == 0 ? 1 : 0;
  expected.Effects[0] = 0;
  expected.Effects[1] = 1;
  expected.Effects[19] = 1;
  EXPECT_EQ(ReadFile(this->Epc()), ToBytes(expected));
}

// What the interval box shows for a stored Interval, and what OK stores after
// text was typed into it and the up-down's arrows were pressed.
TYPED_TEST_P(SaverConfigFormTest, IntervalShowsTheLow16BitsClampedAndStoresTheLastValidPosition) {
  struct Case {
    int32_t stored;
    const char* shown;
    const char* typed;  // nullptr: nothing typed
    int arrows;         // presses: + up, - down
    int32_t saved;
  } cases[] = {
      {7, "7", nullptr, 0, 7},
      {5, "5", "0", 0, 5},
      {5, "5", "61", 0, 5},
      {5, "5", "seven", 0, 5},
      {5, "5", "", 0, 5},
      {5, "5", "-3", 0, 5},
      {5, "5", "4.5", 0, 5},
      {5, "5", "99999999999", 0, 5},
      {5, "5", " 12 ", 0, 12},
      {5, "5", "60", 0, 60},
      {5, "5", "01", 0, 1},
      {70000, "60", nullptr, 0, 60},  // low 16 bits 4,464
      {0x10007, "7", nullptr, 0, 7},  // the high bits are not read
      {0, "1", nullptr, 0, 1},
      {-3, "1", nullptr, 0, 1},
      {0x8000, "1", nullptr, 0, 1},  // -32,768 as a signed 16-bit number
      {0xFFFF, "1", nullptr, 0, 1},  // -1
      {0x7FFF, "60", nullptr, 0, 60},
      // The arrows step from the typed or the last valid value and stop at
      // the ends.
      {59, "59", nullptr, 2, 60},
      {7, "7", "60", 3, 60},
      {7, "7", "2", -5, 1},
      {7, "7", "abc", 1, 8},
      {7, "7", "30", -1, 29},
      {7, "7", "20", 1, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " typed " + (c.typed ? c.typed : "(nothing)") + " arrows " +
                 std::to_string(c.arrows));
    this->Write(PatternRecord(c.stored));
    auto form = this->Open();
    EXPECT_EQ(form->IntervalText(), c.shown);
    if (c.typed) form->TypeInterval(c.typed);
    for (int i = 0; i < std::abs(c.arrows); ++i) form->Arrow(c.arrows > 0 ? 1 : -1);
    if (c.arrows) {
      EXPECT_EQ(form->IntervalText(), std::to_string(c.saved));
      EXPECT_EQ(form->Position(), c.saved);
    }
    form->OK();
    ASSERT_TRUE(form->Closed());
    EXPECT_EQ(IntervalOf(ReadFile(this->Epc())), c.saved);  // all four bytes
  }
}

TYPED_TEST_P(SaverConfigFormTest, NoEffectCheckedShowsTheMessageAndLeavesTheFileThenOneCheckedSaves) {
  const TSaverSettings s = PatternRecord(7);
  this->Write(s);
  auto form = this->Open();
  for (int k = 1; k <= kEffectCount; ++k) form->SetChecked(EffectBox(k), false);
  form->TypeInterval("9");
  form->OK();
  const auto& boxes = this->boxes.boxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "You didn't check any transition effect!");
  EXPECT_EQ(boxes[0].caption, "Oops!");
  EXPECT_EQ(boxes[0].icon, TMessageIcon::miNone);
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(ReadFile(this->Epc()), ToBytes(s));

  form->SetChecked("CheckBox17", true);
  form->OK();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(boxes.size(), 1u);
  const Bytes saved = ReadFile(this->Epc());
  EXPECT_EQ(IntervalOf(saved), 9);
  for (int k = 0; k < kEffectCount; ++k) EXPECT_EQ(FromBytes(saved).Effects[k], k == 16 ? 1 : 0) << k;
}

TYPED_TEST_P(SaverConfigFormTest, CancelAndTheCloseBoxLeaveTheFileByteForByte) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    const TSaverSettings s = PatternRecord(7);
    this->Write(s);
    auto form = this->Open();
    form->SelectImageSize(0);
    form->TypeInterval("44");
    form->SetChecked("rdoSeqNor", true);
    form->SetChecked("CheckBox5", true);
    if (closeBox)
      form->CloseBox();
    else
      form->Cancel();
    EXPECT_TRUE(form->Closed());
    EXPECT_TRUE(form->WindowGone());
    EXPECT_EQ(ReadFile(this->Epc()), ToBytes(s));
  }
}

TYPED_TEST_P(SaverConfigFormTest, ShortAndLongFilesAreSavedAtTheRecordSize) {
  const TSaverSettings record = PatternRecord(7);
  Bytes longFile(sizeof record + 1000, 0xAB);  // the record, then 1000 bytes more
  std::memcpy(longFile.data(), &record, sizeof record);
  WriteFile(this->Epc(), longFile);
  {
    auto form = this->Open();
    form->OK();
  }
  Bytes saved = ReadFile(this->Epc());
  ASSERT_EQ(saved.size(), kSettingsSize);
  EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 75114, longFile.begin()));

  // 200 bytes: the rest of the record stays zero; the dialog's fields take
  // the design values' zero-record meanings.
  const Bytes shortFile(longFile.begin(), longFile.begin() + 200);
  WriteFile(this->Epc(), shortFile);
  {
    auto form = this->Open();
    EXPECT_TRUE(this->boxes.boxes.empty());
    EXPECT_EQ(form->IntervalText(), "1");
    form->SetChecked("CheckBox3", true);
    form->OK();
  }
  saved = ReadFile(this->Epc());
  ASSERT_EQ(saved.size(), kSettingsSize);
  TSaverSettings expected = ZeroSettings();
  std::memcpy(&expected, shortFile.data(), shortFile.size());
  expected.Interval = 1;
  expected.Effects[2] = 1;
  EXPECT_EQ(saved, ToBytes(expected));
}

TYPED_TEST_P(SaverConfigFormTest, MissingFileReportsTheErrorOpensWithDesignValuesAndSavesANewFile) {
  auto form = this->Open();
  const auto& boxes = this->boxes.boxes;
  ASSERT_EQ(boxes.size(), 1u);
  const std::string start = "Cannot open file \"" + this->Epc() + "\". ";
  EXPECT_EQ(boxes[0].text.rfind(start, 0), 0u) << boxes[0].text;
  if (TypeParam::kMissingFileReason) {
    EXPECT_EQ(boxes[0].text, start + TypeParam::kMissingFileReason);
  }
  EXPECT_EQ(boxes[0].caption, "Show");
  EXPECT_EQ(boxes[0].icon, TMessageIcon::miError);
  EXPECT_EQ(form->FileName(), this->Epc());

  EXPECT_EQ(form->ImageSize(), -1);
  EXPECT_EQ(form->IntervalText(), "5");
  EXPECT_TRUE(form->Checked("rdoSeqNor"));
  EXPECT_TRUE(form->Checked("rdoSoundOn"));
  EXPECT_TRUE(form->TakesInput("pnlSound"));
  for (int k = 1; k <= kEffectCount; ++k) EXPECT_FALSE(form->Checked(EffectBox(k))) << k;
  EXPECT_EQ(form->Text("edtA"), "");

  form->SetChecked("CheckBox4", true);
  form->OK();
  EXPECT_TRUE(form->Closed());
  TSaverSettings expected = ZeroSettings();
  expected.Interval = 5;
  expected.Sequential = 1;
  expected.SoundOn = 1;
  expected.Effects[3] = 1;
  EXPECT_EQ(ReadFile(this->Epc()), ToBytes(expected));
}

// A settings file that is there but cannot be read must not be replaced by a
// record of zeros: here a folder in its place.
TYPED_TEST_P(SaverConfigFormTest, AFolderInPlaceOfTheFileIsNotReplaced) {
  std::filesystem::create_directory(this->Epc());
  auto form = this->Open();
  const auto& boxes = this->boxes.boxes;
  ASSERT_EQ(boxes.size(), 1u);
  form->SetChecked("CheckBox1", true);
  form->OK();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("could not be read"), std::string::npos) << boxes[1].text;
  EXPECT_EQ(boxes[1].icon, TMessageIcon::miError);
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(std::filesystem::is_directory(this->Epc()));
}

TYPED_TEST_P(SaverConfigFormTest, FailedSaveKeepsTheDialogOpenAndTheOldFileAndALaterOkSaves) {
  const TSaverSettings s = PatternRecord(7);
  this->Write(s);
  TypeParam::SetReadOnly(this->Epc(), true);  // refused even for root
  auto form = this->Open();
  form->TypeInterval("12");
  form->OK();
  const auto& boxes = this->boxes.boxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Cannot create file \"" + this->Epc() + "\". ", 0), 0u) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.back(), '.');
  EXPECT_EQ(boxes[0].caption, "Show");
  EXPECT_EQ(boxes[0].icon, TMessageIcon::miError);
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(ReadFile(this->Epc()), ToBytes(s));
  EXPECT_EQ(form->IntervalText(), "12");

  TypeParam::SetReadOnly(this->Epc(), false);
  form->OK();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(IntervalOf(ReadFile(this->Epc())), 12);
}

REGISTER_TYPED_TEST_SUITE_P(SaverConfigFormTest, EveryControlSitsWhereTheTablePutsIt, ControlsShowTheRecord,
                            ZeroFlagsShowTheOtherChoicesAndHasSoundFalseDisablesTheSoundPanel,
                            OkWithoutChangesRewritesTheSameBytesWithNormalisedFlags,
                            OkStoresTheChangedControlsAndNothingElse,
                            IntervalShowsTheLow16BitsClampedAndStoresTheLastValidPosition,
                            NoEffectCheckedShowsTheMessageAndLeavesTheFileThenOneCheckedSaves,
                            CancelAndTheCloseBoxLeaveTheFileByteForByte, ShortAndLongFilesAreSavedAtTheRecordSize,
                            MissingFileReportsTheErrorOpensWithDesignValuesAndSavesANewFile,
                            AFolderInPlaceOfTheFileIsNotReplaced,
                            FailedSaveKeepsTheDialogOpenAndTheOldFileAndALaterOkSaves);

}  // namespace show::test
