// The settings dialog's design values that its forms on every system share:
// the edit boxes' colour (the panels' is kPanelColor, platform/Colors.h),
// client size and the grid of the effect check boxes. The controls
// themselves are the table of SaverConfigForm.
#pragma once

#include "platform/Colors.h"

namespace show {

constexpr TColor kEditColor = 9171921;  // $008BF3D1: red 209, green 243, blue 139
constexpr int kClientWidth = 636;
constexpr int kClientHeight = 374;

// Effect check boxes: CheckBox k sits in column (k - 1) div 4, row (k - 1) mod 4.
constexpr int kEffectColumns[] = {8, 132, 256, 380, 508};
constexpr int kEffectRows[] = {8, 32, 56, 80};

// The width of CheckBox k, room for its effect's name.
constexpr int EffectBoxWidth(int k) {
  switch (k) {
    case 6: return 109;
    case 8: return 117;
    case 15:
    case 16: return 105;
    default: return 97;
  }
}

}  // namespace show
