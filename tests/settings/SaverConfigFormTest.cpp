// The settings dialog's table of controls, which both forms build from: the
// controls as the dialog is designed, their tab order, and the rules the
// builders rely on (parents before their controls, everything inside its
// parent, tab order the same as creation order).
#include "showsaver/settings/SaverConfigForm.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace show {
namespace {

using enum TControlKind;

struct TRow {
  const char* name;
  TControlKind kind;
  const char* parent;  // "" for the form
  int x, y, w, h;
  const char* caption;
  int tabOrder;  // -1: none
};

// The dialog as designed, in creation order; the effect check boxes come
// between Panel2 and pnlSound.
const TRow kDesign[] = {
    {"Panel3", ckPanel, "", 8, 16, 621, 45, "", 1},
    {"Label4", ckLabel, "Panel3", 336, 16, 49, 15, "Intervals", -1},
    {"Label10", ckLabel, "Panel3", 48, 16, 61, 15, "Image size", -1},
    {"Label11", ckLabel, "Panel3", 440, 16, 50, 15, "Seconds", -1},
    {"udInterval", ckUpDown, "Panel3", 421, 12, 15, 23, "", 0},
    {"edtInterval", ckEdit, "Panel3", 392, 12, 29, 23, "", 1},
    {"cboImageSize", ckDropDownList, "Panel3", 120, 13, 149, 23, "", 2},
    {"Panel11", ckPanel, "", 20, 8, 161, 17, "Size && Intervals", 0},
    {"Panel4", ckPanel, "", 8, 76, 301, 45, "", 2},
    {"rdoSeqNor", ckRadioButton, "Panel4", 48, 16, 113, 17, "Normalize", 0},
    {"rdoSeqRnd", ckRadioButton, "Panel4", 168, 16, 113, 17, "Randomize", 1},
    {"Panel12", ckPanel, "", 20, 68, 277, 17, "Sequence (Check order to your screen saver.)", 3},
    {"Panel2", ckPanel, "", 8, 128, 621, 105, "", 4},
    {"pnlSound", ckPanel, "", 312, 76, 317, 45, "", 5},
    {"rdoSoundOn", ckRadioButton, "pnlSound", 52, 16, 65, 17, "On", 0},
    {"rdoSoundOff", ckRadioButton, "pnlSound", 168, 16, 73, 17, "Off", 1},
    {"Panel6", ckPanel, "", 324, 68, 293, 17, "Sound (Check sound on/off to your screen saver.)", 6},
    {"Panel1", ckPanel, "", 8, 240, 621, 97, "", 7},
    {"Label2", ckLabel, "Panel1", 80, 12, 23, 15, "URL", -1},
    {"Label3", ckLabel, "Panel1", 16, 40, 88, 15, "Company name", -1},
    {"Label5", ckLabel, "Panel1", 52, 68, 54, 15, "Copyright", -1},
    {"edtA", ckEdit, "Panel1", 112, 8, 501, 23, "", 0},
    {"edtB", ckEdit, "Panel1", 112, 36, 501, 23, "", 1},
    {"edtC", ckEdit, "Panel1", 112, 64, 501, 23, "", 2},
    {"btnOK", ckPushButton, "", 472, 344, 75, 25, "&OK", 8},
    {"btnCancel", ckPushButton, "", 552, 344, 75, 25, "&Cancel", 9},
};

const char* const kEffectCaptions[] = {
    "Slide Left",   "Slide Right",  "Slide Up",      "Slide Down",     "Bias Left Up",
    "Bias Left Down", "Bias Right Up", "Bias Right Down", "Wipe Left",   "Wipe Right",
    "Wipe Up",      "Wipe Down",    "Zoom In",       "Zoom Out",       "Window Open",
    "Window Close", "Random Horiz", "Random Verti",  "Blind Horiz",    "Blind Verti",
};

// CheckBox k: column (k - 1) div 4, row (k - 1) mod 4, 97 wide but for four.
std::vector<TRow> DesignRows() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int k = 1; k <= 20; ++k) n.push_back("CheckBox" + std::to_string(k));
    return n;
  }();
  const int columns[] = {8, 132, 256, 380, 508}, rows[] = {8, 32, 56, 80};
  const std::map<int, int> widths = {{6, 109}, {8, 117}, {15, 105}, {16, 105}};
  std::vector<TRow> design;
  for (const TRow& r : kDesign) {
    if (std::string(r.name) == "pnlSound") {
      for (int k = 1; k <= 20; ++k)
        design.push_back({names[k - 1].c_str(), ckCheckBox, "Panel2", columns[(k - 1) / 4], rows[(k - 1) % 4],
                          widths.contains(k) ? widths.at(k) : 97, 17, kEffectCaptions[k - 1], k - 1});
    }
    design.push_back(r);
  }
  return design;
}

