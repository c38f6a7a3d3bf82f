// The settings dialog's FLTK form: the cases both forms share, driven
// through FLTK's widgets, and the load refused under a lock. The form is built
// but never shown, with no display at all, and its message boxes are recorded.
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
#include "platform/fltk/Controls.h"
#include "showsaver/settings/CaSaverConfigs.h"
#include "showsaver/settings/ErrorReport.h"
#include "tests/settings/RecordedBoxes.h"
#include "tests/settings/SaverConfigFormCases.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using test::Bytes;
using test::FromBytes;
using test::PatternRecord;
using test::ToBytes;
using test::TPlace;
using test::TRecordedBoxes;

// The FLTK form for the shared cases.
class TFltkForm {
 public:
  explicit TFltkForm(TMessageBoxes& boxes) : form_(boxes) {}

  static void Prepare() { ::unsetenv("DISPLAY"); }  // the form must not need a display until it is shown
  static void SetReadOnly(const std::string& path, bool readOnly) {
    ASSERT_EQ(::chmod(path.c_str(), readOnly ? 0444 : 0644), 0);
  }
  static constexpr const char* kMissingFileReason = "No such file or directory.";

  bool Closed() const { return form_.Closed(); }
  std::string FileName() const { return form_.FileName(); }
  int ImageSize() const { return form_.cboImageSize->value(); }
  void SelectImageSize(int index) { form_.cboImageSize->value(index); }
  std::string IntervalText() const { return form_.edtInterval->value(); }
  void TypeInterval(const std::string& text) { form_.edtInterval->value(text.c_str()); }
  void Arrow(int delta) { form_.udInterval->Step(delta); }
  int Position() { return form_.udInterval->Position(); }
  bool Checked(const std::string& name) const { return static_cast<Fl_Button*>(Find(name))->value() != 0; }
  void SetChecked(const std::string& name, bool on) {
    if (auto* radio = dynamic_cast<Fl_Round_Button*>(Find(name)); radio && radio->type() == FL_RADIO_BUTTON) {
      if (on) radio->setonly();
    } else {
      static_cast<Fl_Button*>(Find(name))->value(on);
    }
  }
  bool TakesInput(const std::string& name) const { return Find(name)->active_r(); }
  bool Visible(const std::string& name) const { return Find(name)->visible(); }
  bool ReadOnly(const std::string& name) const { return static_cast<Fl_Input*>(Find(name))->readonly(); }
  std::string Text(const std::string& name) const { return static_cast<Fl_Input*>(Find(name))->value(); }
  void OK() { form_.btnOK->do_callback(); }
  void Cancel() { form_.btnCancel->do_callback(); }
  void CloseBox() { form_.do_callback(); }  // the window's close request
  bool WindowGone() const { return !form_.visible(); }

  int ClientWidth() const { return form_.w(); }
  int ClientHeight() const { return form_.h(); }
  bool Exists(const std::string& name) const { return form_.FindComponent(name) != nullptr; }
  std::string Parent(const std::string& name) const {
    const Fl_Group* parent = Find(name)->parent();
    if (parent == &form_) return "";
    for (const TControlDesign& d : ConfigControls())
      if (form_.FindComponent(d.Name) == parent) return d.Name;
    return "(another group)";
  }
  // FLTK places controls in window coordinates.
  TPlace Place(const std::string& name) const {
    const Fl_Widget* w = Find(name);
    const Fl_Group* parent = w->parent();
    const int px = parent == &form_ ? 0 : parent->x(), py = parent == &form_ ? 0 : parent->y();
    return {w->x() - px, w->y() - py, w->w(), w->h()};
  }
  TPlace TextSize(const std::string&) const { return {0, 0, 0, 0}; }  // labels keep their size
  bool SystemSetsHeight(const std::string&) const { return false; }
  std::string Caption(const std::string& name) const {
    const char* label = Find(name)->label();
    return label ? label : "";
  }
  int ChildIndex(const std::string& name) const { return Find(name)->parent()->find(Find(name)); }

  TCaSaverConfig& Form() { return form_; }

 private:
  Fl_Widget* Find(const std::string& name) const {
    Fl_Widget* w = form_.FindComponent(name);
    if (!w) throw std::runtime_error("no control " + name);
    return w;
  }
  TCaSaverConfig form_;
};

}  // namespace

namespace test {
INSTANTIATE_TYPED_TEST_SUITE_P(Fltk, SaverConfigFormTest, ::testing::Types<TFltkForm>);
}  // namespace test

namespace {

class SaverConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TFltkForm::Prepare();
    SetExeName(dir.File("Show.scr").c_str());
  }
  std::string Epc() const { return dir.File("Show.epc"); }
  void Write(const TSaverSettings& s) { test::WriteFile(Epc(), ToBytes(s)); }
  std::unique_ptr<TCaSaverConfig> Open() { return std::make_unique<TCaSaverConfig>(boxes); }
  static void Check(Fl_Widget* w, bool on) { static_cast<Fl_Check_Button*>(w)->value(on); }

  test::TempDir dir;
  TRecordedBoxes boxes;
};

// A settings file that is there but cannot be read must not be replaced by a
// record of zeros. (A chmod 000 file is no test here: root reads it anyway;
// a folder in its place is one of the shared cases.)
TEST_F(SaverConfigTest, AFileLockedWhenTheDialogOpensIsNotReplaced) {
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
