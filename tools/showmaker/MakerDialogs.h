// The small windows showmaker opens over its own: the question on unsaved
// changes, a yes-or-no question, the colour chooser and the list of ways
// to use a built show.
#pragma once

#include "platform/Colors.h"
#include "tools/showmaker/ShowUses.h"

#include <string>

namespace show::maker {

// The answer to "save the changes?".
enum class TSaveAnswer { Save, Discard, Cancel };

TSaveAnswer AskSaveBox(const std::string& question);
bool AskYesNoBox(const std::string& question);
// The colour chooser, opened on color; false when cancelled.
bool PickColor(const char* title, TColor& color);
// A window listing the ways to use a built show, each line to copy.
void ShowSaverUses(const TShowUses& uses);

}  // namespace show::maker
