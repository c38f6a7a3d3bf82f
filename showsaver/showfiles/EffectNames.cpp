/*
 * Defines the effect name table, where index k names effect k + 1, the same indexing as Effects[k]
 * in the settings record.
 */
#include "showsaver/showfiles/EffectNames.h"

namespace show {

// More than kEffectCount names would not compile; fewer would leave null pointers at the end.
const char* const EffectNames[kEffectCount] = {
    "Slide Left",   "Slide Right", "Slide Up",     "Slide Down",   "Bias Left Up", "Bias Left Down", "Bias Right Up",
    "Bias Right Down", "Wipe Left", "Wipe Right",  "Wipe Up",      "Wipe Down",    "Zoom In",        "Zoom Out",
    "Window Open",  "Window Close", "Random Horiz", "Random Verti", "Blind Horiz",  "Blind Verti",
};

}  // namespace show
