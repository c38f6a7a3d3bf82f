// The settings dialog's form as data: every control with its kind, parent,
// place, caption and tab order, in creation order. The FLTK form
// (CaSaverConfigs) and the Windows form (Win32SaverConfigs) both build their
// controls by walking this one table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "showsaver/settings/SaverConfigLayout.h"

namespace show {

enum class TControlKind {
  ckPanel,         // bevelled, in kPanelColor, its caption centred; holds controls
  ckLabel,         // a static text; takes no focus
  ckUpDown,        // a spin control bound to its buddy text box; takes no focus
  ckEdit,          // a one-line text box
  ckDropDownList,  // a drop-down list without free text
  ckRadioButton,   // the radio buttons of one panel form one group
  ckCheckBox,
  ckPushButton,
};

// What a control is beyond its kind.
enum TControlOption : unsigned {
  coNone = 0,
  coReadOnly = 1u << 0,  // a text box the user cannot edit, in kEditColor
  coDefault = 1u << 1,   // the push button that Enter presses (OK)
  coCancel = 1u << 2,    // the push button that Esc presses (Cancel)
};

struct TControlDesign {
  const char* Name;
  TControlKind Kind;
  const char* Parent;  // the panel it lies in; nullptr: the form
  int Left, Top, Width, Height;  // within the parent
  // A panel's, label's or button's caption ("&&" shows one ampersand, '&'
  // marks a button's access key); "" for none.
  const char* Caption;
  // Its place among its parent's controls when the focus moves; -1 for a
  // label, which has none.
  int TabOrder;
  unsigned Options = coNone;
  const char* Buddy = nullptr;  // an up-down's text box

  bool TakesFocus() const;
};

// Every control of the dialog, in creation order: where two overlap, the
// later one lies on top (each small title panel covers the top edge of its
// group panel). The effect check boxes lie in Panel2, CheckBox k at the
// grid place of SaverConfigLayout with the name of effect k. The controls'
// states at design (the interval 5, "Normalize", sound "On") are
// TConfigChoices{} of SaverConfigRules.
std::span<const TControlDesign> ConfigControls();

// The control of that name, or nullptr.
const TControlDesign* FindControlDesign(std::string_view name);

// The items of cboImageSize, by item index.
inline constexpr const char* kImageSizeItems[] = {"Original", "Fit to screen"};

// The controls that take the focus, in the order Tab moves it: the form's
// controls by tab order, each panel's in between by theirs. It is also their
// creation order, the order in which both toolkits move the focus. The
// buttons of a radio group share one stop, at the checked button, and the
// controls of a disabled panel take no focus.
std::vector<std::string> TabOrder();

// Whether the control is the first of its parent's controls that takes the
// focus: a group begins there, within which the arrow keys move.
bool StartsGroup(const TControlDesign& control);

// Whether the control overlaps a control created before it in the same
// parent, so that it must lie on top of that one.
bool LiesOverAnEarlierControl(const TControlDesign& control);

}  // namespace show