TEST(SaverConfigForm, TheTableHoldsTheControlsAsDesignedInCreationOrder) {
  const std::vector<TRow> design = DesignRows();
  const auto controls = ConfigControls();
  ASSERT_EQ(controls.size(), design.size());
  for (size_t i = 0; i < design.size(); ++i) {
    const TRow& r = design[i];
    const TControlDesign& c = controls[i];
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(c.Name, r.name);
    EXPECT_EQ(c.Kind, r.kind);
    EXPECT_STREQ(c.Parent ? c.Parent : "", r.parent);
    EXPECT_EQ(c.Left, r.x);
    EXPECT_EQ(c.Top, r.y);
    EXPECT_EQ(c.Width, r.w);
    EXPECT_EQ(c.Height, r.h);
    EXPECT_STREQ(c.Caption, r.caption);
    EXPECT_EQ(c.TabOrder, r.tabOrder);
    EXPECT_EQ(FindControlDesign(r.name), &c);
  }
  EXPECT_EQ(FindControlDesign("CheckBox21"), nullptr);
  EXPECT_STREQ(FindControlDesign("udInterval")->Buddy, "edtInterval");
  for (const char* name : {"edtA", "edtB", "edtC"}) EXPECT_EQ(FindControlDesign(name)->Options, coReadOnly) << name;
  EXPECT_EQ(FindControlDesign("edtInterval")->Options, coNone);
  EXPECT_EQ(FindControlDesign("btnOK")->Options, coDefault);
  EXPECT_EQ(FindControlDesign("btnCancel")->Options, coCancel);
}

// Both toolkits move the focus in creation order, so the table's tab order
// must agree with it.
TEST(SaverConfigForm, TabGoesThroughTheFocusableControlsInTabOrderWhichIsTheCreationOrder) {
  const std::vector<std::string> expected = {
      "edtInterval", "cboImageSize", "rdoSeqNor",  "rdoSeqRnd",  "CheckBox1",  "CheckBox2",   "CheckBox3",
      "CheckBox4",   "CheckBox5",    "CheckBox6",  "CheckBox7",  "CheckBox8",  "CheckBox9",   "CheckBox10",
      "CheckBox11",  "CheckBox12",   "CheckBox13", "CheckBox14", "CheckBox15", "CheckBox16",  "CheckBox17",
      "CheckBox18",  "CheckBox19",   "CheckBox20", "rdoSoundOn", "rdoSoundOff", "edtA",       "edtB",
      "edtC",        "btnOK",        "btnCancel",
  };
  EXPECT_EQ(TabOrder(), expected);
  std::vector<std::string> created;
  for (const TControlDesign& c : ConfigControls())
    if (c.TakesFocus()) created.push_back(c.Name);
  EXPECT_EQ(created, expected);
}

TEST(SaverConfigForm, ParentsComeFirstAndEveryControlLiesInsideItsParent) {
  std::set<std::string> names;
  std::map<std::string, std::set<int>> tabOrders;  // by parent
  std::map<std::string, int> siblings;             // controls with a tab order, by parent
  for (const TControlDesign& c : ConfigControls()) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(names.insert(c.Name).second) << "twice";
    int right = kClientWidth, bottom = kClientHeight;
    if (c.Parent) {
      const TControlDesign* parent = FindControlDesign(c.Parent);
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(parent->Kind, ckPanel);
      EXPECT_LT(parent, &c) << "made after its control";
      right = parent->Width;
      bottom = parent->Height;
    }
    EXPECT_GE(c.Left, 0);
    EXPECT_GE(c.Top, 0);
    EXPECT_LE(c.Left + c.Width, right);
    EXPECT_LE(c.Top + c.Height, bottom);
    EXPECT_EQ(c.TabOrder < 0, c.Kind == ckLabel);
    if (c.TabOrder >= 0) {
      const std::string parent = c.Parent ? c.Parent : "";
      EXPECT_TRUE(tabOrders[parent].insert(c.TabOrder).second) << "tab order " << c.TabOrder << " twice";
      ++siblings[parent];
    }
  }
  for (const auto& [parent, orders] : tabOrders) {
    // 0 to n - 1 among the parent's n controls.
    EXPECT_EQ(*orders.rbegin(), siblings[parent] - 1) << parent;
  }
}

// The Windows form brings a control that lies over an earlier one on top;
// a group of controls begins at each parent's first control that takes the
// focus.
TEST(SaverConfigForm, OnlyTheTitlePanelsLieOverEarlierControlsAndEachParentBeginsOneGroup) {
  std::vector<std::string> over, groups;
  for (const TControlDesign& c : ConfigControls()) {
    if (LiesOverAnEarlierControl(c)) over.push_back(c.Name);
    if (StartsGroup(c)) groups.push_back(c.Name);
  }
  EXPECT_EQ(over, (std::vector<std::string>{"Panel11", "Panel12", "Panel6"}));
  EXPECT_EQ(groups,
            (std::vector<std::string>{"edtInterval", "rdoSeqNor", "CheckBox1", "rdoSoundOn", "edtA", "btnOK"}));
}

}  // namespace
}  // namespace show
