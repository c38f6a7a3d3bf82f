/*
 * Builds the dialog's control table once and answers questions over it: lookup by name, tab order,
 * where a focus group starts, and overlap with earlier controls. The table joins the fixed
 * controls before the effect boxes, one generated check box per effect, and the fixed controls
 * after them, in creation order. The tab order walks the form's controls by TabOrder and descends
 * into each panel at its place.
 */
#include "showsaver/settings/SaverConfigForm.h"

#include <algorithm>
#include <array>

#include "showsaver/showfiles/EffectNames.h"

namespace show {

namespace {

using enum TControlKind;

// Panel3's, Panel4's and their title panels' controls, which come before the
// effect check boxes.
constexpr TControlDesign kBeforeEffects[] = {
    {"Panel3", ckPanel, nullptr, 8, 16, 621, 45, "", 1},
    {"Label4", ckLabel, "Panel3", 336, 16, 49, 15, "Intervals", -1},
    {"Label10", ckLabel, "Panel3", 48, 16, 61, 15, "Image size", -1},
    {"Label11", ckLabel, "Panel3", 440, 16, 50, 15, "Seconds", -1},
    {"udInterval", ckUpDown, "Panel3", 421, 12, 15, 23, "", 0, coNone, "edtInterval"},
    {"edtInterval", ckEdit, "Panel3", 392, 12, 29, 23, "", 1},
    {"cboImageSize", ckDropDownList, "Panel3", 120, 13, 149, 23, "", 2},
    {"Panel11", ckPanel, nullptr, 20, 8, 161, 17, "Size && Intervals", 0},
    {"Panel4", ckPanel, nullptr, 8, 76, 301, 45, "", 2},
    {"rdoSeqNor", ckRadioButton, "Panel4", 48, 16, 113, 17, "Normalize", 0},
    {"rdoSeqRnd", ckRadioButton, "Panel4", 168, 16, 113, 17, "Randomize", 1},
    {"Panel12", ckPanel, nullptr, 20, 68, 277, 17, "Sequence (Check order to your screen saver.)", 3},
    {"Panel2", ckPanel, nullptr, 8, 128, 621, 105, "", 4},
};

// The sound's and the show's text lines' controls and the buttons, which
// come after the effect check boxes.
constexpr TControlDesign kAfterEffects[] = {
    {"pnlSound", ckPanel, nullptr, 312, 76, 317, 45, "", 5},
    {"rdoSoundOn", ckRadioButton, "pnlSound", 52, 16, 65, 17, "On", 0},
    {"rdoSoundOff", ckRadioButton, "pnlSound", 168, 16, 73, 17, "Off", 1},
    {"Panel6", ckPanel, nullptr, 324, 68, 293, 17, "Sound (Check sound on/off to your screen saver.)", 6},
    {"Panel1", ckPanel, nullptr, 8, 240, 621, 97, "", 7},
    {"Label2", ckLabel, "Panel1", 80, 12, 23, 15, "URL", -1},
    {"Label3", ckLabel, "Panel1", 16, 40, 88, 15, "Company name", -1},
    {"Label5", ckLabel, "Panel1", 52, 68, 54, 15, "Copyright", -1},
    {"edtA", ckEdit, "Panel1", 112, 8, 501, 23, "", 0, coReadOnly},
    {"edtB", ckEdit, "Panel1", 112, 36, 501, 23, "", 1, coReadOnly},
    {"edtC", ckEdit, "Panel1", 112, 64, 501, 23, "", 2, coReadOnly},
    {"btnOK", ckPushButton, nullptr, 472, 344, 75, 25, "&OK", 8, coDefault},
    {"btnCancel", ckPushButton, nullptr, 552, 344, 75, 25, "&Cancel", 9, coCancel},
};

constexpr const char* kEffectBoxNames[kEffectCount] = {
    "CheckBox1",  "CheckBox2",  "CheckBox3",  "CheckBox4",  "CheckBox5",  "CheckBox6",  "CheckBox7",
    "CheckBox8",  "CheckBox9",  "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14",
    "CheckBox15", "CheckBox16", "CheckBox17", "CheckBox18", "CheckBox19", "CheckBox20",
};

// The exact size of the joined table, so MakeControls fills every slot.
constexpr size_t kControlCount = std::size(kBeforeEffects) + kEffectCount + std::size(kAfterEffects);

// Example for CheckBox7 (k = 7): column 6 / 4 = 1 gives Left 132, row 6 % 4 = 2 gives Top 56,
// width EffectBoxWidth(7) = 97, tab order 6 and the caption EffectNames[6].
std::array<TControlDesign, kControlCount> MakeControls() {
  std::array<TControlDesign, kControlCount> controls{};
  auto out = std::copy(std::begin(kBeforeEffects), std::end(kBeforeEffects), controls.begin());
  for (int k = 1; k <= kEffectCount; ++k)
    *out++ = {kEffectBoxNames[k - 1], ckCheckBox, "Panel2", kEffectColumns[(k - 1) / 4], kEffectRows[(k - 1) % 4],
              EffectBoxWidth(k), 17, EffectNames[k - 1], k - 1};
  std::copy(std::begin(kAfterEffects), std::end(kAfterEffects), out);
  return controls;
}

bool SameParent(const TControlDesign& a, const TControlDesign& b) {
  // Compares text, not pointers, and treats nullptr as "", both meaning the form.
  return std::string_view(a.Parent ? a.Parent : "") == std::string_view(b.Parent ? b.Parent : "");
}

// The controls of parent (nullptr: the form), by tab order.
std::vector<const TControlDesign*> ChildrenByTabOrder(const char* parent) {
  std::vector<const TControlDesign*> children;
  for (const TControlDesign& c : ConfigControls())
    if (c.TabOrder >= 0 && std::string_view(c.Parent ? c.Parent : "") == std::string_view(parent ? parent : ""))
      children.push_back(&c);
  std::stable_sort(children.begin(), children.end(),
                   [](const TControlDesign* a, const TControlDesign* b) { return a->TabOrder < b->TabOrder; });
  return children;
}

// Depth first: a panel is no stop itself, but its controls enter the order at the panel's place.
// Example: the form's first stops are edtInterval and cboImageSize from Panel3 (tab order 1),
// since Panel11 (0) holds nothing and udInterval takes no focus.
void AddTabStops(const char* parent, std::vector<std::string>& order) {
  for (const TControlDesign* c : ChildrenByTabOrder(parent)) {
    if (c->TakesFocus()) order.push_back(c->Name);
    if (c->Kind == ckPanel) AddTabStops(c->Name, order);
  }
}

}  // namespace

bool TControlDesign::TakesFocus() const { return Kind != ckPanel && Kind != ckLabel && Kind != ckUpDown; }

std::span<const TControlDesign> ConfigControls() {
  // Built on the first call and kept for the program's life, so the returned span never dangles.
  static const std::array<TControlDesign, kControlCount> controls = MakeControls();
  return controls;
}

// Linear search; the first control of that name wins.
const TControlDesign* FindControlDesign(std::string_view name) {
  for (const TControlDesign& c : ConfigControls())
    if (name == c.Name) return &c;
  return nullptr;
}

std::vector<std::string> TabOrder() {
  std::vector<std::string> order;
  AddTabStops(nullptr, order);
  return order;
}

// True when no earlier control in creation order shares the parent and takes the focus: rdoSeqNor
// starts its group, rdoSeqRnd does not.
bool StartsGroup(const TControlDesign& control) {
  if (!control.TakesFocus()) return false;
  for (const TControlDesign& c : ConfigControls()) {
    if (&c == &control) return true;
    if (SameParent(c, control) && c.TakesFocus()) return false;
  }
  // Reached only for a control that is not an element of the table, such as a copy.
  return false;
}

// Strict comparisons, so touching edges do not count: edtInterval at 392 + 29 = 421 only touches
// udInterval at 421, while Panel11 (20, 8, 161 by 17) overlaps the earlier Panel3 (8, 16, 621 by
// 45).
bool LiesOverAnEarlierControl(const TControlDesign& control) {
  for (const TControlDesign& c : ConfigControls()) {
    if (&c == &control) return false;
    if (SameParent(c, control) && c.Left < control.Left + control.Width && control.Left < c.Left + c.Width &&
        c.Top < control.Top + control.Height && control.Top < c.Top + c.Height)
      return true;
  }
  return false;
}

}  // namespace show
