/*
 * Holds the confirmation form's control table, which both form builders walk in creation and tab
 * order.
 */
#include "showuninst/ConfirmForm.h"

namespace show {

namespace {

using enum TConfirmKind;

// Only OK and Cancel set BelowWhichCopy, so only they move down; for example, OK's top of 92
// becomes 110 when the which-copy line shows.
constexpr TConfirmControl kControls[] = {
    {ckPanel, false, 8, 8, 237, 53, "", clWindowText, 12, false},
    {ckLabel, true, 12, 8, 129, 15, "Uninstall Screen Saver", clTeal, 12, false},
    {ckLabel, true, 140, 32, 13, 15, "by", clWindowText, 12, false},
    {ckLabel, true, 160, 28, 53, 22, "Orvik", clBlue, 19, false},
    {ckLabel, false, 8, 68, 237, 15, "Do you wish to remove this screen saver?", clWindowText, 12, false},
    {ckWhichCopy, false, 8, 86, 237, 15, nullptr, clWindowText, 12, false},
    {ckOKButton, false, 84, 92, 75, 25, "&OK", clWindowText, 12, true},
    {ckCancelButton, false, 168, 92, 75, 25, "&Cancel", clWindowText, 12, true},
};

}  // namespace

std::span<const TConfirmControl> ConfirmControls() { return kControls; }

}  // namespace show
